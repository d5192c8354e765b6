/*
 * Lists the windows and actions of all families in menu order. Each entry carries a caption text
 * index and either a factory for a TFForm, a function to run, or an added caption. FamilyWindows
 * builds the list on its first call and returns the same list afterwards. FamilyCaption turns an
 * entry into its menu text, preferring the added caption when the entry has one.
 */
#include "family/ui/FamilyWindows.h"

#include "family/can/ui/UCAN_Receive_Frames.h"
#include "family/can/ui/UCAN_Receive_Info.h"
#include "family/can/ui/UCAN_Send_Frames.h"
#include "family/can/ui/UCAN_Send_Info.h"
#include "family/can/ui/UReceiveCAN.h"
#include "family/can/ui/UTransmitCAN.h"
#include "family/canopen/ui/USet_PDO_Access.h"
#include "family/canopen/ui/USet_SDO_Client_Access.h"
#include "family/canopen/ui/USet_SDO_Server_Access.h"
#include "family/devicenet/ui/UDeviceNet_Master_Define_Offset.h"
#include "family/devicenet/ui/UDeviceNet_Master_Network.h"
#include "family/dmx/ui/UDMXDefVal.h"
#include "family/generators/ui/GeneratorActions.h"
#include "family/j1939/ui/UReceiveJ1939.h"
#include "family/j1939/ui/UTransmitJ1939.h"
#include "family/modbus/ui/UModbus_Master_Set_Access.h"
#include "family/modbus/ui/UModbus_TCP_Master_Set_Access.h"
#include "family/nmea/ui/UReceiveNMEA.h"
#include "family/nmea/ui/UTransmitNMEA.h"
#include "family/profinet/ui/UProfinetFileName.h"
#include "family/snmp/ui/USNMP_Trap_Access.h"
#include "memmap/ui/UMemoryMap.h"

namespace kp {
namespace {

// The entry of window type W, offered under the caption with text index `caption`.
template <typename W>
FamilyWindow Entry(std::int32_t caption) {
  // The lambda captures nothing, and each call creates a new W. W must be constructible from
  // (AppState&, Dialogs&, QWidget*).
  return {caption,
          [](AppState& app, Dialogs& dialogs, QWidget* parent) -> TFForm* { return new W(app, dialogs, parent); }};
}

// The entry of an action without a window, offered under the caption with text index `caption`.
FamilyWindow Action(std::int32_t caption, void (*run)(AppState&, Dialogs&, QWidget*)) {
  // An action entry has no factory, only the function to run.
  return {.caption = caption, .create = {}, .run = run};
}

}  // namespace

const std::vector<FamilyWindow>& FamilyWindows() {
  // Each family adds its windows here, in the order the menu shows them.
  static const std::vector<FamilyWindow> windows{
      Entry<TFModbus_Master_Set_Access>(800),
      Entry<TFModbus_TCP_Master_Set_Access>(900),
      Entry<TFReceiveCAN>(1000),
      Entry<TFTransmitCAN>(1100),
      Entry<TFCAN_Receive_Frames>(24),
      Entry<TFCAN_Receive_Info>(25),
      Entry<TFCAN_Send_Frames>(26),
      Entry<TFCAN_Send_Info>(27),
      Entry<TFSet_SDO_Server_Access>(1200),
      Entry<TFSet_SDO_Client_Access>(1300),
      Entry<TFSet_PDO_Access>(1400),
      Entry<TFDeviceNet_Master_Network>(1500),
      Entry<TFDeviceNet_Master_Define_Offset>(1600),
      Entry<TFReceiveNMEA>(1700),
      Entry<TFTransmitNMEA>(1800),
      Entry<TFReceiveJ1939>(1900),
      Entry<TFTransmitJ1939>(2000),
      Entry<TFSNMP_Trap_Access>(2500),
      Entry<TFDMXDefVal>(2600),
      Entry<TFProfinetFileName>(33),
      Action(41, CreateEdsFile),
      Action(34, CreateGsdFile),
      Action(43, CreateMibFile),
      // The exchange-memory map of the BACnet and KNX tables.
      {.caption = 0,
       .create = [](AppState& app, Dialogs& dialogs, QWidget* parent) -> TFForm* {
         // Its caption index is 0; the menu text comes from addedCaption, which FamilyCaption
         // checks first.
         return new TFMemoryMap(app, dialogs, parent);
       },
       .addedCaption = Added::MemoryMapOpen},
  };
  return windows;
}

std::string FamilyCaption(const AppState& app, const FamilyWindow& entry) {
  // An added caption overrides the index. Otherwise the app's text table supplies the caption,
  // e.g. 2500 for the SNMP editor.
  if (entry.addedCaption) return std::string(AddedText(*entry.addedCaption));
  return app.Text(entry.caption);
}

}  // namespace kp
