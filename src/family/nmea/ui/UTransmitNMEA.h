#pragma once

#include "family/nmea/ui/UPgnFrames.h"

namespace kp {

// "Transmit NMEA 2000 Frames": the NMEA 2000 parameter groups the converter sends and when (NMEA_2000_Transmit.xml).
class TFTransmitNMEA : public TFPgnFrames {
  Q_OBJECT

 public:
  TFTransmitNMEA(AppState& app, Dialogs& dialogs, QWidget* parent = nullptr);
};

}  // namespace kp
