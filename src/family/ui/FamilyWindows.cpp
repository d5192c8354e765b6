#include "family/ui/FamilyWindows.h"

#include "family/canopen/ui/USet_PDO_Access.h"
#include "family/canopen/ui/USet_SDO_Client_Access.h"
#include "family/canopen/ui/USet_SDO_Server_Access.h"
#include "family/devicenet/ui/UDeviceNet_Master_Define_Offset.h"
#include "family/devicenet/ui/UDeviceNet_Master_Network.h"
#include "family/j1939/ui/UReceiveJ1939.h"
#include "family/j1939/ui/UTransmitJ1939.h"
#include "family/nmea/ui/UReceiveNMEA.h"
#include "family/nmea/ui/UTransmitNMEA.h"

namespace kp {

const std::vector<FamilyWindow>& FamilyWindows() {
  // Each family adds its windows here, in the order the menu shows them.
  static const std::vector<FamilyWindow> windows{
      {1700,
       [](AppState& app, Dialogs& dialogs, QWidget* parent) -> TFForm* {
         return new TFReceiveNMEA(app, dialogs, parent);
       }},
      {1800,
       [](AppState& app, Dialogs& dialogs, QWidget* parent) -> TFForm* {
         return new TFTransmitNMEA(app, dialogs, parent);
       }},
      {1900,
       [](AppState& app, Dialogs& dialogs, QWidget* parent) -> TFForm* {
         return new TFReceiveJ1939(app, dialogs, parent);
       }},
      {2000,
       [](AppState& app, Dialogs& dialogs, QWidget* parent) -> TFForm* {
         return new TFTransmitJ1939(app, dialogs, parent);
       }},
      {1200,
       [](AppState& app, Dialogs& dialogs, QWidget* parent) -> TFForm* {
         return new TFSet_SDO_Server_Access(app, dialogs, parent);
       }},
      {1300,
       [](AppState& app, Dialogs& dialogs, QWidget* parent) -> TFForm* {
         return new TFSet_SDO_Client_Access(app, dialogs, parent);
       }},
      {1400,
       [](AppState& app, Dialogs& dialogs, QWidget* parent) -> TFForm* {
         return new TFSet_PDO_Access(app, dialogs, parent);
       }},
      {1500,
       [](AppState& app, Dialogs& dialogs, QWidget* parent) -> TFForm* {
         return new TFDeviceNet_Master_Network(app, dialogs, parent);
       }},
      {1600,
       [](AppState& app, Dialogs& dialogs, QWidget* parent) -> TFForm* {
         return new TFDeviceNet_Master_Define_Offset(app, dialogs, parent);
       }},
  };
  return windows;
}

}  // namespace kp
