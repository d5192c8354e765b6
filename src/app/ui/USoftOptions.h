#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/ui/TFForm.h"
#include "app/ui/VersionChecker.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QTabWidget;

namespace kp {

// The software options: the user-interface language chosen from the language files in LANGUAGE, the
// internet connection and the version check at start, a version check on demand, and the two table-editing
// conveniences. Only OK stores the choices; a confirmed language change takes effect in every window at once
// (and stays until the program ends even after Cancel), but is remembered only on OK.
class TFSoftOptions : public TFForm {
  Q_OBJECT

 public:
  // `changeLanguage` re-applies the texts of every window after the text table was reloaded (the main
  // window's Change_Language).
  TFSoftOptions(AppState& app, Dialogs& dialogs, std::function<void()> changeLanguage, QWidget* parent = nullptr);

  void FormShow() override;
  void Set_Lang() override;
  // Rebuilds SL_Languages from LANGUAGE and shows page 1.
  void Create_Lang_List();
  // Fills the language page `p` (from 1): labels, paging buttons and the six slots.
  void Update_Lang_Page(int p);
  // Handler of both paging buttons.
  void Btn_NextClick(QPushButton* sender);
  // A click on the picture or label of slot `slot` (1 to 6): asks, then switches every window's texts.
  void LangClick(int slot);
  void Update_CheckBox();
  void CB_En_ConClick();
  void Btn_Check_UpdateClick();
  void LL_Check_UpdateLinkClick(const QString& link);
  void Btn_OKClick();

  // The version check of "Check Available Update": starts it and returns at once; the continuation gets true
  // when a newer version is published. The main window points it at its own.
  std::function<void(VersionCheckDone)> checkVersion = [this](VersionCheckDone done) {
    Check_Version(this, std::move(done));
  };

  std::vector<std::string> SL_Languages;  // language file names with ".lng", sorted without regard to case
  int Show_Page = 1;
  std::string Language_In_Use;

  QTabWidget* PC_Options;
  QWidget* TS_Language;
  QWidget* TS_Con_Options;
  QWidget* TS_Soft_Settings;
  QLabel* L_Sel_Lang;
  std::array<QLabel*, 6> I_L{};  // I_L1 .. I_L6: the flags
  std::array<QLabel*, 6> L_L{};  // L_L1 .. L_L6: the language names
  QPushButton* Btn_Prev;
  QLabel* L_Page_Lang;
  QPushButton* Btn_Next;
  QCheckBox* CB_En_Con;
  QCheckBox* CB_Update;
  QPushButton* Btn_Check_Update;
  QLabel* LL_Check_Update;
  QCheckBox* CB_Soft_Set_Jump_Table;
  QCheckBox* CB_DoubleClick_Auto_Size;
  QPushButton* Btn_OK;
  QPushButton* Btn_Cancel;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  int Pages() const;
  // The selected-language and page labels for page `p`.
  void ShowPageLabels(int p);
  void ShowCheckResult();

  std::function<void()> changeLanguage_;
  // Shows the answer of the check on demand.
  void CheckAnswered(bool newer);

  std::optional<bool> lastCheck_;  // result of the last check on demand while the window is open
  bool checkRunning_ = false;      // a check on demand waits for its reply
  unsigned shown_ = 0;             // counts FormShow, so that a reply to an earlier showing is ignored
};

}  // namespace kp
