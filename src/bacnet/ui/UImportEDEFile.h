#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "app/ui/TFForm.h"
#include "bacnet/Ede.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace kp {

class EdeObjectModel;

// The model columns of the object grid: the row-number column "N", the three marks the user sets, then the
// object's fields (read-only), the device instance last.
struct EdeGridColumn {
  enum : int { N, Import, Read, Write, Name, ObjectType, Instance, Description, Commandable, Device, Count };
};

// "Import BACnet EDE File": shows the objects of an EDE file and lets the user choose which to import, for
// reading, writing or both, and for which device address. The caller sets EDE_File and App_BACnet_Type (or
// calls Execute), shows the window modally and, after OK, reads List_EDE_Var (the import/read/write marks and
// the fields) and DeviceAddress(). The window is created once; the typed address stays between imports.
class TFImportEDEFile : public TFForm {
  Q_OBJECT

 public:
  TFImportEDEFile(AppState& app, Dialogs& dialogs, QWidget* parent = nullptr);
  ~TFImportEDEFile() override;

  // Reads EDE_File anew into List_EDE_Var and shows its objects; focus to the address field. When the file
  // gives no objects, an information box says why (EdeStatusMessage) and the grid shows one empty row.
  void FormShow() override;
  void Set_Lang() override;
  // Checks the device address for App_BACnet_Type (716 / 717); closes with OK when it passes.
  void Btn_OKClick();
  void Btn_CancelClick();
  // Sets (clears) the import mark of every listed object; read and write marks stay.
  void Btn_SelectAllClick();
  void Btn_UnselectAllClick();
  // Marks for the import exactly the objects of device instance `device` (the others are unmarked); read and
  // write marks stay. The device list CB_Device comes through here.
  void SelectDevice(std::int32_t device);
  // A choice in CB_Device: item 0 is the prompt, the others the devices of the file in file order.
  void CB_DeviceChange(int index);
  // The device instances of the listed objects, each once, in file order.
  const std::vector<std::int32_t>& Devices() const { return devices_; }
  // A click on a mark of data row `row` (0-based) in column Import, Read or Write, `checked` being the
  // box's new state. Setting Write on an object that is not commandable is refused with "Error line " +
  // row number + "!! The Variable is only in read" and the box shows "N" again. Returns whether the mark
  // was taken. The grid's check boxes come through here.
  bool ACG_EDE_VarCheckClick(std::size_t row, int column, bool checked);

  // Sets EDE_File and App_BACnet_Type and shows the window modally through Dialogs; the window's result
  // (QDialog::Accepted for OK).
  int Execute(const std::filesystem::path& file, std::int32_t bacnetType);
  // The device address exactly as typed (blanks included).
  std::string DeviceAddress() const;
  // Why the last reading gave no objects (EdeStatus::Objects when it gave some).
  EdeStatus ReadStatus() const { return readStatus_; }

  std::filesystem::path EDE_File;         // the file to read, set by the caller
  std::int32_t App_BACnet_Type = 0;       // 0 BACnet/IP, 1 BACnet MS/TP, set by the caller
  std::vector<TBACnet_Var> List_EDE_Var;  // the kept objects in file order, with their marks

  QLabel* L_ID_IP;
  QLineEdit* E_ID_IP;
  QLabel* L_Reading;  // which reading found the objects ("read as comma-separated, column titles on line 6")
  QComboBox* CB_Device;
  QTableView* ACG_EDE_Var;
  QPushButton* Btn_OK;
  QPushButton* Btn_Cancel;
  QPushButton* Btn_SelectAll;
  QPushButton* Btn_UnselectAll;

 private:
  EdeObjectModel* model_;
  EdeStatus readStatus_ = EdeStatus::Objects;
  EdeReading reading_;
  std::vector<std::int32_t> devices_;

  void FillDevices();
};

}  // namespace kp
