#include "family/nmea/ui/UTransmitNMEA.h"

#include "family/nmea/Nmea2000Tables.h"

namespace kp {

// "Transmit NMEA 2000 Frames" (1800) .. "Insert Row"; the delete question 1825.
TFTransmitNMEA::TFTransmitNMEA(AppState& app, Dialogs& dialogs, QWidget* parent)
    : TFPgnFrames(app, dialogs, parent, TableEditorTexts::Run(1800, 1825), "TFTransmitNMEA", "ACG_Transmit",
                  Nmea2000TransmitTable(),
                  [](const PointTable& cells) { return ValidatePgnTransmit(Nmea2000TransmitTable(), cells); }) {}

}  // namespace kp
