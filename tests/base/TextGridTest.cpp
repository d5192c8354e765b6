/*
 * Checks the row operations on a TextGrid: inserting and deleting rows, copying one row to a
 * clipboard and pasting it back after a check. The row count is fixed, so insert pushes the last
 * row out and delete clears the freed last row, and both move hidden columns along with shown
 * ones. Copy and paste touch only shown columns, and CheckPasteGridRow decides, in a fixed order,
 * whether a paste may go ahead.
 */
#include <gtest/gtest.h>

#include "base/TextGrid.h"

namespace kp {
namespace {

// Four rows; columns: text, check box, text, hidden text.
TextGrid MakeGrid() {
  // Column 1 is a check box and column 3 is hidden, so each test meets both kinds of special
  // column.
  TextGrid grid(4, {{}, {.checkBox = true}, {}, {.hidden = true}});
  for (std::size_t r = 0; r < 4; ++r) {
    const std::string n = std::to_string(r + 1);
    grid.SetCell(r, 0, "a" + n);
    grid.SetCell(r, 1, "Y");
    grid.SetCell(r, 2, "c" + n);
    grid.SetCell(r, 3, "h" + n);
  }
  return grid;
}

std::vector<std::string> Column(const TextGrid& grid, std::size_t column) {
  std::vector<std::string> cells;
  for (std::size_t r = 0; r < grid.RowCount(); ++r) cells.push_back(grid.Cell(r, column));
  return cells;
}

using Cells = std::vector<std::string>;

TEST(GridRows, InsertMovesRowsDownWithHiddenColumnsAndLosesTheLast) {
  auto grid = MakeGrid();
  InsertGridRow(0, grid);
  EXPECT_EQ(Column(grid, 0), (Cells{"", "a1", "a2", "a3"}));
  EXPECT_EQ(Column(grid, 1), (Cells{"", "Y", "Y", "Y"}));
  EXPECT_EQ(Column(grid, 3), (Cells{"", "h1", "h2", "h3"}));
  // The last row has nothing below it to move, so insert there only clears it; index 4 is past the
  // end and changes nothing.
  InsertGridRow(3, grid);  // the last row: only cleared
  EXPECT_EQ(Column(grid, 0), (Cells{"", "a1", "a2", ""}));
  InsertGridRow(4, grid);  // out of range: nothing
  EXPECT_EQ(grid.RowCount(), 4U);
}

TEST(GridRows, DeleteMovesRowsUpWithHiddenColumnsAndClearsTheLast) {
  auto grid = MakeGrid();
  DeleteGridRow(1, grid);
  EXPECT_EQ(Column(grid, 0), (Cells{"a1", "a3", "a4", ""}));
  EXPECT_EQ(Column(grid, 3), (Cells{"h1", "h3", "h4", ""}));
  DeleteGridRow(2, grid);
  EXPECT_EQ(Column(grid, 2), (Cells{"c1", "c3", "", ""}));
  DeleteGridRow(3, grid);  // the last row: only cleared
  EXPECT_EQ(Column(grid, 2), (Cells{"c1", "c3", "", ""}));
}

TEST(GridRows, CopyTakesTheShownColumnsAndPasteWritesThemBack) {
  auto grid = MakeGrid();
  RowClipboard clipboard{"stale"};
  CopyGridRow(grid, 1, clipboard);
  // The stale entry is replaced, and the three entries are shown columns 0 to 2; hidden column 3
  // is skipped.
  EXPECT_EQ(clipboard, (Cells{"a2", "Y", "c2"}));
  grid.ClearRow(3);
  grid.SetCell(3, 1, "N");
  EXPECT_EQ(CheckPasteGridRow(grid, 3, clipboard, true), PasteCheck::Ready);  // check boxes do not count
  PasteGridRow(grid, 3, clipboard);
  EXPECT_EQ(grid.Cell(3, 0), "a2");
  EXPECT_EQ(grid.Cell(3, 1), "Y");
  EXPECT_EQ(grid.Cell(3, 2), "c2");
  EXPECT_EQ(grid.Cell(3, 3), "");   // hidden columns are not pasted
  EXPECT_EQ(clipboard.size(), 3U);  // the clipboard stays for further pastes
}

TEST(GridRows, PasteChecksInOrder) {
  auto grid = MakeGrid();
  const RowClipboard rightShape{"x", "N", "z"};
  // Checks run in order: the false flag gives NothingCopied even for a clipboard of the right
  // shape, then shape is checked, then whether the target row has non-blank text in a shown column
  // that is not a check box.
  EXPECT_EQ(CheckPasteGridRow(grid, 0, rightShape, false), PasteCheck::NothingCopied);
  EXPECT_EQ(CheckPasteGridRow(grid, 0, RowClipboard{"x", "y"}, true), PasteCheck::WrongShape);
  EXPECT_EQ(CheckPasteGridRow(grid, 0, rightShape, true), PasteCheck::RowUsed);
  grid.ClearRow(0);
  grid.SetCell(0, 2, "   ");  // blanks only: not used
  grid.SetCell(0, 3, "hidden text does not count");
  EXPECT_EQ(CheckPasteGridRow(grid, 0, rightShape, true), PasteCheck::Ready);
  grid.SetCell(0, 2, " t ");
  EXPECT_EQ(CheckPasteGridRow(grid, 0, rightShape, true), PasteCheck::RowUsed);
}

}  // namespace
}  // namespace kp
