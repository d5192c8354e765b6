/*
 * Holds a point table's text cells in one row-major vector and moves, copies and pastes whole
 * rows. Insert and delete shift rows one at a time with CopyRowCells, hidden columns included.
 * Copy, the used-row test and paste take only the first ShownColumnCount() storage columns.
 * CheckPasteGridRow tells a caller whether PasteGridRow may be called.
 */
#include "base/TextGrid.h"

#include <algorithm>

#include "base/NumberRule.h"

namespace kp {

TextGrid::TextGrid(std::size_t rows, std::vector<GridColumnTraits> columns)
    : rows_(rows), columns_(std::move(columns)), cells_(rows_ * columns_.size()) {}

std::size_t TextGrid::ShownColumnCount() const {
  return static_cast<std::size_t>(
      std::count_if(columns_.begin(), columns_.end(), [](const GridColumnTraits& c) { return !c.hidden; }));
}

void TextGrid::ClearRow(std::size_t row) {
  for (std::size_t c = 0; c < columns_.size(); ++c) cells_[Index(row, c)].clear();
}

void TextGrid::CopyRowCells(std::size_t from, std::size_t to) {
  for (std::size_t c = 0; c < columns_.size(); ++c) cells_[Index(to, c)] = cells_[Index(from, c)];
}

void TextGrid::Clear() {
  for (auto& cell : cells_) cell.clear();
}

void InsertGridRow(std::size_t row, TextGrid& grid) {
  if (row >= grid.RowCount()) return;
  // Rows are copied from the bottom up, so each one is read before it is overwritten. With 5 rows
  // and row 1: 3 goes to 4, 2 to 3, 1 to 2, then row 1 is cleared.
  for (std::size_t i = grid.RowCount() - 1; i > row; --i) grid.CopyRowCells(i - 1, i);
  grid.ClearRow(row);
}

void DeleteGridRow(std::size_t row, TextGrid& grid) {
  if (row >= grid.RowCount()) return;
  // Rows are copied from the top down for the same reason. The last row then holds a duplicate
  // until it is cleared.
  for (std::size_t i = row; i + 1 < grid.RowCount(); ++i) grid.CopyRowCells(i + 1, i);
  grid.ClearRow(grid.RowCount() - 1);
}

void CopyGridRow(const TextGrid& grid, std::size_t row, RowClipboard& clipboard) {
  // Cleared first, so an out-of-range row leaves an empty clipboard.
  clipboard.clear();
  if (row >= grid.RowCount()) return;
  const std::size_t shown = grid.ShownColumnCount();
  for (std::size_t c = 0; c < shown; ++c) clipboard.push_back(grid.Cell(row, c));
}

bool IsGridRowUsed(const TextGrid& grid, std::size_t row) {
  const std::size_t shown = grid.ShownColumnCount();
  for (std::size_t c = 0; c < shown; ++c) {
    // Blanks and control characters alone do not make a row used.
    if (!grid.Column(c).checkBox && !Trim(grid.Cell(row, c)).empty()) return true;
  }
  return false;
}

PasteCheck CheckPasteGridRow(const TextGrid& grid, std::size_t row, const RowClipboard& clipboard, bool copied) {
  if (!copied) return PasteCheck::NothingCopied;
  // A clipboard from a table with a different shown-column count is refused here, before any row
  // check.
  if (grid.ShownColumnCount() != clipboard.size() || row >= grid.RowCount()) return PasteCheck::WrongShape;
  return IsGridRowUsed(grid, row) ? PasteCheck::RowUsed : PasteCheck::Ready;
}

void PasteGridRow(TextGrid& grid, std::size_t row, const RowClipboard& clipboard) {
  const std::size_t count = std::min(clipboard.size(), grid.ShownColumnCount());
  // A longer clipboard is cut to the shown columns, and an out-of-range row writes nothing.
  for (std::size_t c = 0; c < count && row < grid.RowCount(); ++c) grid.SetCell(row, c, clipboard[c]);
}

}  // namespace kp
