#pragma once

#include <string>

#include "app/ui/TFForm.h"
#include "bacnet/BacnetAccess.h"

class QPushButton;
class QTabWidget;

namespace kp {

class PointGrid;
class TFImportEDEFile;

// "Set BACnet Access": the editor of the BACnet point table (BACnet_Master_Access.xml), a read table and a
// write table on two tabs. Each opening reads the BACnet type from ParGen.xml (it titles or hides the address
// columns and decides the key column), resets both tables and loads the file. OK validates both tables and
// saves; Cancel drops the edits. Import EDE adds rows from an EDE file through the EDE import window.
class TFBACnetAccess : public TFForm {
  Q_OBJECT

 public:
  TFBACnetAccess(AppState& app, Dialogs& dialogs, QWidget* parent = nullptr);

  void FormShow() override;
  void Set_Lang() override;
  void Btn_OKClick();
  void Btn_CancelClick();
  // Insert and delete act on the grid of the active tab. An inserted row starts enabled, as a loaded one.
  void Btn_InsRowClick();
  void Btn_DelRowClick();
  void Btn_Import_CSVClick();
  // Validation of OK: true when every enabled row of both tables passes; otherwise the first failure is shown.
  bool Controllo_dati();

  // The hints over the cells: the read table's Property cells show the byte count of the property's value;
  // the write table shows none.
  std::string Str_Hint_Read(std::size_t row, std::size_t column) const;
  std::string Str_Hint_Write(std::size_t row, std::size_t column) const;

  // The grid of the active tab.
  PointGrid* ActiveGrid() const;

  // The EDE import window the import shows; set by the main window when it creates both.
  void SetImportWindow(TFImportEDEFile* window) { FImportEDEFile = window; }

  int App_BACnet_Type = kBacnetIp;  // the BACnet type read at the last opening
  BacnetAccessTable Tables;         // the cells of ACG_BACnet_Read and ACG_BACnet_Write

  QTabWidget* PageControl;
  QWidget* TS_Read;
  QWidget* TS_Write;
  PointGrid* ACG_BACnet_Read;
  PointGrid* ACG_BACnet_Write;
  QPushButton* Btn_OK;
  QPushButton* Btn_Cancel;
  QPushButton* Btn_DelRow;
  QPushButton* Btn_InsRow;
  QPushButton* Btn_Import_CSV;
  TFImportEDEFile* FImportEDEFile = nullptr;

 private:
  // The header captions of both grids; the address columns read "IP Address" or "Slave ID" by BACnet type.
  void ApplyHeaders();

  // The file could not be loaded at this opening: OK asks before replacing it.
  bool loadFailed_ = false;
};

}  // namespace kp
