#pragma once

#include "table/PointTable.h"
#include "table/ui/TableEditor.h"

namespace kp {

class PointGrid;

// "Set SNMP Trap Access": the editor of the SNMP trap tables (SNMP_Trap.xml), a read table and a write table
// of 256 rows on two tabs. Column 0 numbers the enabled rows only, anew on every change (ticking an Enable
// box renumbers the rows below it). Each opening resets both tables (every row enabled) and loads the file;
// OK validates the enabled rows of both tables and the uniqueness of their descriptions, then saves; Cancel
// drops the edits. Insert, delete, copy and paste act on the grid of the active tab; a copied row is pasted
// only into the table it was copied from. The Conversion columns stay hidden.
class TFSNMP_Trap_Access : public TableEditor {
  Q_OBJECT

 public:
  TFSNMP_Trap_Access(AppState& app, Dialogs& dialogs, QWidget* parent = nullptr);

  void Set_Lang() override;

  PointTable ReadTable;   // the cells of ACG_SNMP_Read
  PointTable WriteTable;  // the cells of ACG_SNMP_Write

  QWidget* TS_Read;
  QWidget* TS_Write;
  PointGrid* ACG_SNMP_Read;
  PointGrid* ACG_SNMP_Write;

  // A row of this table was copied during the current opening (the copy buffer is program-wide).
  bool Do_Copy_In_Read = false;
  bool Do_Copy_In_Write = false;

 protected:
  std::filesystem::path TableFile() const override;
  // Hides the Conversion columns again.
  void BeforeLoad() override;
  std::optional<TableFailure> ValidateTables() const override;
};

}  // namespace kp
