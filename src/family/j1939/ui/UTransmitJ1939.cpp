#include "family/j1939/ui/UTransmitJ1939.h"

#include "family/j1939/J1939Tables.h"

namespace kp {

// "Transmit J1939 Frames" (2000) .. "Insert Row"; the delete question 2024.
TFTransmitJ1939::TFTransmitJ1939(AppState& app, Dialogs& dialogs, QWidget* parent)
    : TFPgnFrames(app, dialogs, parent, TableEditorTexts::Run(2000, 2024), "TFTransmitJ1939", "ACG_Transmit",
                  J1939TransmitTable(),
                  [](const PointTable& cells) { return ValidatePgnTransmit(J1939TransmitTable(), cells); }) {}

}  // namespace kp
