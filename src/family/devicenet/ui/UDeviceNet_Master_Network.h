#pragma once

#include "table/ui/TableEditor.h"

namespace kp {

class PointGrid;

// "DeviceNet Master Network": the DeviceNet slaves with their input and output sizes
// (DeviceNet_Master_Network.xml), 64 rows. OK validates the rows up to the first without an ID and saves;
// Cancel drops the edits.
class TFDeviceNet_Master_Network : public TableEditor {
  Q_OBJECT

 public:
  TFDeviceNet_Master_Network(AppState& app, Dialogs& dialogs, QWidget* parent = nullptr);

  PointTable Table;  // the cells of ACG_DN_Network
  PointGrid* ACG_DN_Network;

 protected:
  std::filesystem::path TableFile() const override;
  std::optional<TableFailure> ValidateTables() const override;
};

}  // namespace kp
