#pragma once

#include "memmap/MemoryMap.h"
#include "table/PointTable.h"
#include "table/ui/TableEditor.h"

namespace kp {

class PointGrid;
class TFImportGroupAddresses;
class TFMemoryMap;

// "KNX Set Access": the editor of the KNX point table (KNX_SetAccess.xml). Each opening resets the 512
// rows and loads the file; rows are edited in the grid, inserted (empty), deleted, copied and pasted; OK
// validates the enabled rows of the table in use and saves it; Cancel drops the edits without a question. The
// frame, the row buttons and the loading and saving are the table editor's (TableEditor).
class TFKNXAccess : public TableEditor {
  Q_OBJECT

 public:
  TFKNXAccess(AppState& app, Dialogs& dialogs, QWidget* parent = nullptr);

  PointTable Table;  // the cells of ACG_KNX_in_Write
  PointGrid* ACG_KNX_in_Write;

  // A row of this table was copied during the current opening (the copy buffer is program-wide).
  bool Do_Copy_In_Write = false;
  // The copy flag of the second, read table, which this product does not show: never set.
  bool Do_Copy_In_Read = false;

  // "Import Group Addresses": the export chosen through Dialogs (starting in the remembered folder, else the
  // configuration folder) is read and shown in the import window; after its OK the chosen addresses become
  // rows from the table's first empty row on (PlaceGroupAddresses), and one message counts those left out.
  // Nothing is saved before this window's OK.
  void Btn_Import_GAClick();
  void Set_Lang() override;

  QPushButton* Btn_Import_GA;
  TFImportGroupAddresses* FImportGroupAddresses;

  // "Memory Map": the exchange-memory map of this table (as it stands) and the saved BACnet tables; a finding
  // clicked there selects its KNX row here.
  void Btn_MemoryMapClick();
  // Selects a KNX row of the map; rows of other tables are not here.
  void ShowMapRow(MapRowId row);
  // The row to show at the next opening, when another window (the map of the main window) opens this one.
  void ShowRowAtOpening(MapRowId row) { rowAtOpening_ = row; }
  void FormShow() override;

  QPushButton* Btn_MemoryMap;
  TFMemoryMap* FMemoryMap = nullptr;  // created at its first use

 protected:
  std::filesystem::path TableFile() const override;
  std::optional<TableFailure> ValidateTables() const override;

 private:
  std::optional<MapRowId> rowAtOpening_;
};

}  // namespace kp
