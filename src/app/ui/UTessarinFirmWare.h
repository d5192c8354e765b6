#pragma once

#include <QWidget>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include "app/AppState.h"
#include "app/ui/Dialogs.h"
#include "app/ui/VersionChecker.h"
#include "update_device/ProgramRunner.h"

class QFrame;
class QLabel;
class QListWidget;
class QPushButton;
class QTimer;

namespace kp {

class TFForm;
class TFAbout;
class TFNew_Project;
class TFOpenConf;
class TFSoftOptions;
class TFBootTCP;
struct CompilerState;
class TFParGen;
class TFKNXAccess;
class TFBACnetAccess;
class TFImportEDEFile;

// The main window: the numbered steps of the product, the open configuration, the header buttons.
// It is created first, prepares the workspace and the text table, creates every other window, opens
// them modally and saves the settings when it closes.
class TFTessarinFirmWare : public QWidget {
  Q_OBJECT

 public:
  // Start-up for a program in `programDir` that keeps its data there (FormCreate), then the creation of
  // every window.
  TFTessarinFirmWare(AppState& app, Dialogs& dialogs, const std::filesystem::path& programDir,
                     QWidget* parent = nullptr);
  // The same with the folders of `workspace` (an installed program keeps its data in a per-user folder).
  TFTessarinFirmWare(AppState& app, Dialogs& dialogs, const Workspace& workspace, QWidget* parent = nullptr);
  ~TFTessarinFirmWare() override;

  void Set_Lang();
  // Opens the configuration `name` of PROJECTS, as named on the command line.
  void OpenConfigurationAtStart(const std::string& name);
  // The single click handler of every button of the window.
  void Btn_Click(QPushButton* button);
  void Create_New_Project();
  void Open_Project();
  void Update_Device();
  // Starts the program `NomeSW` with the argument string `Parameter` (none when empty; `tipo` true would
  // start it hidden, which this platform does not distinguish) and waits for it to end, at most 150 s,
  // repainting meanwhile but taking no input. Shows nothing when the program cannot be started.
  ProgramRun Start_Program(const std::filesystem::path& NomeSW, const std::string& Parameter, bool tipo);
  void Set_Files();
  // Writes Tessarin.xml; an error text when that failed.
  std::optional<std::string> Save_Setting();
  // Re-applies the texts of every window after a language change, the main window first.
  void Change_Language();
  void Timer_UpdateTimer();
  void LL_UpdateLinkClick(const QString& link);
  void L_QuorvaneClick();
  // Arms the version-check timer when both internet options are on, stops it otherwise.
  void UpdateTimerState();

  // The version check run by the timer (and by the options window): starts it and returns at once; the
  // continuation gets true when a newer version is published. Tests replace it.
  std::function<void(VersionCheckDone)> checkVersion;
  // Starts a program and waits for it (program, argument, longest wait); tests replace it.
  std::function<ProgramRun(const std::filesystem::path&, const std::string&, std::chrono::milliseconds)> runProgram;

  // Offers the editors and generators of the sibling products (FamilyWindows()): creates their windows and
  // lists them in the panel LB_Family beside the steps, under the gate of steps 2 to 5. Without this call
  // the window is the product's own, unchanged. Called once, before the window is shown.
  void EnableFamily();
  // Opens the sibling window at `index` of FamilyWindows(), or runs its action (the panel's click handler).
  void Family_Click(std::size_t index);

  // Every window created after the main one, in creation order (for Change_Language).
  const std::vector<TFForm*>& Windows() const { return windows_; }

  int Bank_Type = -1;

  QLabel* L_SW_Code;
  QLabel* L_SW_Desc;
  QLabel* LL_Update;
  QPushButton* Btn_Info;
  QPushButton* Btn_Opz;
  QPushButton* Btn_Close;
  QLabel* L_Begin;
  QFrame* Shape2;
  QLabel* L_Name_Conf;
  QLabel* L_Name_Conf_L2;
  std::vector<QLabel*> L_Step;  // L_Step_1 .. L_Step_5
  QPushButton* Btn_New;
  QPushButton* Btn_Open;
  QPushButton* Btn_Prm_Gen;
  QPushButton* Btn_KNX_Access;
  QPushButton* Btn_Set_BACnet_Access;
  QPushButton* Btn_CreateBin;
  QLabel* L_Quorvane;
  QFrame* Shape1;
  QTimer* Timer_Update;

  TFNew_Project* FNew_Project = nullptr;
  TFOpenConf* FOpenConf = nullptr;
  TFAbout* FAbout = nullptr;
  TFSoftOptions* FSoftOptions = nullptr;
  TFBootTCP* FBootTCP = nullptr;
  TFParGen* FParGen = nullptr;
  TFBACnetAccess* FBACnetAccess = nullptr;
  TFImportEDEFile* FImportEDEFile = nullptr;
  TFKNXAccess* FKNXAccess = nullptr;
  // The sibling windows in the order of FamilyWindows() (null for an action without a window), and their
  // panel; empty and null unless enabled.
  std::vector<TFForm*> FFamily;
  QListWidget* LB_Family = nullptr;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void FormCreate(const Workspace& workspace);
  void CreateWindows();
  void LayOut();
  void ShowConfigurationLabels();
  void SetFamilyTexts();
  QPushButton* MakeStepButton(const char* name, int left, int top);
  QPushButton* MakeHeaderButton(const char* name, int left, int icon);
  template <typename Window>
  Window* Register(Window* window);

  AppState& app_;
  Dialogs& dialogs_;
  std::vector<TFForm*> windows_;
  std::unique_ptr<CompilerState> compiler_;  // the image compiler's working state, for the whole run
  bool versionCheckRunning_ = false;         // a check of the timer waits for its reply
};

}  // namespace kp
