#include "family/canopen/ui/USet_PDO_Access.h"

namespace kp {

// "Set PDO Access" (1400) .. "Insert Row", the tab captions after them; the delete question 1435.
TFSet_PDO_Access::TFSet_PDO_Access(AppState& app, Dialogs& dialogs, QWidget* parent)
    : TFCanopenAccess(app, dialogs, parent, CanopenAccess::Pdo, 1400, 1435, "TFSet_PDO_Access",
                      {.firstGrid = "ACG_Receive_PDO",
                       .firstTab = "TS_Receive_PDO",
                       .secondGrid = "ACG_Transmit_PDO",
                       .secondTab = "TS_Transmit_PDO"}) {}

}  // namespace kp
