#include "family/ui/FamilyWindows.h"

#include "family/dmx/ui/UDMXDefVal.h"
#include "family/modbus/ui/UModbus_Master_Set_Access.h"
#include "family/modbus/ui/UModbus_TCP_Master_Set_Access.h"
#include "family/snmp/ui/USNMP_Trap_Access.h"

namespace kp {

const std::vector<FamilyWindow>& FamilyWindows() {
  // Each family adds its windows here, in the order the menu shows them.
  static const std::vector<FamilyWindow> windows{
      {2600,
       [](AppState& app, Dialogs& dialogs, QWidget* parent) -> TFForm* {
         return new TFDMXDefVal(app, dialogs, parent);
       }},
      {800,
       [](AppState& app, Dialogs& dialogs, QWidget* parent) -> TFForm* {
         return new TFModbus_Master_Set_Access(app, dialogs, parent);
       }},
      {900,
       [](AppState& app, Dialogs& dialogs, QWidget* parent) -> TFForm* {
         return new TFModbus_TCP_Master_Set_Access(app, dialogs, parent);
       }},
      {2500,
       [](AppState& app, Dialogs& dialogs, QWidget* parent) -> TFForm* {
         return new TFSNMP_Trap_Access(app, dialogs, parent);
       }},
  };
  return windows;
}

}  // namespace kp
