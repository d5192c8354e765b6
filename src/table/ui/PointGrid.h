#pragma once

#include <QTableView>
#include <functional>
#include <string>
#include <vector>

#include "table/PointTable.h"
#include "table/ui/GridModel.h"

namespace kp {

struct AppState;
class Dialogs;
class TextTable;

// The one grid of every table editor: a QTableView over a GridModel that wraps a core PointTable, showing
// any TableSchema. Column 0 shows the row numbers (a click on it selects the row); the schema's columns
// follow with their widths, header texts from the text table, hidden flags and editors (check boxes, drop-
// down lists, drop-downs with free text, text). Creating a grid costs next to nothing whatever the row count:
// cells are read on demand, and the view meets its model (with the columns' widths and hidden flags) only the
// first time the grid is shown or used through one of its routines or Model(): every window is created at
// start-up, most are never opened. After the core table changed as a whole (load, insert, delete, paste),
// Reload().
class PointGrid : public QTableView {
  Q_OBJECT

 public:
  PointGrid(PointTable& table, const TextTable& texts, QWidget* parent = nullptr);
  // The grid of a window: texts from the program's text table, and the table-editing options of the options
  // window (Enter moves to the next cell, a double click on a header fits the column) wired in.
  PointGrid(PointTable& table, const AppState& app, QWidget* parent = nullptr);

  PointTable& Table() { return table_; }
  // The model, given to the view first when it has not been yet.
  GridModel& Model() {
    EnsureModel();
    return *model_;
  }
  // Gives the view its model with the schema's column widths and the columns' shown states, once.
  void EnsureModel();

  // Header captions from the text table; called at creation and after a language change.
  void Set_Lang();
  // Captions a storage column with another text than its schema's (a caption that depends on a setting).
  void SetHeader(std::size_t column, TextId header);
  // Hints over the headers of storage columns, by text-table index (none for a default TextId); applied now
  // and by every Set_Lang.
  void SetHeaderHints(std::vector<TextId> hints);
  // Shows the core table anew.
  void Reload();

  // The data row (0-based) of the current cell; row 0 when there is none.
  std::size_t CurrentRow() const;
  // Makes a cell of a storage column current.
  void SetCurrentCell(std::size_t row, std::size_t column);
  // Selects a whole row (0-based) and scrolls it into view: the row a validation message names.
  void ShowRow(std::size_t row);
  // The click handler: a cell of the row-number column selects its whole row.
  void ClickCell(const QModelIndex& index);

  // Shows or hides a storage column (a column that depends on a setting); kept until the view has its model.
  void SetColumnShown(std::size_t column, bool shown);
  // Hints over data cells; an empty text shows none.
  void SetCellHint(std::function<std::string(std::size_t row, std::size_t column)> hint);

  // The shared row routines on the current row, with their messages.
  // Opens a row: the rows below move down, the last row's content is lost. The new row is empty, or in the
  // new-row state when the schema says `resetInsertedRow`.
  void InsertRow();
  // Asks `question` followed by the row number (Yes/No); on Yes the rows below move up.
  void DeleteRow(Dialogs& dialogs, TextId question);
  // Copies the shown cells of the current row into the clipboard.
  void CopyRow(RowClipboard& clipboard);
  // Pastes the clipboard into the current row: 2402 without a copy of this table (`copied`), 2401 for a row of
  // another shape, question 2400 before overwriting a used row.
  void PasteRow(Dialogs& dialogs, const RowClipboard& clipboard, bool copied);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  // Makes (row, model column) current again after the model was reset; the first data column when the
  // row-number column or nothing was current.
  void RestoreCurrent(std::size_t row, int column);

  PointTable& table_;
  const TextTable& texts_;
  GridModel* model_;
  std::vector<TextId> headers_;  // caption of each storage column
  std::vector<TextId> hints_;    // hint over the header of each storage column
  std::vector<bool> shown_;      // whether each storage column is shown
};

}  // namespace kp
