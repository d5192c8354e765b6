#include "app/ui/UTessarinFirmWare.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFrame>
#include <QGuiApplication>
#include <QIcon>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QStyle>
#include <QTimer>

#include "app/Configurations.h"
#include "app/Identity.h"
#include "app/ui/InputBlocker.h"
#include "app/ui/Style.h"
#include "app/ui/UAbout.h"
#include "app/ui/UNew_Project.h"
#include "app/ui/UOpenConf.h"
#include "app/ui/USoftOptions.h"
#include "bacnet/ui/UBACnetAccess.h"
#include "bacnet/ui/UImportEDEFile.h"
#include "compiler/Compiler.h"
#include "family/ui/FamilyWindows.h"
#include "knx/ui/UKNXAccess.h"
#include "lang/AddedTexts.h"
#include "memmap/ui/UMemoryMap.h"
#include "params/ui/UParGen.h"
#include "update_device/ui/UBootTCP.h"

namespace kp {
namespace {

constexpr int kFirstCheckMs = 60000;
constexpr int kCheckIntervalMs = 7200000;

// The icon of a header button: the style's standard one. Without an icon theme of the desktop's own (none, or
// hicolor, which holds programs' icons and not these) no theme has it and the style draws its built-in icon;
// that one is then taken at once, without first reading the theme's index of folders (several milliseconds of
// every start). On a desktop with an icon theme the buttons show the theme's icons as before.
QIcon HeaderIcon(const QStyle& style, QStyle::StandardPixmap icon) {
  const QString theme = QIcon::themeName();
  if (!theme.isEmpty() && theme != QLatin1String("hicolor")) return style.standardIcon(icon);
  const bool desktopAware = QGuiApplication::desktopSettingsAware();
  QGuiApplication::setDesktopSettingsAware(false);  // the style looks up no theme icon then
  QIcon builtIn = style.standardIcon(icon);
  QGuiApplication::setDesktopSettingsAware(desktopAware);
  return builtIn;
}

}  // namespace

TFTessarinFirmWare::TFTessarinFirmWare(AppState& app, Dialogs& dialogs, const std::filesystem::path& programDir,
                                       QWidget* parent)
    : TFTessarinFirmWare(app, dialogs, Workspace::ForProgramDir(programDir), parent) {}

TFTessarinFirmWare::TFTessarinFirmWare(AppState& app, Dialogs& dialogs, const Workspace& workspace, QWidget* parent)
    : QWidget(parent), app_(app), dialogs_(dialogs), compiler_(std::make_unique<CompilerState>()) {
  setObjectName(QStringLiteral("TFTessarinFirmWare"));
  // The real version check asks the maker's web server; tests replace it.
  checkVersion = [this](VersionCheckDone done) { Check_Version(this, std::move(done)); };
  runProgram = [](const std::filesystem::path& program, const std::string& argument,
                  std::chrono::milliseconds maxWait) {
    // The windows keep repainting while the updater runs; Start_Program's input blocker drops what the user
    // clicks or types meanwhile.
    return RunProgramAndWait(program, argument, maxWait, [] { QCoreApplication::processEvents(); });
  };
  FormCreate(workspace);
  CreateWindows();
}

TFTessarinFirmWare::~TFTessarinFirmWare() { UseLanguageForAddedTexts(nullptr); }

template <typename Window>
Window* TFTessarinFirmWare::Register(Window* window) {
  windows_.push_back(window);
  return window;
}

void TFTessarinFirmWare::CreateWindows() {
  FNew_Project = Register(new TFNew_Project(app_, dialogs_, this));
  FOpenConf = Register(new TFOpenConf(app_, dialogs_, this));
  FAbout = new TFAbout(dialogs_, this);
  FSoftOptions = Register(new TFSoftOptions(
      app_, dialogs_, [this] { Change_Language(); }, this));
  FSoftOptions->checkVersion = [this](VersionCheckDone done) { checkVersion(std::move(done)); };
  FParGen = Register(new TFParGen(app_, dialogs_, this));
  FBootTCP = Register(new TFBootTCP(app_, dialogs_, this));
  FBootTCP->startProgram = [this](const std::filesystem::path& program, const std::string& argument) {
    return Start_Program(program, argument, false);
  };
  FBACnetAccess = Register(new TFBACnetAccess(app_, dialogs_, this));
  FImportEDEFile = Register(new TFImportEDEFile(app_, dialogs_, this));
  FBACnetAccess->SetImportWindow(FImportEDEFile);
  FKNXAccess = Register(new TFKNXAccess(app_, dialogs_, this));
}

void TFTessarinFirmWare::EnableFamily() {
  if (LB_Family != nullptr) return;
  // An action without a window keeps its place in the list with no window.
  for (const FamilyWindow& entry : FamilyWindows()) {
    FFamily.push_back(entry.create ? Register(entry.create(app_, dialogs_, this)) : nullptr);
  }
  // A finding clicked in the exchange-memory map opens the row's table window with that row selected.
  for (TFForm* form : FFamily) {
    auto* map = dynamic_cast<TFMemoryMap*>(form);
    if (map == nullptr) continue;
    map->showRow = [this, map](MapRowId row) {
      if (row.table == MapTable::Knx) {
        FKNXAccess->ShowRowAtOpening(row);
        dialogs_.ExecModal(*FKNXAccess);
      } else {
        FBACnetAccess->ShowRowAtOpening(row);
        dialogs_.ExecModal(*FBACnetAccess);
      }
      map->FormShow();  // the table window may have saved its file
    };
  }

  // A list beside the steps, from the top of step 1 to above the maker's label, right-aligned with it; the
  // product's own controls keep their places.
  LB_Family = new QListWidget(this);
  LB_Family->setObjectName(QStringLiteral("LB_Family"));
  LB_Family->setGeometry(444, 112, 234, 184);
  LB_Family->setSelectionMode(QAbstractItemView::SingleSelection);
  for (std::size_t i = 0; i < FFamily.size(); ++i) LB_Family->addItem(QString());
  // One click opens a window, as the step buttons do; Enter opens the current one.
  connect(LB_Family, &QListWidget::itemClicked, this,
          [this](QListWidgetItem* item) { Family_Click(static_cast<std::size_t>(LB_Family->row(item))); });
  for (const auto key : {Qt::Key_Return, Qt::Key_Enter}) {
    auto* shortcut = new QShortcut(QKeySequence(key), LB_Family, nullptr, nullptr, Qt::WidgetShortcut);
    connect(shortcut, &QShortcut::activated, this, [this] {
      if (LB_Family->currentRow() >= 0) Family_Click(static_cast<std::size_t>(LB_Family->currentRow()));
    });
  }
  SetFamilyTexts();
  LB_Family->show();
}

void TFTessarinFirmWare::SetFamilyTexts() {
  if (LB_Family == nullptr) return;
  const std::vector<FamilyWindow>& entries = FamilyWindows();
  for (std::size_t i = 0; i < FFamily.size(); ++i) {
    QListWidgetItem* item = LB_Family->item(static_cast<int>(i));
    item->setText(Q(FamilyCaption(app_, entries[i])));
    // Several siblings share a button caption ("Receive Frames"); the window's own caption tells them apart.
    item->setToolTip(FFamily[i] != nullptr ? FFamily[i]->windowTitle() : QString());
  }
}

void TFTessarinFirmWare::Family_Click(std::size_t index) {
  if (index >= FFamily.size()) return;
  if (!app_.workspace.IsOpen()) {
    dialogs_.Error(this, Q(app_.Text(18)));
    return;
  }
  if (FFamily[index] == nullptr) {
    FamilyWindows()[index].run(app_, dialogs_, this);
    return;
  }
  dialogs_.ExecModal(*FFamily[index]);
}

void TFTessarinFirmWare::FormCreate(const Workspace& workspace) {
  app_.texts = TextTable{};
  LayOut();

  app_.workspace = workspace;
  app_.workspace.CreateFolders();

  app_.settings = ReadSettings(app_.workspace.SettingsPath());

  Timer_Update = new QTimer(this);
  Timer_Update->setInterval(kFirstCheckMs);
  connect(Timer_Update, &QTimer::timeout, this, &TFTessarinFirmWare::Timer_UpdateTimer);
  UpdateTimerState();

  setWindowTitle(QString::fromLatin1(ProductTitle));
  L_SW_Code->setText(QString::fromLatin1(ProductCode));
  L_SW_Code->adjustSize();
  L_SW_Desc->setText(QString::fromLatin1(ProductDescription));

  app_.texts.LoadLanguage(app_.workspace.LanguageDirs(), app_.settings.languageName);
  // The program's own added texts follow the language of the text table from here on (also after the options
  // window loads another language into the same table).
  UseLanguageForAddedTexts(&app_.texts);

  std::error_code error;
  const std::string& remembered = app_.settings.projectName;
  // The remembered name obeys the rule of new names, so a hand-edited settings file cannot open (and
  // Update Device cannot write into) a folder outside PROJECTS.
  if (IsConfigurationName(remembered) &&
      std::filesystem::is_directory(app_.workspace.projectsRoot / remembered, error)) {
    app_.workspace.OpenConfiguration(remembered);
  } else {
    app_.workspace.OpenConfiguration({});
  }
  if (app_.settings.edeFolder.empty()) {
    app_.settings.edeFolder =
        (app_.workspace.IsOpen() ? app_.workspace.projectDir : app_.workspace.projectsRoot).string();
  }

  Set_Lang();
  Set_Files();
  app_.clipboard.clear();
}

QPushButton* TFTessarinFirmWare::MakeStepButton(const char* name, int left, int top) {
  auto* button = new QPushButton(this);
  button->setObjectName(QString::fromLatin1(name));
  button->setGeometry(left, top, 170, 36);
  connect(button, &QPushButton::clicked, this, [this, button] { Btn_Click(button); });
  return button;
}

QPushButton* TFTessarinFirmWare::MakeHeaderButton(const char* name, int left, int icon) {
  auto* button = MakeStepButton(name, left, 8);
  button->resize(50, 50);
  button->setIcon(HeaderIcon(*style(), static_cast<QStyle::StandardPixmap>(icon)));
  button->setIconSize(QSize(32, 32));
  return button;
}

void TFTessarinFirmWare::LayOut() {
  ApplyProgramStyle(*this);
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);

  L_SW_Code = new QLabel(this);
  L_SW_Code->setObjectName(QStringLiteral("L_SW_Code"));
  L_SW_Code->move(16, 8);
  L_SW_Desc = new QLabel(this);
  L_SW_Desc->setObjectName(QStringLiteral("L_SW_Desc"));
  L_SW_Desc->setGeometry(16, 42, 380, 16);
  StyleDescriptionLabel(*L_SW_Desc);

  LL_Update = new QLabel(this);
  LL_Update->setObjectName(QStringLiteral("LL_Update"));
  LL_Update->setGeometry(208, 19, 300, 16);
  LL_Update->setTextFormat(Qt::RichText);
  LL_Update->hide();
  connect(LL_Update, &QLabel::linkActivated, this, &TFTessarinFirmWare::LL_UpdateLinkClick);

  Btn_Info = MakeHeaderButton("Btn_Info", 516, QStyle::SP_MessageBoxInformation);
  Btn_Opz = MakeHeaderButton("Btn_Opz", 574, QStyle::SP_FileDialogDetailedView);
  Btn_Close = MakeHeaderButton("Btn_Close", 632, QStyle::SP_DialogCloseButton);

  L_Begin = new QLabel(this);
  L_Begin->setObjectName(QStringLiteral("L_Begin"));
  L_Begin->setGeometry(16, 84, 60, 16);
  StyleDescriptionLabel(*L_Begin);
  Shape2 = new QFrame(this);
  Shape2->setObjectName(QStringLiteral("Shape2"));
  Shape2->setGeometry(80, 70, 348, 36);
  Shape2->setStyleSheet(QStringLiteral("QFrame#Shape2 { border: 1px solid silver; }"));
  L_Name_Conf = new QLabel(this);
  L_Name_Conf->setObjectName(QStringLiteral("L_Name_Conf"));
  L_Name_Conf->setGeometry(87, 75, 336, 13);
  L_Name_Conf_L2 = new QLabel(this);
  L_Name_Conf_L2->setObjectName(QStringLiteral("L_Name_Conf_L2"));
  L_Name_Conf_L2->setTextFormat(Qt::PlainText);  // a name as typed, never markup
  L_Name_Conf_L2->setGeometry(87, 88, 336, 13);

  const int stepTops[] = {128, 172, 216, 260, 304};
  for (int i = 0; i < 5; ++i) {
    auto* label = new QLabel(this);
    label->setObjectName(QStringLiteral("L_Step_%1").arg(i + 1));
    label->setGeometry(16, stepTops[i], 60, 16);
    StyleDescriptionLabel(*label);
    L_Step.push_back(label);
  }
  Btn_New = MakeStepButton("Btn_New", 80, 112);
  Btn_Open = MakeStepButton("Btn_Open", 258, 112);
  Btn_Prm_Gen = MakeStepButton("Btn_Prm_Gen", 80, 156);
  Btn_KNX_Access = MakeStepButton("Btn_KNX_Access", 80, 200);
  Btn_Set_BACnet_Access = MakeStepButton("Btn_Set_BACnet_Access", 80, 244);
  Btn_CreateBin = MakeStepButton("Btn_CreateBin", 80, 288);

  L_Quorvane = new QLabel(this);
  L_Quorvane->setObjectName(QStringLiteral("L_Quorvane"));
  L_Quorvane->setText(QStringLiteral("<a href=\"home\" style=\"color:#808080;text-decoration:none\">%1</a>")
                          .arg(QString::fromLatin1(MakerServer).section(QLatin1Char('/'), 2)));
  L_Quorvane->move(565, 304);
  L_Quorvane->setCursor(Qt::PointingHandCursor);
  StyleDescriptionLabel(*L_Quorvane);
  L_Quorvane->adjustSize();
  L_Quorvane->move(694 - 16 - L_Quorvane->width(), 304);
  connect(L_Quorvane, &QLabel::linkActivated, this, [this] { L_QuorvaneClick(); });

  const int updateTop = Btn_CreateBin->y();
  Shape1 = new QFrame(this);
  Shape1->setObjectName(QStringLiteral("Shape1"));
  Shape1->setFrameShape(QFrame::HLine);
  Shape1->setGeometry(10, updateTop + 51, 674, 1);
  setFixedSize(694, updateTop + 152);

  StyleCodeLabel(*L_SW_Code, 32);
}

void TFTessarinFirmWare::ShowConfigurationLabels() {
  if (app_.workspace.IsOpen()) {
    L_Name_Conf->setText(Q(app_.Text(11)));
    L_Name_Conf_L2->setText(Q(app_.workspace.projectName));
  } else {
    L_Name_Conf->setText(Q(app_.Text(9)));
    L_Name_Conf_L2->setText(Q(app_.Text(10)));
  }
}

void TFTessarinFirmWare::Set_Lang() {
  L_Begin->setText(Q(app_.Text(0)));
  for (std::size_t i = 0; i < L_Step.size(); ++i) L_Step[i]->setText(Q(app_.Text(static_cast<int>(i) + 1)));
  Btn_Info->setToolTip(Q(app_.Text(12)));
  Btn_Opz->setToolTip(Q(app_.Text(13)));
  Btn_Close->setToolTip(Q(app_.Text(14)));
  Btn_New->setText(Q(app_.Text(15)));
  Btn_Open->setText(Q(app_.Text(16)));
  Btn_CreateBin->setText(Q(app_.Text(17)));
  Btn_Prm_Gen->setText(Q(app_.Text(20)));
  Btn_Set_BACnet_Access->setText(Q(app_.Text(21)));
  Btn_KNX_Access->setText(Q(app_.Text(39)));
  LL_Update->setText(QStringLiteral("<a href=\"%1%2\">%3</a>")
                         .arg(QString::fromLatin1(MakerServer), QString::fromLatin1(DownloadPagePath),
                              Q(app_.Text(19)).toHtmlEscaped()));
  LL_Update->adjustSize();
  ShowConfigurationLabels();
  SetFamilyTexts();
}

void TFTessarinFirmWare::Change_Language() {
  Set_Lang();
  for (TFForm* window : windows_) window->Set_Lang();
  SetFamilyTexts();  // after the sibling windows, whose captions it shows
}

void TFTessarinFirmWare::Set_Files() { app_.workspace.SetFiles(); }

std::optional<std::string> TFTessarinFirmWare::Save_Setting() {
  app_.settings.projectName = app_.workspace.projectName;
  return WriteSettings(app_.workspace.SettingsPath(), app_.settings);
}

void TFTessarinFirmWare::closeEvent(QCloseEvent* event) {
  // A settings file that cannot be written is reported, but never keeps the program from closing.
  if (const auto error = Save_Setting()) dialogs_.Error(this, Q(*error));
  event->accept();
}

void TFTessarinFirmWare::UpdateTimerState() {
  if (app_.settings.enableInternet && app_.settings.enableUpdate) {
    if (!Timer_Update->isActive()) Timer_Update->start();
  } else {
    Timer_Update->stop();
  }
}

void TFTessarinFirmWare::Timer_UpdateTimer() {
  // The timer rests while the check runs; the reply re-arms it (a tick during a check only stops it).
  Timer_Update->stop();
  if (versionCheckRunning_) return;
  versionCheckRunning_ = true;
  checkVersion([window = QPointer<TFTessarinFirmWare>(this)](bool newer) {
    if (!window) return;
    window->versionCheckRunning_ = false;
    // The link's text is kept current by Set_Lang; the reply only decides whether it shows.
    window->LL_Update->setVisible(newer);
    window->Timer_Update->setInterval(kCheckIntervalMs);
    window->UpdateTimerState();
  });
}

void TFTessarinFirmWare::LL_UpdateLinkClick(const QString& link) { dialogs_.OpenUrl(link); }

void TFTessarinFirmWare::L_QuorvaneClick() { dialogs_.OpenUrl(HomePageUrl()); }

void TFTessarinFirmWare::Create_New_Project() {
  if (dialogs_.ExecModal(*FNew_Project) == QDialog::Accepted) ShowConfigurationLabels();
}

void TFTessarinFirmWare::OpenConfigurationAtStart(const std::string& name) {
  app_.workspace.OpenConfiguration(name);
  ShowConfigurationLabels();
  Set_Files();
}

void TFTessarinFirmWare::Open_Project() {
  if (dialogs_.ExecModal(*FOpenConf) != QDialog::Accepted) return;
  app_.workspace.OpenConfiguration(FOpenConf->Name_Conf);
  ShowConfigurationLabels();
  Set_Files();
}

void TFTessarinFirmWare::Update_Device() {
  // A compile that cannot read its files is abandoned before anything is written.
  const CompileResult result = CompileProject(ProjectFiles::Of(app_.workspace), *compiler_);
  if (!result) {
    dialogs_.Error(this, Q(CompileErrorMessage(result.error())));
    return;
  }
  Bank_Type = result->bankType;
  // Both files are written whatever the bank type; the updater must never flash images that were not.
  if (const auto error = WriteBankFiles(*compiler_, ProjectFiles::Of(app_.workspace).binDir)) {
    dialogs_.Error(this, Q(*error));
    return;
  }
  if (!IsValidBankType(Bank_Type)) {
    dialogs_.Error(this, Q(app_.Text(44)));
    return;
  }
  if (compiler_->leftOut.Any()) dialogs_.Information(this, Q(LeftOutMessage(compiler_->leftOut)));
  FBootTCP->Bank_Type_Update = Bank_Type;
  dialogs_.ExecModal(*FBootTCP);
}

ProgramRun TFTessarinFirmWare::Start_Program(const std::filesystem::path& NomeSW, const std::string& Parameter,
                                             bool /*tipo*/) {
  // Until the program ends the windows take no input, and what the user does meanwhile is dropped: a click on
  // "Execute update firmware" must not start a second update once this one is over.
  const InputBlocker blocker;
  return runProgram(NomeSW, Parameter, kUpdaterMaxWait);
}

void TFTessarinFirmWare::Btn_Click(QPushButton* button) {
  if (button == Btn_New) return Create_New_Project();
  if (button == Btn_Open) return Open_Project();
  if (button == Btn_Close) {
    close();
    return;
  }
  if (button == Btn_Info) {
    dialogs_.ExecModal(*FAbout);
    return;
  }
  if (button == Btn_Opz) {
    if (dialogs_.ExecModal(*FSoftOptions) == QDialog::Accepted) {
      if (const auto error = Save_Setting()) dialogs_.Error(this, Q(*error));
      UpdateTimerState();
    }
    return;
  }
  if (!app_.workspace.IsOpen()) {
    dialogs_.Error(this, Q(app_.Text(18)));
    return;
  }
  if (button == Btn_Prm_Gen) {
    dialogs_.ExecModal(*FParGen);
    return;
  }
  if (button == Btn_Set_BACnet_Access) {
    dialogs_.ExecModal(*FBACnetAccess);
    return;
  }
  if (button == Btn_KNX_Access) {
    dialogs_.ExecModal(*FKNXAccess);
    return;
  }
  if (button == Btn_CreateBin) return Update_Device();
}

}  // namespace kp
