#include "family/ui/FamilyWindows.h"

#include "family/can/ui/UCAN_Receive_Frames.h"
#include "family/can/ui/UCAN_Receive_Info.h"
#include "family/can/ui/UCAN_Send_Frames.h"
#include "family/can/ui/UCAN_Send_Info.h"
#include "family/can/ui/UReceiveCAN.h"
#include "family/can/ui/UTransmitCAN.h"

namespace kp {

const std::vector<FamilyWindow>& FamilyWindows() {
  // Each family adds its windows here, in the order the menu shows them.
  static const std::vector<FamilyWindow> windows{
      {1000,
       [](AppState& app, Dialogs& dialogs, QWidget* parent) -> TFForm* {
         return new TFReceiveCAN(app, dialogs, parent);
       }},
      {1100,
       [](AppState& app, Dialogs& dialogs, QWidget* parent) -> TFForm* {
         return new TFTransmitCAN(app, dialogs, parent);
       }},
      {24,
       [](AppState& app, Dialogs& dialogs, QWidget* parent) -> TFForm* {
         return new TFCAN_Receive_Frames(app, dialogs, parent);
       }},
      {26,
       [](AppState& app, Dialogs& dialogs, QWidget* parent) -> TFForm* {
         return new TFCAN_Send_Frames(app, dialogs, parent);
       }},
      {25,
       [](AppState& app, Dialogs& dialogs, QWidget* parent) -> TFForm* {
         return new TFCAN_Receive_Info(app, dialogs, parent);
       }},
      {27,
       [](AppState& app, Dialogs& dialogs, QWidget* parent) -> TFForm* {
         return new TFCAN_Send_Info(app, dialogs, parent);
       }},
  };
  return windows;
}

}  // namespace kp
