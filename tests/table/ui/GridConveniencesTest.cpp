#include "table/ui/GridConveniences.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "table/ui/GridModel.h"

namespace kp::test {
namespace {

// A 3 x 4 grid whose third column is hidden, inside a dialog with a default OK button (the situation of
// every table editor, where an Enter that is not used up would close the window).
class GridConveniencesTest : public testing::Test {
 protected:
  void SetUp() override {
    auto* layout = new QVBoxLayout(&dialog);
    view = new QTableView(&dialog);
    layout->addWidget(view);
    ok = new QPushButton(QStringLiteral("OK"), &dialog);
    ok->setDefault(true);
    layout->addWidget(ok);
    QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    view->setModel(&model);
    view->setColumnHidden(2, true);
    model.SetHeaders({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D")});
    InstallGridConveniences(*view, options);
    dialog.resize(600, 400);
    dialog.show();
  }

  // Sends a key press to `target` as the user's keyboard would; true when a filter used it up.
  static bool Press(QWidget& target, int key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, key == Qt::Key_Return ? QStringLiteral("\r") : QString());
    const bool used = QApplication::sendEvent(&target, &press);
    return used && press.isAccepted();
  }

  std::pair<int, int> Current() const { return {view->currentIndex().row(), view->currentIndex().column()}; }

  TextGrid grid{3, {{}, {}, {}, {}}};
  GridModel model{grid};
  RuntimeOptions options;
  QDialog dialog;
  QTableView* view = nullptr;
  QPushButton* ok = nullptr;
};

TEST_F(GridConveniencesTest, EnterMovesToTheNextShownCellAndWrapsAround) {
  options.enterJumpsToNextField = true;
  const struct {
    std::pair<int, int> from, to;
    int key;
  } cases[] = {
      {{0, 0}, {0, 1}, Qt::Key_Return},  // next column
      {{0, 1}, {0, 3}, Qt::Key_Enter},   // the hidden column is passed over; keypad Enter works too
      {{0, 3}, {1, 0}, Qt::Key_Return},  // last column: first column of the next row
      {{2, 3}, {0, 0}, Qt::Key_Return},  // last column of the last row: back to the first row
  };
  for (const auto& c : cases) {
    view->setCurrentIndex(model.index(c.from.first, c.from.second));
    EXPECT_TRUE(Press(*view, c.key));
    EXPECT_EQ(Current(), c.to) << c.from.first << "," << c.from.second;
  }
  EXPECT_EQ(dialog.result(), QDialog::Rejected);  // Enter never reached the OK button
  EXPECT_TRUE(dialog.isVisible());
}

TEST_F(GridConveniencesTest, WithTheOptionOffOrAnotherKeyNothingHappens) {
  view->setCurrentIndex(model.index(0, 0));
  EXPECT_FALSE(MoveToNextCellOnEnter(*view, Qt::Key_Return, options));
  Press(*view, Qt::Key_Return);
  EXPECT_EQ(Current(), std::make_pair(0, 0));

  options.enterJumpsToNextField = true;  // read when the key arrives: no new installation needed
  EXPECT_FALSE(MoveToNextCellOnEnter(*view, Qt::Key_Tab, options));
  EXPECT_FALSE(MoveToNextCellOnEnter(*view, Qt::Key_A, options));
  EXPECT_EQ(Current(), std::make_pair(0, 0));
  EXPECT_TRUE(Press(*view, Qt::Key_Return));
  EXPECT_EQ(Current(), std::make_pair(0, 1));

  view->setCurrentIndex({});  // no current cell: the key is still used up
  EXPECT_TRUE(MoveToNextCellOnEnter(*view, Qt::Key_Return, options));
  EXPECT_FALSE(view->currentIndex().isValid());
}

TEST_F(GridConveniencesTest, EnterInAnOpenEditorKeepsTheTextAndMovesOn) {
  options.enterJumpsToNextField = true;
  const QModelIndex cell = model.index(1, 1);
  view->setCurrentIndex(cell);
  view->edit(cell);
  const QPointer<QLineEdit> editor = view->viewport()->findChild<QLineEdit*>();
  ASSERT_NE(editor, nullptr);
  editor->setText(QStringLiteral("1/2/3"));
  EXPECT_TRUE(Press(*editor, Qt::Key_Return));
  QApplication::processEvents();  // the text is committed and the editor closed before the move
  EXPECT_EQ(grid.Cell(1, 1), "1/2/3");
  EXPECT_EQ(Current(), std::make_pair(1, 3));
  EXPECT_TRUE(editor.isNull() || !editor->isVisible());  // the editor was closed
  EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

class HeaderDoubleClick : public GridConveniencesTest {
 protected:
  void DoubleClick(QWidget& target, QPoint at) {
    QMouseEvent press(QEvent::MouseButtonPress, at, target.mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, at, target.mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QMouseEvent twice(QEvent::MouseButtonDblClick, at, target.mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(&target, &press);
    QApplication::sendEvent(&target, &release);
    QApplication::sendEvent(&target, &twice);
  }
  // The middle of column `column`'s header section.
  void DoubleClickHeader(int column) {
    QHeaderView& header = *view->horizontalHeader();
    DoubleClick(*header.viewport(),
                QPoint(header.sectionViewportPosition(column) + header.sectionSize(column) / 2, header.height() / 2));
  }
};

TEST_F(HeaderDoubleClick, FitsTheColumnToItsWidestContentOnlyWhenTheOptionIsOn) {
  const QString longText = QStringLiteral("A rather long mnemonic for this column");
  grid.SetCell(2, 1, longText.toStdString());
  model.Reset();
  const int textWidth = view->fontMetrics().horizontalAdvance(longText);
  view->setColumnWidth(1, 30);

  DoubleClickHeader(1);
  EXPECT_EQ(view->columnWidth(1), 30);  // option off

  options.autoSizeOnDoubleClick = true;
  DoubleClickHeader(1);
  const int fitted = view->columnWidth(1);
  EXPECT_GE(fitted, textWidth);
  EXPECT_LT(fitted, textWidth + 40);

  view->setColumnWidth(1, 500);  // a column that is too wide shrinks to its content as well
  DoubleClickHeader(1);
  EXPECT_EQ(view->columnWidth(1), fitted);

  view->setColumnWidth(1, 30);  // a double click on a data cell does not resize
  DoubleClick(*view->viewport(), view->visualRect(model.index(2, 1)).center());
  EXPECT_EQ(view->columnWidth(1), 30);
}

}  // namespace
}  // namespace kp::test
