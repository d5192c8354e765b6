#pragma once

#include "app/ui/TFForm.h"

class QLabel;
class QPushButton;

namespace kp {

// Stand-in for the update window until the real one exists: it receives the bank type of the compile and
// shows it, with a button to close. Its object name is that of the update window.
class TFBootTCPStandIn : public TFForm {
  Q_OBJECT

 public:
  TFBootTCPStandIn(AppState& app, Dialogs& dialogs, QWidget* parent = nullptr);

  void FormShow() override;
  void Set_Lang() override;

  int Bank_Type_Update = 0;  // handed over by the main window before the window is shown

  QLabel* L_Bank_Type;
  QPushButton* Btn_Cancel;
};

}  // namespace kp
