#pragma once

#include "family/can/ui/CanInfoForm.h"

namespace kp {

// "Send CAN Frames Info": the frame info of CAN_Send_Frames.xml, kept in CAN_Send_Info.xml.
class TFCAN_Send_Info : public CanInfoForm {
  Q_OBJECT

 public:
  TFCAN_Send_Info(AppState& app, Dialogs& dialogs, QWidget* parent = nullptr);
};

}  // namespace kp
