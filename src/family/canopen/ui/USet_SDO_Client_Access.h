#pragma once

#include "family/canopen/ui/UCanopenAccess.h"

namespace kp {

// "Set SDO Client Access": the objects of other CANopen devices that the converter reads (SDO Read) or writes (SDO
// Write), in CANopen_SDO_Client.xml.
class TFSet_SDO_Client_Access : public TFCanopenAccess {
  Q_OBJECT

 public:
  TFSet_SDO_Client_Access(AppState& app, Dialogs& dialogs, QWidget* parent = nullptr);
};

}  // namespace kp
