#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "app/ui/TFForm.h"
#include "family/devicenet/DeviceNet.h"

class QLabel;
class QPushButton;
class QTabWidget;

namespace kp {

class PointGrid;

// "DeviceNet Master Define Offset": where each input and output byte of each DeviceNet slave lies in the
// exchange memory. Each opening reads the slaves from the network file (never written here) and their
// offsets from DeviceNet_Master_Define_Offset.xml, and shows the first slave's bytes; selecting another slave
// keeps the edits of the one left. OK refuses two output bytes on one offset and saves the offsets of every
// slave; Cancel drops the edits.
class TFDeviceNet_Master_Define_Offset : public TFForm {
  Q_OBJECT

 public:
  TFDeviceNet_Master_Define_Offset(AppState& app, Dialogs& dialogs, QWidget* parent = nullptr);
  ~TFDeviceNet_Master_Define_Offset() override;

  void FormShow() override;
  void Set_Lang() override;
  void Btn_OKClick();
  void Btn_CancelClick();
  // Shows the bytes of slave `slave` (0-based) after copying the byte grids into the slave shown so far.
  void ACG_DN_SlavesSelectCell(std::size_t slave);
  // The output clash check of OK (the byte grids copied into their slave first).
  bool Controllo_dati();

  std::vector<TSlave_DN> List_Slaves_DN;
  std::optional<std::size_t> Selected;  // the slave whose bytes the grids show

  QLabel* L_Select;
  QLabel* L_Hint_Offset;
  QLabel* L_Hint_None;
  QTabWidget* PageControl;
  PointGrid* ACG_DN_Slaves = nullptr;
  PointGrid* ACG_ByteIN = nullptr;
  PointGrid* ACG_ByteOUT = nullptr;
  QPushButton* Btn_OK;
  QPushButton* Btn_Cancel;

 private:
  struct Grid;  // a grid with the table and schema it shows, sized to its rows

  std::filesystem::path OffsetsFile() const;
  void CopyBytesBack();
  void ShowBytes();

  QWidget* slavesHolder_;
  std::unique_ptr<Grid> slaves_, in_, out_;
  bool replaceNeedsAsking_ = false;  // a file could not be read at opening: OK asks before replacing the offsets
};

}  // namespace kp
