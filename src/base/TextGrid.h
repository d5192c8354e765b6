#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace kp {

// How a grid column takes part in the row routines.
struct GridColumnTraits {
  bool checkBox = false;  // a "Y"/"N" cell: never makes a row count as used
  bool hidden = false;    // stored and moved with its row, but not shown, copied or pasted
};

// The cells of a point table: a fixed number of rows of text cells. Rows and columns here count data
// only (0-based); a window shows data row r as grid row r + 1 below its header, with the row number in
// column 0. Hidden columns keep their storage position.
class TextGrid {
 public:
  TextGrid(std::size_t rows, std::vector<GridColumnTraits> columns);

  std::size_t RowCount() const { return rows_; }
  std::size_t ColumnCount() const { return columns_.size(); }
  // Columns that are not hidden.
  std::size_t ShownColumnCount() const;
  const GridColumnTraits& Column(std::size_t column) const { return columns_[column]; }

  const std::string& Cell(std::size_t row, std::size_t column) const { return cells_[Index(row, column)]; }
  void SetCell(std::size_t row, std::size_t column, std::string text) { cells_[Index(row, column)] = std::move(text); }

  // Clears every cell of a row.
  void ClearRow(std::size_t row);
  // Copies every cell (hidden ones included) of row `from` into row `to`.
  void CopyRowCells(std::size_t from, std::size_t to);
  // Clears the whole table.
  void Clear();

 private:
  std::size_t Index(std::size_t row, std::size_t column) const { return row * columns_.size() + column; }

  std::size_t rows_;
  std::vector<GridColumnTraits> columns_;
  std::vector<std::string> cells_;
};

// Opens an empty row at `row`: every later row moves down by one, the last row's content is lost.
void InsertGridRow(std::size_t row, TextGrid& grid);
// Removes `row`: every later row moves up by one, the last row becomes empty.
void DeleteGridRow(std::size_t row, TextGrid& grid);

// The cell texts of the last copied row, first column first; one clipboard serves every table.
using RowClipboard = std::vector<std::string>;

// Fills the clipboard with the cells of `row` in the first ShownColumnCount() storage columns.
void CopyGridRow(const TextGrid& grid, std::size_t row, RowClipboard& clipboard);

enum class PasteCheck {
  NothingCopied,  // message 2402
  WrongShape,     // message 2401: copied from a table of another column count
  RowUsed,        // ask 2400 before overwriting
  Ready,
};

// What pasting into `row` would meet. A row is used when a column that is not a check box holds a
// non-blank text.
PasteCheck CheckPasteGridRow(const TextGrid& grid, std::size_t row, const RowClipboard& clipboard, bool copied);
bool IsGridRowUsed(const TextGrid& grid, std::size_t row);

// Writes the clipboard into `row` (check-box columns too). The clipboard must fit (CheckPasteGridRow).
void PasteGridRow(TextGrid& grid, std::size_t row, const RowClipboard& clipboard);

}  // namespace kp
