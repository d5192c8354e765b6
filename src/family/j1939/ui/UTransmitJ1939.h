#pragma once

#include "family/nmea/ui/UPgnFrames.h"

namespace kp {

// "Transmit J1939 Frames": the J1939 parameter groups the converter sends and when (J1939_Transmit.xml).
class TFTransmitJ1939 : public TFPgnFrames {
  Q_OBJECT

 public:
  TFTransmitJ1939(AppState& app, Dialogs& dialogs, QWidget* parent = nullptr);
};

}  // namespace kp
