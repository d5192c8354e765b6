#pragma once

#include "family/nmea/ui/UPgnFrames.h"

namespace kp {

// "Receive NMEA 2000 Frames": the NMEA 2000 parameter groups the converter receives and the bytes it keeps
// (NMEA_2000_Receive.xml).
class TFReceiveNMEA : public TFPgnFrames {
  Q_OBJECT

 public:
  TFReceiveNMEA(AppState& app, Dialogs& dialogs, QWidget* parent = nullptr);
};

}  // namespace kp
