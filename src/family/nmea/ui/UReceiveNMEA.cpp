#include "family/nmea/ui/UReceiveNMEA.h"

#include "family/nmea/Nmea2000Tables.h"

namespace kp {

// "Receive NMEA 2000 Frames" (1700) .. "Insert Row"; the delete question 1723.
TFReceiveNMEA::TFReceiveNMEA(AppState& app, Dialogs& dialogs, QWidget* parent)
    : TFPgnFrames(app, dialogs, parent, TableEditorTexts::Run(1700, 1723), "TFReceiveNMEA", "ACG_Receive",
                  Nmea2000ReceiveTable(),
                  [](const PointTable& cells) { return ValidatePgnReceive(Nmea2000ReceiveTable(), cells); }) {}

}  // namespace kp
