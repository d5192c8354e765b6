#pragma once

#include <QObject>

#include "app/AppState.h"

class QTableView;

namespace kp {

// The two table-editing conveniences of the options window, for any grid built on a QTableView. The
// header row and the row-number column of a grid are the view's headers, so every model index is a data
// cell. Both read the run-time options at the moment they act, so a change in the options window applies to
// every grid at once.

// When `enterJumpsToNextField` is on and `key` is Enter or Return: moves the current cell to the next shown
// column of its row, or from the last one to the first shown column of the next row (from the last row back
// to the first), and returns true: the key is used up and the grid must not act on it. Otherwise nothing
// happens and false is returned.
bool MoveToNextCellOnEnter(QTableView& grid, int key, const RuntimeOptions& options);

// When `autoSizeOnDoubleClick` is on: fits the width of `column` to its widest content (header included).
void AutoSizeColumnOnHeaderDoubleClick(QTableView& grid, int column, const RuntimeOptions& options);

// Wires both conveniences into `grid`: Enter in the grid or in an open cell editor (the edited text is kept
// as on any move to another cell), and a double click on a column header. The returned object belongs to
// the grid; `options` must outlive it (the program-wide options in AppState do).
//   InstallGridConveniences(*view, app_.options);
QObject* InstallGridConveniences(QTableView& grid, const RuntimeOptions& options);

}  // namespace kp
