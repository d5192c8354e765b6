#pragma once

#include "app/ui/TFForm.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace kp {

// Creates a new, empty configuration folder (with its bin sub-folder) and makes it the open one.
class TFNew_Project : public TFForm {
  Q_OBJECT

 public:
  TFNew_Project(AppState& app, Dialogs& dialogs, QWidget* parent = nullptr);

  void FormShow() override;
  void Set_Lang() override;
  void Btn_OKClick();

  QLineEdit* E_New_Proj;
  QLabel* Label1;
  QPushButton* Btn_OK;
  QPushButton* Btn_Cancel;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace kp
