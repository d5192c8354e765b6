/*
 * Checks how a GridModel presents a TextGrid to Qt views: row and column counts, one-based
 * vertical headers, and text and check-box cells that are written back to the grid as text or
 * "Y"/"N". It also covers row pasting, with messages shown through scripted dialogs, and an
 * optional leading row-number column that moves every data column one place to the right. All
 * tests share one three-row grid whose second column is a check box, so each edit made through the
 * model is checked directly on the grid.
 */
#include <gtest/gtest.h>

#include "table/ui/GridModel.h"
#include "lang/TextTable.h"
#include "support/ScriptedDialogs.h"

namespace kp::test {
namespace {

class GridModelTest : public testing::Test {
 protected:
  void SetUp() override { texts.LoadDefaultTexts(); }
  TextTable texts;
  // Three rows. The first column spec is a default text column and the second sets checkBox, so
  // model column 1 is the check column in the tests below.
  TextGrid grid{3, {{}, {.checkBox = true}}};
  GridModel model{grid};
  ScriptedDialogs dialogs;
};

TEST_F(GridModelTest, ShowsCellsAndCheckBoxesAndWritesThemBack) {
  EXPECT_EQ(model.rowCount(), 3);
  EXPECT_EQ(model.columnCount(), 2);
  // Vertical headers count from one, so row 0 shows 1.
  EXPECT_EQ(model.headerData(0, Qt::Vertical, Qt::DisplayRole).toInt(), 1);
  ASSERT_TRUE(model.setData(model.index(1, 0), QStringLiteral("1/2/3"), Qt::EditRole));
  ASSERT_TRUE(model.setData(model.index(1, 1), Qt::Checked, Qt::CheckStateRole));
  EXPECT_EQ(grid.Cell(1, 0), "1/2/3");
  EXPECT_EQ(grid.Cell(1, 1), "Y");
  EXPECT_EQ(model.data(model.index(1, 1), Qt::CheckStateRole).toInt(), Qt::Checked);
  // A check-box column refuses text sent with EditRole; only CheckStateRole writes it.
  EXPECT_FALSE(model.setData(model.index(1, 1), QStringLiteral("text"), Qt::EditRole));
  model.setData(model.index(1, 1), Qt::Unchecked, Qt::CheckStateRole);
  EXPECT_EQ(grid.Cell(1, 1), "N");
}

TEST_F(GridModelTest, PasteShowsTheMessagesAndAsksBeforeOverwriting) {
  RowClipboard clipboard;
  // Both pastes are refused with their own message: the first with an empty clipboard, the second
  // with a one-value clipboard for this two-column grid.
  PasteGridRowWithMessages(nullptr, dialogs, texts, model, 0, clipboard, false);
  RowClipboard wrong{"a"};
  PasteGridRowWithMessages(nullptr, dialogs, texts, model, 0, wrong, true);
  EXPECT_EQ(dialogs.TakeMessages(),
            (std::vector<std::string>{"Error!!! Copy a valid row before Paste it",
                                      "Error in the Copy values!!! Copy a valid row before Paste it"}));
  grid.SetCell(0, 0, "used");
  const RowClipboard copied{"new", "Y"};
  // Two answers are queued for the overwrite question. The first paste onto the used row is
  // declined and "used" stays; the second is accepted. Each paste asks once, which gives two
  // identical messages.
  dialogs.answers = {false, true};
  PasteGridRowWithMessages(nullptr, dialogs, texts, model, 0, copied, true);
  EXPECT_EQ(grid.Cell(0, 0), "used");
  PasteGridRowWithMessages(nullptr, dialogs, texts, model, 0, copied, true);
  EXPECT_EQ(grid.Cell(0, 0), "new");
  EXPECT_EQ(grid.Cell(0, 1), "Y");
  EXPECT_EQ(dialogs.TakeMessages(),
            (std::vector<std::string>(2, "Row Already used. Do you want to overwrite the values?")));
}

TEST_F(GridModelTest, RowNumbersInTheFirstColumnShiftTheDataColumns) {
  // With RowNumbers::FirstColumn, model column 0 holds the row number and maps to no storage
  // column. Storage column c shows at model column c + 1, so storage 1 is model 2.
  GridModel numbered(grid, nullptr, RowNumbers::FirstColumn);
  EXPECT_EQ(numbered.columnCount(), 3);
  EXPECT_EQ(numbered.data(numbered.index(2, 0), Qt::DisplayRole).toInt(), 3);
  EXPECT_EQ(numbered.StorageColumn(0), std::nullopt);
  EXPECT_EQ(numbered.StorageColumn(2), 1U);
  EXPECT_EQ(numbered.ModelColumn(1), 2);
  ASSERT_TRUE(numbered.setData(numbered.index(0, 1), QStringLiteral("a"), Qt::EditRole));
  ASSERT_TRUE(numbered.setData(numbered.index(0, 2), Qt::Checked, Qt::CheckStateRole));
  EXPECT_EQ(grid.Cell(0, 0), "a");
  EXPECT_EQ(grid.Cell(0, 1), "Y");
  // The callback gets storage coordinates. Model column 1 maps to storage column 0, so row 1 gets
  // "hint 1"; an empty QString gives an invalid variant.
  numbered.SetToolTips(
      [](std::size_t row, std::size_t column) { return column == 0 ? QStringLiteral("hint %1").arg(row) : QString(); });
  EXPECT_EQ(numbered.data(numbered.index(1, 1), Qt::ToolTipRole).toString(), QStringLiteral("hint 1"));
  EXPECT_FALSE(numbered.data(numbered.index(1, 2), Qt::ToolTipRole).isValid());
}

}  // namespace
}  // namespace kp::test
