#pragma once

#include "table/PointTable.h"
#include "table/ui/TableEditor.h"

namespace kp {

class PointGrid;

// "Set Modbus Master Access": the editor of the Modbus RTU master point table,
// Modbus_Master_Access.xml: a read table and a write table of 2000 rows on two tabs. Each opening empties both tables
// and loads the file; OK validates the read table and then the write table and saves both; Cancel drops the edits.
// Insert and delete act on the grid of the active tab; rows are not copied.
class TFModbus_Master_Set_Access : public TableEditor {
  Q_OBJECT

 public:
  TFModbus_Master_Set_Access(AppState& app, Dialogs& dialogs, QWidget* parent = nullptr);

  PointTable ReadTable;   // the cells of ACG_Modbus_Read
  PointTable WriteTable;  // the cells of ACG_Modbus_Write

  QWidget* TS_Read;
  QWidget* TS_Write;
  PointGrid* ACG_Modbus_Read;
  PointGrid* ACG_Modbus_Write;

 protected:
  std::filesystem::path TableFile() const override;
  std::optional<TableFailure> ValidateTables() const override;
};

}  // namespace kp
