#pragma once

#include "family/nmea/ui/UPgnFrames.h"

namespace kp {

// "Receive J1939 Frames": the J1939 parameter groups the converter receives and the bytes it keeps (J1939_Receive.xml).
class TFReceiveJ1939 : public TFPgnFrames {
  Q_OBJECT

 public:
  TFReceiveJ1939(AppState& app, Dialogs& dialogs, QWidget* parent = nullptr);
};

}  // namespace kp
