#include "table/ui/PointGrid.h"

#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QStyledItemDelegate>
#include <QWheelEvent>
#include <algorithm>
#include <vector>

#include "app/AppState.h"
#include "app/ui/Dialogs.h"
#include "lang/TextTable.h"
#include "table/ui/GridConveniences.h"

namespace kp {
namespace {

// The drop-down of a List or Combo cell. A closed QComboBox picks an item on each key (a typed letter, an
// arrow, Page Up/Down) and on the mouse wheel, and reports that as `activated`, like a choice from the open list.
// In a cell that would commit the first key at once: typing "125" would store "1", then "2", then "5". So the
// drop-down notes while it acts on a key or the wheel itself; only a choice from the open list (or Enter, Tab,
// a click elsewhere, which the delegate handles) commits.
class CellComboBox final : public QComboBox {
 public:
  using QComboBox::QComboBox;

  bool Navigating() const { return navigating_; }

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    navigating_ = true;
    QComboBox::keyPressEvent(event);
    navigating_ = false;
  }
  void wheelEvent(QWheelEvent* event) override {
    navigating_ = true;
    QComboBox::wheelEvent(event);
    navigating_ = false;
  }

 private:
  bool navigating_ = false;
};

// Drop-down editors for the List and Combo columns of a schema; the other columns keep Qt's editors (a line
// edit for text, the check indicator for check boxes).
class PointGridDelegate final : public QStyledItemDelegate {
 public:
  PointGridDelegate(const TableSchema& schema, const GridModel& model, QObject* parent)
      : QStyledItemDelegate(parent), schema_(schema), model_(model) {}

  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const ColumnSpec* column = Column(index);
    if (column == nullptr || (column->editor != Editor::List && column->editor != Editor::Combo)) {
      return QStyledItemDelegate::createEditor(parent, option, index);
    }
    auto* combo = new CellComboBox(parent);
    combo->setEditable(column->editor == Editor::Combo);
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->setMaxVisibleItems(20);
    // The items are converted when a drop-down opens, not when the grid is created: some lists are long and
    // most of them are never opened.
    QStringList items;
    items.reserve(static_cast<qsizetype>(column->items.size()));
    for (const std::string& item : column->items) items.push_back(Q(item));
    combo->addItems(items);
    // A choice from the open list is taken at once; keys and the wheel on the closed drop-down only select.
    auto* self = const_cast<PointGridDelegate*>(this);
    connect(combo, &QComboBox::activated, self, [self, combo] {
      if (combo->Navigating()) return;
      emit self->commitData(combo);
      emit self->closeEditor(combo);
    });
    return combo;
  }

  void setEditorData(QWidget* editor, const QModelIndex& index) const override {
    auto* combo = qobject_cast<QComboBox*>(editor);
    if (combo == nullptr) return QStyledItemDelegate::setEditorData(editor, index);
    const QString text = index.data(Qt::EditRole).toString();
    if (combo->isEditable()) {
      combo->setCurrentIndex(combo->findText(text, Qt::MatchExactly));
      combo->setEditText(text);
    } else {
      // A text that is not an item shows no selection and is kept unless the user picks an item.
      combo->setCurrentIndex(combo->findText(text, Qt::MatchExactly));
    }
  }

  void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override {
    auto* combo = qobject_cast<QComboBox*>(editor);
    if (combo == nullptr) return QStyledItemDelegate::setModelData(editor, model, index);
    if (!combo->isEditable() && combo->currentIndex() < 0) return;
    model->setData(index, combo->currentText(), Qt::EditRole);
  }

 private:
  const ColumnSpec* Column(const QModelIndex& index) const {
    const std::optional<std::size_t> column = model_.StorageColumn(index.column());
    if (!column || *column >= schema_.columns.size()) return nullptr;
    return &schema_.columns[*column];
  }

  const TableSchema& schema_;
  const GridModel& model_;
};

}  // namespace

PointGrid::PointGrid(PointTable& table, const TextTable& texts, QWidget* parent)
    : QTableView(parent), table_(table), texts_(texts) {
  // The headers are set up before they meet the model: a header that is shown or whose sections must be
  // resized measures or visits every section, and the vertical one has a section per row (hundreds).
  verticalHeader()->hide();
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  verticalHeader()->setDefaultSectionSize(22);
  horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  horizontalHeader()->setHighlightSections(false);
  model_ = new GridModel(table, this, RowNumbers::FirstColumn);
  setItemDelegate(new PointGridDelegate(table.Schema(), *model_, this));
  setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                  QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
  setSelectionMode(QAbstractItemView::ContiguousSelection);

  const TableSchema& schema = table.Schema();
  shown_.reserve(schema.columns.size());
  for (const ColumnSpec& column : schema.columns) shown_.push_back(!column.hidden);
  model_->SetCheckReading([columns = &schema.columns](std::size_t column, std::string_view cell) {
    return column < columns->size() ? (*columns)[column].Ticked(cell) : CheckTicked(cell);
  });
  headers_.reserve(schema.columns.size());
  for (const ColumnSpec& column : schema.columns) headers_.push_back(column.header);
  connect(this, &QTableView::clicked, this, &PointGrid::ClickCell);
  Set_Lang();
}

PointGrid::PointGrid(PointTable& table, const AppState& app, QWidget* parent) : PointGrid(table, app.texts, parent) {
  InstallGridConveniences(*this, app.options);
}

void PointGrid::EnsureModel() {
  if (model() == model_) return;
  // Setting a model connects the view and both its headers to it, and the headers lay out their sections:
  // done for each of some twenty-five grids at start-up, that was a good part of the program's start.
  setModel(model_);
  const TableSchema& schema = table_.Schema();
  setColumnWidth(0, schema.numberWidth);
  for (std::size_t c = 0; c < schema.columns.size(); ++c) {
    const int column = model_->ModelColumn(c);
    setColumnWidth(column, schema.columns[c].width);
    setColumnHidden(column, !shown_[c]);
  }
}

void PointGrid::showEvent(QShowEvent* event) {
  EnsureModel();
  QTableView::showEvent(event);
}

void PointGrid::Set_Lang() {
  const TableSchema& schema = table_.Schema();
  QStringList headers;
  headers.reserve(static_cast<qsizetype>(schema.columns.size()) + 1);
  headers.push_back(Q(texts_.Text(schema.numberHeader.index)));
  for (const TextId header : headers_) headers.push_back(Q(texts_.Text(header.index)));
  model_->SetHeaders(std::move(headers));
  if (hints_.empty()) return;
  QStringList hints{QString()};
  for (const TextId hint : hints_) hints.push_back(hint.index > 0 ? Q(texts_.Text(hint.index)) : QString());
  model_->SetHeaderHints(std::move(hints));
}

void PointGrid::SetHeaderHints(std::vector<TextId> hints) {
  hints_ = std::move(hints);
  Set_Lang();
}

void PointGrid::SetHeader(std::size_t column, TextId header) {
  if (column >= headers_.size()) return;
  headers_[column] = header;
  Set_Lang();
}

void PointGrid::ShowRow(std::size_t row) {
  if (row >= table_.RowCount()) return;
  EnsureModel();
  selectRow(static_cast<int>(row));
  scrollTo(model_->index(static_cast<int>(row), model_->ModelColumn(0)), QAbstractItemView::PositionAtCenter);
}

void PointGrid::Reload() {
  EnsureModel();
  model_->Reset();
}

std::size_t PointGrid::CurrentRow() const {
  const QModelIndex current = currentIndex();
  return current.isValid() ? static_cast<std::size_t>(current.row()) : 0;
}

void PointGrid::SetCurrentCell(std::size_t row, std::size_t column) {
  EnsureModel();
  setCurrentIndex(model_->index(static_cast<int>(row), model_->ModelColumn(column)));
}

void PointGrid::ClickCell(const QModelIndex& index) {
  EnsureModel();
  if (index.isValid() && index.column() == 0) selectRow(index.row());
}

void PointGrid::SetColumnShown(std::size_t column, bool shown) {
  if (column >= shown_.size()) return;
  shown_[column] = shown;
  if (model() == model_) setColumnHidden(model_->ModelColumn(column), !shown);
}

void PointGrid::SetCellHint(std::function<std::string(std::size_t row, std::size_t column)> hint) {
  if (!hint) return model_->SetToolTips({});
  model_->SetToolTips([hint = std::move(hint)](std::size_t row, std::size_t column) { return Q(hint(row, column)); });
}

void PointGrid::RestoreCurrent(std::size_t row, int column) {
  setCurrentIndex(model_->index(static_cast<int>(row), std::max(column, model_->ModelColumn(0))));
}

void PointGrid::InsertRow() {
  EnsureModel();
  const std::size_t row = CurrentRow();
  const int column = currentIndex().column();
  InsertGridRow(row, table_);
  if (table_.Schema().resetInsertedRow) table_.ResetRow(row);
  Reload();
  RestoreCurrent(row, column);
}

void PointGrid::DeleteRow(Dialogs& dialogs, TextId question) {
  EnsureModel();
  const std::size_t row = CurrentRow();
  const int column = currentIndex().column();
  if (!dialogs.Question(window(), Q(texts_.Text(question.index) + std::to_string(row + 1)))) return;
  DeleteGridRow(row, table_);
  Reload();
  RestoreCurrent(row, column);
}

void PointGrid::CopyRow(RowClipboard& clipboard) { CopyGridRow(table_, CurrentRow(), clipboard); }

void PointGrid::PasteRow(Dialogs& dialogs, const RowClipboard& clipboard, bool copied) {
  EnsureModel();
  const std::size_t row = CurrentRow();
  const int column = currentIndex().column();
  PasteGridRowWithMessages(window(), dialogs, texts_, *model_, row, clipboard, copied);
  RestoreCurrent(row, column);
}

}  // namespace kp
