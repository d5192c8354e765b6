/*
 * The receive-direction info window: CanInfoForm fixed to CanDirection::Receive, with its own
 * object name.
 */
#include "family/can/ui/UCAN_Receive_Info.h"

namespace kp {

TFCAN_Receive_Info::TFCAN_Receive_Info(AppState& app, Dialogs& dialogs, QWidget* parent)
    : CanInfoForm(app, dialogs, parent, CanDirection::Receive) {
  setObjectName(QStringLiteral("TFCAN_Receive_Info"));
}

}  // namespace kp
