#include "family/canopen/ui/USet_SDO_Server_Access.h"

namespace kp {

// "Set SDO Server Access" (1200) .. "Insert Row", the tab captions after them; the delete question 1226.
TFSet_SDO_Server_Access::TFSet_SDO_Server_Access(AppState& app, Dialogs& dialogs, QWidget* parent)
    : TFCanopenAccess(app, dialogs, parent, CanopenAccess::SdoServer, 1200, 1226, "TFSet_SDO_Server_Access",
                      {.firstGrid = "ACG_SDO_Read",
                       .firstTab = "TS_SDO_Read",
                       .secondGrid = "ACG_SDO_Write",
                       .secondTab = "TS_SDO_Write"}) {}

}  // namespace kp
