#pragma once

#include <QAbstractTableModel>
#include <QStringList>
#include <functional>
#include <optional>
#include <string_view>

#include "base/TextGrid.h"

namespace kp {

class Dialogs;
class TextTable;

// Where a grid shows its row numbers 1..n: in the vertical header, or in a read-only first column (the
// "N" column of the point tables) whose cells select their row when clicked.
enum class RowNumbers { VerticalHeader, FirstColumn };

// A Qt table model over a core TextGrid: one model row per table row, one model column per storage column
// (hidden ones are hidden by the view), after the row-number column when there is one. The vertical header
// shows the row numbers 1..n. Check-box columns store "Y"/"N" and show a cell ticked as the table's rules read
// it (CheckTicked, or the reading a PointGrid takes from its schema), so "y" shows ticked as it counts. The model reads
// the grid's cells on demand, so creating it and refilling the grid cost nothing per cell.
class GridModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  explicit GridModel(TextGrid& grid, QObject* parent = nullptr, RowNumbers numbers = RowNumbers::VerticalHeader);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  // Captions of the model columns, the row-number column first when there is one.
  void SetHeaders(QStringList headers);
  // Tells the views that the whole grid changed (after a load, insert, delete or paste in the core).
  void Reset();
  // Hints shown over data cells (storage row and column); none when it returns an empty text.
  void SetToolTips(std::function<QString(std::size_t row, std::size_t column)> hint);

  // What the row-number column shows in a row: its number, or nothing (an empty cell). Rows are numbered
  // 1..n by default; with a numbering of its own every edit refreshes the whole column, since an edit may
  // change the numbers of other rows.
  void SetRowNumbers(std::function<std::optional<std::size_t>(std::size_t row)> number);
  // Hints over the column headers, the row-number column first; an empty text shows none.
  void SetHeaderHints(QStringList hints);

  // How the check cells of a storage column read; CheckTicked by default.
  void SetCheckReading(std::function<bool(std::size_t column, std::string_view cell)> ticked);

  // The storage column shown in a model column; nothing for the row-number column.
  std::optional<std::size_t> StorageColumn(int modelColumn) const;
  // The model column that shows a storage column.
  int ModelColumn(std::size_t storageColumn) const { return static_cast<int>(storageColumn) + offset_; }

  TextGrid& Grid() { return grid_; }

 private:
  TextGrid& grid_;
  int offset_;  // 1 when column 0 shows the row numbers
  QStringList headers_;
  QStringList headerHints_;
  std::function<std::optional<std::size_t>(std::size_t)> number_;
  std::function<QString(std::size_t, std::size_t)> hint_;
  std::function<bool(std::size_t, std::string_view)> ticked_;
};

// The row routines with their messages. `row` is 0-based; messages name it 1-based as the grid shows it.
// Pasting reports 2402 without a copy and 2401 for a row of another shape, and asks 2400 before
// overwriting a used row.
void PasteGridRowWithMessages(QWidget* parent, Dialogs& dialogs, const TextTable& texts, GridModel& model,
                              std::size_t row, const RowClipboard& clipboard, bool copied);

}  // namespace kp
