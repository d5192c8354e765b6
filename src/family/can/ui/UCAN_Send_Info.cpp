/*
 * The send-direction info window: CanInfoForm fixed to CanDirection::Send, with its own object
 * name.
 */
#include "family/can/ui/UCAN_Send_Info.h"

namespace kp {

TFCAN_Send_Info::TFCAN_Send_Info(AppState& app, Dialogs& dialogs, QWidget* parent)
    : CanInfoForm(app, dialogs, parent, CanDirection::Send) {
  setObjectName(QStringLiteral("TFCAN_Send_Info"));
}

}  // namespace kp
