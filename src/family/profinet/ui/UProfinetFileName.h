#pragma once

#include <chrono>
#include <filesystem>
#include <string>

#include "app/ui/TFForm.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace kp {

// Composes the name of the converter's PROFINET description file (GSDML) from two fixed parts and the
// user's part, then lets the user pick its folder and asks before a file of that name would be replaced.
// The date part is fixed when the window is created (at program start), not when the name is confirmed.
// The description file itself is not written.
class TFProfinetFileName : public TFForm {
  Q_OBJECT

 public:
  // The date part from today's local date.
  TFProfinetFileName(AppState& app, Dialogs& dialogs, QWidget* parent = nullptr);
  TFProfinetFileName(AppState& app, Dialogs& dialogs, std::chrono::year_month_day created, QWidget* parent = nullptr);

  void Set_Lang() override;
  // Composes Name_File_XML, closes with OK and runs the folder choice.
  void Btn_OK_Click();
  // The save dialog in the open configuration's folder with the composed name, then the question when a
  // file of that name exists in the chosen folder. Nothing is written whatever the answers.
  void ChooseFolder();

  QLabel* L_Select_Name;
  QLabel* L_FixPart_1;
  QLabel* L_UsedPart;
  QLabel* L_FixPart_2;
  QLabel* L_XML_Fix1;
  QLineEdit* E_XML_User;
  QLabel* L_XML_Fix2;
  QPushButton* Btn_OK;
  QPushButton* Btn_Cancel;

  // The composed file name, set by OK.
  std::string Name_File_XML;
  // The chosen folder + Name_File_XML, set when the save dialog was confirmed; empty otherwise.
  std::filesystem::path Target_File_XML;
};

}  // namespace kp
