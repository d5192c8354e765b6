#include "family/j1939/ui/UReceiveJ1939.h"

#include "family/j1939/J1939Tables.h"

namespace kp {

// "Receive J1939 Frames" (1900) .. "Insert Row"; the delete question 1922.
TFReceiveJ1939::TFReceiveJ1939(AppState& app, Dialogs& dialogs, QWidget* parent)
    : TFPgnFrames(app, dialogs, parent, TableEditorTexts::Run(1900, 1922), "TFReceiveJ1939", "ACG_Receive",
                  J1939ReceiveTable(),
                  [](const PointTable& cells) { return ValidatePgnReceive(J1939ReceiveTable(), cells); }) {}

}  // namespace kp
