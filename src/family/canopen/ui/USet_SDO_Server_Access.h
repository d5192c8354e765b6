#pragma once

#include "family/canopen/ui/UCanopenAccess.h"

namespace kp {

// "Set SDO Server Access": the objects of the converter's own dictionary that a CANopen master reads (SDO in Read) or
// writes (SDO in Write), in CANopen_SDO_Server.xml.
class TFSet_SDO_Server_Access : public TFCanopenAccess {
  Q_OBJECT

 public:
  TFSet_SDO_Server_Access(AppState& app, Dialogs& dialogs, QWidget* parent = nullptr);
};

}  // namespace kp
