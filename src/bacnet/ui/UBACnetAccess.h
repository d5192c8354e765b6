#pragma once

#include <string>

#include "bacnet/BacnetAccess.h"
#include "memmap/MemoryMap.h"
#include "table/ui/TableEditor.h"

class QPushButton;

namespace kp {

class PointGrid;
class TFImportEDEFile;
class TFMemoryMap;

// "Set BACnet Access": the editor of the BACnet point table (BACnet_Master_Access.xml), a read table and a
// write table on two tabs. Each opening reads the BACnet type from ParGen.xml (it titles or hides the address
// columns and decides the key column), resets both tables and loads the file. OK validates both tables and
// saves; Cancel drops the edits. Insert and delete act on the grid of the active tab; an inserted row starts
// enabled, as a loaded one. Import EDE adds rows from an EDE file through the EDE import window. The frame,
// the row buttons and the loading and saving are the table editor's (TableEditor).
class TFBACnetAccess : public TableEditor {
  Q_OBJECT

 public:
  TFBACnetAccess(AppState& app, Dialogs& dialogs, QWidget* parent = nullptr);

  void Set_Lang() override;
  void Btn_Import_CSVClick();

  // The hints over the cells: the read table's Property cells show the byte count of the property's value;
  // the write table shows none.
  std::string Str_Hint_Read(std::size_t row, std::size_t column) const;
  std::string Str_Hint_Write(std::size_t row, std::size_t column) const;

  // "Memory Map": the exchange-memory map of these tables (as they stand) and the saved KNX table; a finding
  // clicked there selects its row here, and an arrangement taken there is shown here, saved by OK.
  void Btn_MemoryMapClick();
  // Shows a BACnet row of the map (its tab, the row selected); rows of other tables are not here.
  void ShowMapRow(MapRowId row);
  // The row to show at the next opening, when another window (the map of the main window) opens this one.
  void ShowRowAtOpening(MapRowId row) { rowAtOpening_ = row; }
  void FormShow() override;

  // The EDE import window the import shows; set by the main window when it creates both.
  void SetImportWindow(TFImportEDEFile* window) { FImportEDEFile = window; }

  int App_BACnet_Type = kBacnetIp;  // the BACnet type read at the last opening
  BacnetAccessTable Tables;         // the cells of ACG_BACnet_Read and ACG_BACnet_Write

  QWidget* TS_Read;
  QWidget* TS_Write;
  PointGrid* ACG_BACnet_Read;
  PointGrid* ACG_BACnet_Write;
  QPushButton* Btn_Import_CSV;
  TFImportEDEFile* FImportEDEFile = nullptr;
  QPushButton* Btn_MemoryMap;
  TFMemoryMap* FMemoryMap = nullptr;  // created at its first use

 protected:
  std::filesystem::path TableFile() const override;
  // Reads the BACnet type: it keys both tables and captions their address columns.
  void BeforeLoad() override;
  std::optional<TableFailure> ValidateTables() const override;

 private:
  // The address columns read "IP Address" or "Slave ID" by BACnet type, and are hidden for other types.
  void ApplyHeaders();

  std::optional<MapRowId> rowAtOpening_;
};

}  // namespace kp
