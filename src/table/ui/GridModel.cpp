/*
 * Adapts a TextGrid to Qt's table model. Every model call maps the model column to a storage
 * column through StorageColumn, then reads or writes the grid's cells directly, so nothing is
 * cached here. The optional callbacks for numbering, cell hints and check reading are consulted on
 * each data call. Setting them, or the header lists, emits change signals so open views repaint.
 * PasteGridRowWithMessages runs the core paste check, shows the matching message, and resets the
 * model only when the paste goes ahead.
 */
#include "table/ui/GridModel.h"

#include "app/ui/Dialogs.h"
#include "lang/TextTable.h"
#include "table/PointTable.h"

namespace kp {

GridModel::GridModel(TextGrid& grid, QObject* parent, RowNumbers numbers)
    : QAbstractTableModel(parent), grid_(grid), offset_(numbers == RowNumbers::FirstColumn ? 1 : 0) {}

std::optional<std::size_t> GridModel::StorageColumn(int modelColumn) const {
  // With offset_ 1, model column 0 maps to nothing; with offset_ 0, every model column maps to the
  // storage column of the same number.
  if (modelColumn < offset_) return std::nullopt;
  return static_cast<std::size_t>(modelColumn - offset_);
}

void GridModel::SetToolTips(std::function<QString(std::size_t row, std::size_t column)> hint) {
  hint_ = std::move(hint);
}

void GridModel::SetCheckReading(std::function<bool(std::size_t column, std::string_view cell)> ticked) {
  ticked_ = std::move(ticked);
}

int GridModel::rowCount(const QModelIndex& parent) const {
  // Qt asks for child counts with a valid parent; a flat table answers 0 there.
  return parent.isValid() ? 0 : static_cast<int>(grid_.RowCount());
}

int GridModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(grid_.ColumnCount()) + offset_;
}

QVariant GridModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  const auto row = static_cast<std::size_t>(index.row());
  const std::optional<std::size_t> storage = StorageColumn(index.column());
  if (!storage) {
    if (role == Qt::DisplayRole) {
      // Without a numbering callback the cell shows row + 1, so model row 0 reads 1.
      if (!number_) return index.row() + 1;
      const std::optional<std::size_t> number = number_(row);
      // A row the callback leaves unnumbered shows an empty string, so the cell is blank rather
      // than invalid.
      return number ? QVariant(static_cast<qulonglong>(*number)) : QVariant(QString());
    }
    if (role == Qt::TextAlignmentRole) return static_cast<int>(Qt::AlignCenter);
    return {};
  }
  const std::size_t column = *storage;
  // Hints are answered before the cell is read; an empty hint gives an invalid variant, so no
  // tooltip appears.
  if (role == Qt::ToolTipRole) {
    if (!hint_) return {};
    QString text = hint_(row, column);
    return text.isEmpty() ? QVariant{} : QVariant(text);
  }
  const std::string& cell = grid_.Cell(row, column);
  // Check-box columns answer only CheckStateRole, so their stored text is never displayed or
  // offered to a text editor.
  if (grid_.Column(column).checkBox) {
    if (role == Qt::CheckStateRole) {
      const bool ticked = ticked_ ? ticked_(column, cell) : CheckTicked(cell);
      return ticked ? Qt::Checked : Qt::Unchecked;
    }
    return {};
  }
  if (role == Qt::DisplayRole || role == Qt::EditRole) return QString::fromStdString(cell);
  return {};
}

bool GridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (!index.isValid()) return false;
  const auto row = static_cast<std::size_t>(index.row());
  const std::optional<std::size_t> storage = StorageColumn(index.column());
  if (!storage) return false;
  const std::size_t column = *storage;
  if (grid_.Column(column).checkBox) {
    if (role != Qt::CheckStateRole) return false;
    // A tick stores "Y" and any other state stores "N", whatever spelling the cell held before.
    grid_.SetCell(row, column, value.toInt() == Qt::Checked ? "Y" : "N");
  } else {
    if (role != Qt::EditRole) return false;
    grid_.SetCell(row, column, value.toString().toStdString());
  }
  emit dataChanged(index, index, {role});
  // The rowCount guard keeps an empty grid from announcing a range that ends at row -1.
  if (number_ && offset_ > 0 && rowCount() > 0) {
    emit dataChanged(this->index(0, 0), this->index(rowCount() - 1, 0), {Qt::DisplayRole});
  }
  return true;
}

Qt::ItemFlags GridModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  const std::optional<std::size_t> storage = StorageColumn(index.column());
  // The number column can be selected but is neither editable nor checkable.
  if (!storage) return flags;
  flags |= grid_.Column(*storage).checkBox ? Qt::ItemIsUserCheckable : Qt::ItemIsEditable;
  return flags;
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role == Qt::ToolTipRole && orientation == Qt::Horizontal) {
    // Sections past the end of the list get no hint, so a shorter list simply leaves the later
    // headers bare.
    return section < headerHints_.size() && !headerHints_[section].isEmpty() ? QVariant(headerHints_[section])
                                                                             : QVariant{};
  }
  if (role != Qt::DisplayRole) return {};
  if (orientation == Qt::Vertical) return section + 1;
  return section < headers_.size() ? headers_[section] : QVariant{};
}

void GridModel::SetHeaders(QStringList headers) {
  headers_ = std::move(headers);
  // Announces every horizontal section so views re-read the captions; a grid without columns has
  // nothing to announce.
  if (columnCount() > 0) emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
}

void GridModel::SetRowNumbers(std::function<std::optional<std::size_t>(std::size_t row)> number) {
  number_ = std::move(number);
  if (offset_ > 0 && rowCount() > 0) emit dataChanged(index(0, 0), index(rowCount() - 1, 0), {Qt::DisplayRole});
}

void GridModel::SetHeaderHints(QStringList hints) {
  headerHints_ = std::move(hints);
  if (columnCount() > 0) emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
}

void GridModel::Reset() {
  // An empty reset pair is enough, since the model holds no copy of the cells and views re-ask
  // counts and data afterwards.
  beginResetModel();
  endResetModel();
}

void PasteGridRowWithMessages(QWidget* parent, Dialogs& dialogs, const TextTable& texts, GridModel& model,
                              std::size_t row, const RowClipboard& clipboard, bool copied) {
  // Only RowUsed can continue, after a Yes; the two error cases return without touching the grid.
  switch (CheckPasteGridRow(model.Grid(), row, clipboard, copied)) {
    case PasteCheck::NothingCopied:
      dialogs.Error(parent, Q(texts.Text(2402)));
      return;
    case PasteCheck::WrongShape:
      dialogs.Error(parent, Q(texts.Text(2401)));
      return;
    case PasteCheck::RowUsed:
      if (!dialogs.Question(parent, Q(texts.Text(2400)))) return;
      break;
    case PasteCheck::Ready:
      break;
  }
  // A whole row changed in the core, so the views are reset rather than told about single cells.
  PasteGridRow(model.Grid(), row, clipboard);
  model.Reset();
}

}  // namespace kp
