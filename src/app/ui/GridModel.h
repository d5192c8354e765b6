#pragma once

#include <QAbstractTableModel>
#include <QStringList>

#include "app/TextGrid.h"

namespace kp {

class Dialogs;
class TextTable;

// A Qt table model over a core TextGrid: one model row per table row, one model column per storage column
// (hidden ones are hidden by the view). The vertical header shows the row numbers 1..n. Check-box columns
// show and store "Y"/"N".
class GridModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  explicit GridModel(TextGrid& grid, QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  void SetHeaders(QStringList headers);
  // Tells the views that the whole grid changed (after a load, insert, delete or paste in the core).
  void Reset();

  TextGrid& Grid() { return grid_; }

 private:
  TextGrid& grid_;
  QStringList headers_;
};

// The row routines with their messages. `row` is 0-based; messages name it 1-based as the grid shows it.
// Pasting reports 2402 without a copy and 2401 for a row of another shape, and asks 2400 before
// overwriting a used row.
void PasteGridRowWithMessages(QWidget* parent, Dialogs& dialogs, const TextTable& texts, GridModel& model,
                              std::size_t row, const RowClipboard& clipboard, bool copied);

}  // namespace kp
