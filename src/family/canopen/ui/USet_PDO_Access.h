#pragma once

#include "family/canopen/ui/UCanopenAccess.h"

namespace kp {

// "Set PDO Access": the PDOs the converter receives and transmits, in CANopen_PDO_Access.xml.
class TFSet_PDO_Access : public TFCanopenAccess {
  Q_OBJECT

 public:
  TFSet_PDO_Access(AppState& app, Dialogs& dialogs, QWidget* parent = nullptr);
};

}  // namespace kp
