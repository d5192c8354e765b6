/*
 * Exercises PointGrid, the table view built over a PointTable from a TableSchema. The tests cover
 * its row-number column, translated headers, widths and hidden columns, the editors chosen for
 * each column kind, the row routines on the current row, Enter navigation driven by the app
 * options, key handling inside drop-down editors, and how check cells read a tick. Tests name
 * cells by storage column and convert them through Model().ModelColumn, because the model puts the
 * row numbers in front. Dialog answers are scripted, and the messages the dialogs showed are read
 * back with TakeMessages.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>

#include "app/AppState.h"
#include "lang/TextTable.h"
#include "support/ScriptedDialogs.h"
#include "table/ui/PointGrid.h"

namespace kp::test {
namespace {

// Storage column indices, in the order of Schema().columns. The enum has std::size_t as its type
// so the values compare directly with table positions.
struct Col {
  enum : std::size_t { Enable, Key, Level, Kind, Secret, Note };
};

const TableSchema& Schema() {
  // Six storage columns over five rows, with Key as the key column and Secret hidden from the
  // start. With the row-number column added, the model has seven columns and storage column c
  // shows at model column c + 1.
  static const TableSchema schema{
      .rows = 5,
      .keyColumn = Col::Key,
      .numberHeader = TextId{2116},
      .rowMessage = TextId{2132},
      .columns = {
          {.header = TextId{2117}, .attribute = "Enable", .editor = Editor::Check, .width = 50, .newRow = "Y"},
          {.header = TextId{2118}, .attribute = "Key", .width = 70},
          {.header = TextId{2121},
           .attribute = "Level",
           .editor = Editor::List,
           .items = {"System", "Urgent", "Normal", "Low"},
           .width = 75},
          {.header = TextId{2120}, .attribute = "Kind", .editor = Editor::Combo, .items = {"Read", "Write"}},
          {.header = TextId{2127}, .attribute = "Secret", .hidden = true},
          {.header = TextId{2131}, .attribute = "Note", .width = 96},
      }};
  return schema;
}

class PointGridTest : public testing::Test {
 protected:
  void SetUp() override {
    texts.LoadDefaultTexts();
    // The grid is declared after table and texts, so it is destroyed before the objects it was
    // built over.
    grid = std::make_unique<PointGrid>(table, texts);
  }
  // Turns a storage column into the model index the view uses, adding the row-number offset.
  QModelIndex At(std::size_t row, std::size_t column) {
    return grid->Model().index(static_cast<int>(row), grid->Model().ModelColumn(column));
  }
  // Reads every storage column of a row straight from the table, hidden ones included, so the
  // checks are on what is stored rather than on what is shown.
  std::vector<std::string> Row(std::size_t row) {
    std::vector<std::string> cells;
    for (std::size_t c = 0; c < table.ColumnCount(); ++c) cells.push_back(table.Cell(row, c));
    return cells;
  }

  TextTable texts;
  PointTable table{Schema()};
  ScriptedDialogs dialogs;
  std::unique_ptr<PointGrid> grid;
};

TEST_F(PointGridTest, ShowsTheSchemaWithRowNumbersHeadersWidthsAndHiddenColumns) {
  GridModel& model = grid->Model();
  // The row-number column plus the six schema columns.
  ASSERT_EQ(model.columnCount(), 7);
  ASSERT_EQ(model.rowCount(), 5);
  std::vector<std::string> headers;
  for (int c = 0; c < model.columnCount(); ++c)
    headers.push_back(S(model.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString()));
  // Headers come from the texts by TextId, not from the attribute names; the Key column, for
  // example, shows as "Source Add".
  EXPECT_EQ(headers,
            (std::vector<std::string>{"N", "Enable", "Source Add", "Priority", "APCI", "Poll Time", "Mnemonic"}));
  // Model column 0 is the row-number column at width 40. Model columns 3 and 6 take the Level and
  // Note widths of 75 and 96.
  EXPECT_EQ(grid->columnWidth(0), 40);
  EXPECT_EQ(grid->columnWidth(3), 75);
  EXPECT_EQ(grid->columnWidth(6), 96);
  // Model column 5 is Secret, hidden by its schema flag; Note after it stays visible.
  EXPECT_TRUE(grid->isColumnHidden(5));
  EXPECT_FALSE(grid->isColumnHidden(6));
  EXPECT_EQ(grid->verticalHeader()->defaultSectionSize(), 22);
  EXPECT_EQ(model.data(model.index(4, 0), Qt::DisplayRole).toInt(), 5);
  // The row-number cells can be neither edited nor written.
  EXPECT_FALSE(model.flags(model.index(0, 0)) & Qt::ItemIsEditable);
  EXPECT_FALSE(model.setData(model.index(0, 0), QStringLiteral("x"), Qt::EditRole));
  EXPECT_EQ(model.data(At(0, Col::Enable), Qt::CheckStateRole).toInt(), Qt::Checked);

  // Replacing text 2118 and calling Set_Lang relabels model column 2 (Key) without rebuilding the
  // grid. SetColumnShown takes a storage column and shows Secret again.
  texts.ApplyLanguageText("STR2118 = Quelle\n");
  grid->Set_Lang();
  EXPECT_EQ(S(model.headerData(2, Qt::Horizontal, Qt::DisplayRole).toString()), "Quelle");
  grid->SetColumnShown(Col::Secret, true);
  EXPECT_FALSE(grid->isColumnHidden(5));
}

// Every window is created at start-up and most are never opened, so a grid meets its model only when it is
// shown or used. What was set on it before (a column shown or hidden by a setting, captions of another
// language) holds from then on, whichever way the model arrives.
TEST_F(PointGridTest, TheModelArrivesOnFirstShowOrUseWithWhatWasSetBefore) {
  // model() is the model attached to the view. Model() is the grid's own GridModel, which the
  // tests reach even before it is attached.
  EXPECT_EQ(grid->model(), nullptr) << "creating a grid connects no model";
  texts.ApplyLanguageText("STR2118 = Quelle\n");
  grid->Set_Lang();
  grid->SetColumnShown(Col::Secret, true);
  grid->SetColumnShown(Col::Note, false);
  // Run once for each way the model can arrive: the caption, the column visibility and the schema
  // width set earlier must all show through the attached model.
  const auto expectSettings = [this](const char* way) {
    EXPECT_EQ(grid->model(), &grid->Model()) << way;
    EXPECT_EQ(S(grid->model()->headerData(2, Qt::Horizontal, Qt::DisplayRole).toString()), "Quelle") << way;
    EXPECT_FALSE(grid->isColumnHidden(grid->Model().ModelColumn(Col::Secret))) << way;
    EXPECT_TRUE(grid->isColumnHidden(grid->Model().ModelColumn(Col::Note))) << way;
    EXPECT_EQ(grid->columnWidth(grid->Model().ModelColumn(Col::Level)), 75) << way;
  };

  // SetCurrentCell is the first use here: the model is attached and the current cell is then
  // placed on row 2.
  grid->SetCurrentCell(2, Col::Key);
  expectSettings("first use");
  EXPECT_EQ(grid->CurrentRow(), 2U);

  // A second grid that is never used gets its model from show() instead. Its header also reads
  // "Quelle" without a call to Set_Lang, because the shared texts were changed before it was
  // built.
  auto shown = std::make_unique<PointGrid>(table, texts);
  shown->SetColumnShown(Col::Secret, true);
  shown->SetColumnShown(Col::Note, false);
  shown->show();
  EXPECT_NE(shown->model(), nullptr) << "first show";
  EXPECT_FALSE(shown->isColumnHidden(shown->Model().ModelColumn(Col::Secret)));
  EXPECT_TRUE(shown->isColumnHidden(shown->Model().ModelColumn(Col::Note)));
  // The move destroys the first grid. The lambda reads the member, so it now checks the shown
  // grid.
  grid = std::move(shown);
  expectSettings("first show");
}

TEST_F(PointGridTest, EditorsFollowTheColumnKinds) {
  QWidget parent;
  QStyleOptionViewItem option;
  // One delegate serves every column and picks the editor from the column kind of the index.
  QAbstractItemDelegate* delegate = grid->itemDelegate();

  std::unique_ptr<QWidget> text(delegate->createEditor(&parent, option, At(0, Col::Key)));
  EXPECT_NE(qobject_cast<QLineEdit*>(text.get()), nullptr);

  table.SetCell(0, Col::Level, "HIGH");  // not an item: kept unless the user picks one
  // A List column gets a combo that cannot be typed into and holds exactly the four schema items.
  std::unique_ptr<QWidget> list(delegate->createEditor(&parent, option, At(0, Col::Level)));
  auto* levels = qobject_cast<QComboBox*>(list.get());
  ASSERT_NE(levels, nullptr);
  EXPECT_FALSE(levels->isEditable());
  EXPECT_EQ(levels->count(), 4);
  EXPECT_EQ(levels->itemText(3), QStringLiteral("Low"));
  // "HIGH" matches no item, so nothing is selected (index -1). Writing back with no selection
  // leaves the cell as it was.
  delegate->setEditorData(levels, At(0, Col::Level));
  EXPECT_EQ(levels->currentIndex(), -1);
  delegate->setModelData(levels, &grid->Model(), At(0, Col::Level));
  EXPECT_EQ(table.Cell(0, Col::Level), "HIGH");
  // Picking index 1 writes the item's text, "Urgent", not the index.
  levels->setCurrentIndex(1);
  delegate->setModelData(levels, &grid->Model(), At(0, Col::Level));
  EXPECT_EQ(table.Cell(0, Col::Level), "Urgent");

  // A Combo column gets an editable combo. It shows a value outside its items, such as "64", as
  // edit text and writes back whatever text is typed.
  std::unique_ptr<QWidget> combo(delegate->createEditor(&parent, option, At(0, Col::Kind)));
  auto* kinds = qobject_cast<QComboBox*>(combo.get());
  ASSERT_NE(kinds, nullptr);
  EXPECT_TRUE(kinds->isEditable());
  table.SetCell(0, Col::Kind, "64");
  delegate->setEditorData(kinds, At(0, Col::Kind));
  EXPECT_EQ(kinds->currentText(), QStringLiteral("64"));
  kinds->setEditText(QStringLiteral(" write "));
  delegate->setModelData(kinds, &grid->Model(), At(0, Col::Kind));
  EXPECT_EQ(table.Cell(0, Col::Kind), " write ");  // free text, untrimmed
}

TEST_F(PointGridTest, ClickOnTheRowNumberSelectsTheRow) {
  // A click on model column 0 selects the whole row: seven indexes, all in row 2. A click on a
  // data cell through ClickCell leaves the selection empty.
  grid->ClickCell(grid->Model().index(2, 0));
  const QModelIndexList selected = grid->selectionModel()->selectedIndexes();
  EXPECT_EQ(selected.size(), 7);
  for (const QModelIndex& index : selected) EXPECT_EQ(index.row(), 2);
  grid->selectionModel()->clearSelection();
  grid->ClickCell(At(3, Col::Key));
  EXPECT_TRUE(grid->selectionModel()->selectedIndexes().isEmpty());
}

TEST_F(PointGridTest, RowRoutinesWorkOnTheCurrentRowWithTheirMessages) {
  // Keys k1 to k5 mark the rows so each shift can be followed. Row 4 also gets a value in the
  // hidden column, which the insert must drop with the row.
  for (std::size_t r = 0; r < 5; ++r) table.SetCell(r, Col::Key, "k" + std::to_string(r + 1));
  table.SetCell(4, Col::Secret, "hidden5");
  grid->SetCurrentCell(1, Col::Note);
  // Inserting at row 1 moves rows 1 to 3 down by one and drops the last row; the table keeps its
  // five rows. The current row and column stay where they were.
  grid->InsertRow();
  EXPECT_EQ(Row(1), (std::vector<std::string>{"", "", "", "", "", ""}));  // Enable too: unticked
  EXPECT_EQ(table.Cell(2, Col::Key), "k2");
  EXPECT_EQ(table.Cell(4, Col::Key), "k4");  // the former last row is lost
  EXPECT_EQ(grid->CurrentRow(), 1U);
  EXPECT_EQ(grid->currentIndex().column(), grid->Model().ModelColumn(Col::Note));

  grid->SetCurrentCell(0, Col::Key);
  // The first confirmation is declined, so row 0 keeps k1. The second is accepted: the rows move
  // up (k4 goes from row 4 to row 3) and an empty row fills the bottom. The message counts rows
  // from one, so row 0 is "Row number 1".
  dialogs.answers = {false, true};
  grid->DeleteRow(dialogs, TextId{2151});
  EXPECT_EQ(table.Cell(0, Col::Key), "k1");
  grid->DeleteRow(dialogs, TextId{2151});
  EXPECT_EQ(table.Cell(0, Col::Key), "");
  EXPECT_EQ(table.Cell(3, Col::Key), "k4");
  EXPECT_EQ(Row(4), (std::vector<std::string>{"", "", "", "", "", ""}));
  EXPECT_EQ(dialogs.TakeMessages(), (std::vector<std::string>(2, "Are you sure to delete the Row number 1")));

  RowClipboard clipboard;
  grid->SetCurrentCell(3, Col::Key);
  // Only shown columns are copied, so Secret is left out: five values for six storage columns.
  grid->CopyRow(clipboard);
  EXPECT_EQ(clipboard, (std::vector<std::string>{"Y", "k4", "", "", ""}));  // shown columns only
  grid->SetCurrentCell(4, Col::Key);
  // The paste whose last argument is false only shows the error message. The one with true fills
  // row 4, which is empty, so no overwrite question is asked.
  grid->PasteRow(dialogs, clipboard, false);
  grid->PasteRow(dialogs, clipboard, true);
  EXPECT_EQ(table.Cell(4, Col::Key), "k4");
  EXPECT_EQ(dialogs.TakeMessages(), (std::vector<std::string>{"Error!!! Copy a valid row before Paste it"}));
}

// A window's grid follows the options window at the moment a key arrives: Enter walks through the shown cells
// and from a row's last cell to the first fillable cell of the next row, past the row-number column.
TEST(PointGridOptionsTest, EnterFollowsTheOptionsAndPassesOverTheRowNumbers) {
  AppState app;
  app.texts.LoadDefaultTexts();
  PointTable table{Schema()};
  // This constructor takes the whole AppState, so the grid reads app.options each time a key
  // arrives. Changing the option between presses changes what Enter does.
  PointGrid grid(table, app);
  const auto press = [&grid] {
    QKeyEvent key(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QApplication::sendEvent(&grid, &key);
  };
  const auto at = [&grid](std::size_t row, std::size_t column) {
    return grid.Model().index(static_cast<int>(row), grid.Model().ModelColumn(column));
  };

  // Kind is the last shown column before the hidden Secret. With the option off, Enter leaves the
  // current cell where it is.
  grid.setCurrentIndex(at(0, Col::Kind));
  press();
  EXPECT_EQ(grid.currentIndex(), at(0, Col::Kind)) << "the option is off";

  app.options.enterJumpsToNextField = true;
  press();
  EXPECT_EQ(grid.currentIndex(), at(0, Col::Note)) << "the hidden column is passed over";
  press();
  EXPECT_EQ(grid.currentIndex(), at(1, Col::Enable)) << "the row-number column is passed over";
}

// A drop-down cell (a KNX Position or Priority) is edited like any other: keys on the closed drop-down select
// within the editor, and only Enter commits. The keys go where a user's keys go, to the widget with the focus.
class PointGridDropDownTest : public testing::Test {
 protected:
  // Storage columns of the drop-down schema. Inside this fixture they take the place of the outer
  // Col.
  struct Col {
    enum : std::size_t { Position, Priority, Switch };
  };
  static const TableSchema& DropDowns() {
    // 200 rows, so a row far down needs scrolling. The first test relies on Position's
    // NumberItems(0, 1438) list containing "125". Switch sets tickBlanksCount, which the last test
    // reads.
    static const TableSchema schema{
        .rows = 200,
        .numberHeader = TextId{2116},
        .rowMessage = TextId{2132},
        .columns = {
            {.header = TextId{2128}, .attribute = "Position", .editor = Editor::List, .items = NumberItems(0, 1438)},
            {.header = TextId{2121},
             .attribute = "Priority",
             .editor = Editor::List,
             .items = {"System", "Urgent", "Normal", "Low"}},
            {.header = TextId{2123}, .attribute = "Switch", .editor = Editor::Check, .tickBlanksCount = true},
        }};
    return schema;
  }
  void SetUp() override {
    app.texts.LoadDefaultTexts();
    grid = std::make_unique<PointGrid>(table, app);
    // The window must be shown and active for keyClick on the focus widget to reach it. The
    // assertion stops the test if the window never becomes active.
    grid->show();
    grid->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(grid.get()));
  }
  QModelIndex At(std::size_t row, std::size_t column) {
    return grid->Model().index(static_cast<int>(row), grid->Model().ModelColumn(column));
  }
  // A key to the focused widget (the grid, or the cell editor it opened), then the queued commits.
  static void Key(Qt::Key key) {
    QTest::keyClick(QApplication::focusWidget(), key);
    QCoreApplication::processEvents();
  }
  static void Type(const char* text) {
    // Each character is sent and its events processed one at a time, the way a user types them.
    for (const char* c = text; *c != 0; ++c) {
      QTest::keyClick(QApplication::focusWidget(), *c);
      QCoreApplication::processEvents();
    }
  }
  // A drop-down editor is open: it has the focus.
  static bool Editing() { return qobject_cast<QComboBox*>(QApplication::focusWidget()) != nullptr; }

  AppState app;
  PointTable table{DropDowns()};
  std::unique_ptr<PointGrid> grid;
};

TEST_F(PointGridDropDownTest, TypingSelectsByTheWholePrefixAndEnterCommits) {
  // Once typing has started, the drop-down editor holds the focus, yet the cell stays empty until
  // Enter commits "125".
  grid->setCurrentIndex(At(0, Col::Position));
  Type("125");
  EXPECT_TRUE(Editing()) << "a typed key selects; it does not close the editor";
  EXPECT_EQ(table.Cell(0, Col::Position), "");
  Key(Qt::Key_Return);
  EXPECT_FALSE(Editing());
  EXPECT_EQ(table.Cell(0, Col::Position), "125");

  grid->setCurrentIndex(At(1, Col::Priority));
  // Tab commits as well: "L" selects "Low", and moving on writes it.
  Type("L");
  Key(Qt::Key_Tab);
  EXPECT_EQ(table.Cell(1, Col::Priority), "Low");
}

TEST_F(PointGridDropDownTest, ArrowsMoveWithinTheOpenEditor) {
  table.SetCell(0, Col::Priority, "System");
  grid->setCurrentIndex(At(0, Col::Priority));
  // F2 opens the editor, and the arrows then move inside it without writing: System to Urgent,
  // then Normal, Urgent and Normal again. Enter writes "Normal" and leaves the current index on
  // the same cell.
  Key(Qt::Key_F2);
  ASSERT_TRUE(Editing());
  Key(Qt::Key_Down);
  EXPECT_TRUE(Editing());
  EXPECT_EQ(table.Cell(0, Col::Priority), "System");
  Key(Qt::Key_Down);
  Key(Qt::Key_Up);
  Key(Qt::Key_Down);
  Key(Qt::Key_Return);
  EXPECT_EQ(table.Cell(0, Col::Priority), "Normal");
  EXPECT_EQ(grid->currentIndex(), At(0, Col::Priority));
}

TEST_F(PointGridDropDownTest, ShowRowSelectsTheRowAndScrollsToIt) {
  // A small viewport, so row 150 lies outside it until ShowRow scrolls there.
  grid->resize(400, 200);
  grid->ShowRow(150);
  EXPECT_EQ(grid->CurrentRow(), 150U);
  EXPECT_TRUE(grid->selectionModel()->isRowSelected(150, {}));
  EXPECT_TRUE(grid->viewport()->rect().intersects(grid->visualRect(At(150, Col::Position))));
  grid->ShowRow(200);  // no such row: nothing happens
  EXPECT_EQ(grid->CurrentRow(), 150U);
}

// A check cell shows ticked exactly when its table's rules count it as ticked: "Y" in any letter case, without
// the blanks around it, or with them where the rules keep them (KNX switches).
TEST(PointGridCheckCellTest, ShowsTickedAsTheRulesReadIt) {
  TextTable texts;
  texts.LoadDefaultTexts();
  PointTable table{Schema()};
  PointGrid grid(table, texts);
  // Each case gives the tick as Enable reads it, with blanks trimmed, and as a column that keeps
  // blanks reads it, through CheckTicked's second argument.
  const struct {
    const char* cell;
    bool trimmed;  // Enable: blanks around do not count
    bool kept;     // a column whose rules keep the blanks
  } cases[] = {{"Y", true, true},   {"y", true, true},  {" Y ", true, false},  {" y", true, false},
               {"N", false, false}, {"", false, false}, {"Yes", false, false}, {"n", false, false}};
  for (const auto& c : cases) {
    table.SetCell(0, Col::Enable, c.cell);
    // Model column 1 is Enable, after the row-number column.
    const int shown = grid.Model().data(grid.Model().index(0, 1), Qt::CheckStateRole).toInt();
    EXPECT_EQ(shown, c.trimmed ? Qt::Checked : Qt::Unchecked) << '"' << c.cell << '"';
    EXPECT_EQ(CheckTicked(c.cell), c.trimmed) << '"' << c.cell << '"';
    EXPECT_EQ(CheckTicked(c.cell, true), c.kept) << '"' << c.cell << '"';
  }
}

TEST_F(PointGridDropDownTest, ACheckColumnThatKeepsBlanksShowsThemUnticked) {
  // Switch keeps blanks, so "y" ticks and " Y" does not; on Enable both would tick.
  table.SetCell(0, Col::Switch, "y");
  table.SetCell(1, Col::Switch, " Y");
  EXPECT_EQ(grid->Model().data(At(0, Col::Switch), Qt::CheckStateRole).toInt(), Qt::Checked);
  EXPECT_EQ(grid->Model().data(At(1, Col::Switch), Qt::CheckStateRole).toInt(), Qt::Unchecked);
}

}  // namespace
}  // namespace kp::test
