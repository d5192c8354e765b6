#include "family/canopen/ui/USet_SDO_Client_Access.h"

namespace kp {

// "Set SDO Client Access" (1300) .. "Insert Row", the tab captions after them; the delete question 1331.
TFSet_SDO_Client_Access::TFSet_SDO_Client_Access(AppState& app, Dialogs& dialogs, QWidget* parent)
    : TFCanopenAccess(app, dialogs, parent, CanopenAccess::SdoClient, 1300, 1331, "TFSet_SDO_Client_Access",
                      {.firstGrid = "ACG_SDO_Read",
                       .firstTab = "TS_SDO_Read",
                       .secondGrid = "ACG_SDO_Write",
                       .secondTab = "TS_SDO_Write"}) {}

}  // namespace kp
