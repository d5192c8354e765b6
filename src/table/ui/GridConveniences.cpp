#include "table/ui/GridConveniences.h"

#include <QChildEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QTableView>

namespace kp {
namespace {

// The first shown section at or after visual position `from` that `accepts`, as a logical index; -1 when
// there is none.
template <typename Accept>
int FirstShownSection(const QHeaderView& header, int from, Accept accepts) {
  for (int visual = std::max(from, 0); visual < header.count(); ++visual) {
    const int logical = header.logicalIndex(visual);
    if (!header.isSectionHidden(logical) && accepts(logical)) return logical;
  }
  return -1;
}

int FirstShownSection(const QHeaderView& header, int from) {
  return FirstShownSection(header, from, [](int) { return true; });
}

bool IsMoveKey(int key, const RuntimeOptions& options) {
  return options.enterJumpsToNextField && (key == Qt::Key_Return || key == Qt::Key_Enter);
}

// Watches the grid and the cell editors it opens (they are created as children of its viewport) for Enter,
// and the column headers for double clicks.
class GridConveniencesFilter final : public QObject {
 public:
  GridConveniencesFilter(QTableView& grid, const RuntimeOptions& options)
      : QObject(&grid), grid_(grid), options_(options) {
    grid.installEventFilter(this);
    grid.viewport()->installEventFilter(this);
    for (QObject* child : grid.viewport()->children()) {
      if (child->isWidgetType()) child->installEventFilter(this);
    }
    connect(grid.horizontalHeader(), &QHeaderView::sectionDoubleClicked, this,
            [this](int column) { AutoSizeColumnOnHeaderDoubleClick(grid_, column, options_); });
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::KeyPress && watched == &grid_) {
      if (MoveToNextCellOnEnter(grid_, static_cast<QKeyEvent*>(event)->key(), options_)) return true;
    } else if (event->type() == QEvent::KeyPress && watched != grid_.viewport()) {
      // Enter in an open cell editor. The editor's delegate has seen the key first: it has queued the
      // commit of the text and the closing of the editor (or refused the entry and used the key up, so
      // that this filter never sees it). The move is queued behind them; the key goes no further.
      if (IsMoveKey(static_cast<QKeyEvent*>(event)->key(), options_)) {
        QMetaObject::invokeMethod(
            this, [this] { MoveToNextCellOnEnter(grid_, Qt::Key_Return, options_); }, Qt::QueuedConnection);
        return true;
      }
    } else if (event->type() == QEvent::ChildAdded && watched == grid_.viewport()) {
      // A cell editor being opened: its delegate's filter, installed after this one, runs first.
      QObject* child = static_cast<QChildEvent*>(event)->child();
      if (child->isWidgetType()) child->installEventFilter(this);
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  QTableView& grid_;
  const RuntimeOptions& options_;
};

}  // namespace

bool MoveToNextCellOnEnter(QTableView& grid, int key, const RuntimeOptions& options) {
  if (!IsMoveKey(key, options)) return false;
  const QAbstractItemModel* model = grid.model();
  const QModelIndex current = grid.currentIndex();
  if (model == nullptr || !current.isValid()) return true;

  const QHeaderView& columns = *grid.horizontalHeader();
  const QHeaderView& rows = *grid.verticalHeader();
  // Only cells the user can fill take the cursor: a row-number column inside the model is passed over.
  const auto fillable = [&](int c) {
    return (model->flags(model->index(current.row(), c, current.parent())) &
            (Qt::ItemIsEditable | Qt::ItemIsUserCheckable)) != 0;
  };
  int row = current.row();
  int column = FirstShownSection(columns, columns.visualIndex(current.column()) + 1, fillable);
  if (column < 0) {
    // From the last column to the first one of the next row; from the last row back to the first.
    column = FirstShownSection(columns, 0, fillable);
    row = FirstShownSection(rows, rows.visualIndex(current.row()) + 1);
    if (row < 0) row = FirstShownSection(rows, 0);
  }
  const QModelIndex next = model->index(row, column, current.parent());
  if (next.isValid()) {
    grid.setCurrentIndex(next);
    grid.scrollTo(next);
  }
  return true;
}

void AutoSizeColumnOnHeaderDoubleClick(QTableView& grid, int column, const RuntimeOptions& options) {
  if (!options.autoSizeOnDoubleClick || grid.model() == nullptr) return;
  if (column < 0 || column >= grid.model()->columnCount(grid.rootIndex())) return;
  grid.resizeColumnToContents(column);
}

QObject* InstallGridConveniences(QTableView& grid, const RuntimeOptions& options) {
  return new GridConveniencesFilter(grid, options);
}

}  // namespace kp
