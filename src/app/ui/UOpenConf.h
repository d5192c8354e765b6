#pragma once

#include <string>
#include <vector>

#include "app/ui/TFForm.h"

class QLabel;
class QListWidget;
class QPushButton;

namespace kp {

// Lists the configurations in the PROJECTS folder and lets the user choose one (`Name_Conf`).
class TFOpenConf : public TFForm {
  Q_OBJECT

 public:
  TFOpenConf(AppState& app, Dialogs& dialogs, QWidget* parent = nullptr);

  void FormShow() override;
  void Set_Lang() override;
  void Load_Existing_Configuration();
  int Search_Open_Conf(const std::string& name) const;
  void ListBox1Click();

  std::vector<std::string> SL;  // configuration names found on disk, rebuilt at every showing
  std::string Name_Conf;        // the chosen name, read by the main window after OK

  QLabel* Label1;
  QListWidget* ListBox1;
  QPushButton* Btn_OK;
  QPushButton* Btn_Cancel;
};

}  // namespace kp
