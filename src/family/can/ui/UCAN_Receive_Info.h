#pragma once

#include "family/can/ui/CanInfoForm.h"

namespace kp {

// "Receive CAN Frames Info": the frame info of CAN_Receive_Frames.xml, kept in CAN_Receive_Info.xml.
class TFCAN_Receive_Info : public CanInfoForm {
  Q_OBJECT

 public:
  TFCAN_Receive_Info(AppState& app, Dialogs& dialogs, QWidget* parent = nullptr);
};

}  // namespace kp
