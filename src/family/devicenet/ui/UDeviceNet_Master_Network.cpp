/*
 * Supplies the DeviceNet network editor to its TableEditor base. The constructor builds the single
 * grid over Table, and the base uses TableFile and ValidateTables to load, check and save it.
 */
#include "family/devicenet/ui/UDeviceNet_Master_Network.h"

#include "family/devicenet/DeviceNet.h"

namespace kp {

// "DeviceNet Master Network" (1500) .. "Insert Row" (1505); the delete question 1511.
TFDeviceNet_Master_Network::TFDeviceNet_Master_Network(AppState& app, Dialogs& dialogs, QWidget* parent)
    : TableEditor(app, dialogs, parent, TableEditorTexts::Run(1500, 1511)), Table(DeviceNetNetworkSchema()) {
  setObjectName(QStringLiteral("TFDeviceNet_Master_Network"));
  resize(635, 400);
  // BuildTables returns one grid per entry given, so with a single entry front() is the grid bound
  // to Table.
  ACG_DN_Network = BuildTables(DeviceNetNetworkBinding(), {&Table}, {{.table = &Table, .gridName = "ACG_DN_Network"}},
                               CopyPaste::Hidden)
                       .front();
}

std::filesystem::path TFDeviceNet_Master_Network::TableFile() const {
  return app_.workspace.projectDir / kDeviceNetNetworkFile;
}

std::optional<TableFailure> TFDeviceNet_Master_Network::ValidateTables() const {
  return ValidateDeviceNetNetwork(Table);
}

}  // namespace kp
