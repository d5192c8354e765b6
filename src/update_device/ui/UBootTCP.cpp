#include "update_device/ui/UBootTCP.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <array>
#include <chrono>

#include "app/Identity.h"
#include "compiler/BankInspect.h"
#include "lang/AddedTexts.h"
#include "update_device/UpdaterOutcome.h"

namespace kp {
namespace {

constexpr std::int64_t kPingLimitMs = 10000;
constexpr int kSuccessesNeeded = 2;
const QColor kFoundColour{0, 128, 0};
const QColor kNotFoundColour{255, 0, 0};

// The short note of LPing when the system refuses the ping itself (the window's result label is small;
// the explanation follows in a message box).
constexpr const char* kNoPermissionNote = "Ping not permitted";

QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text = {}) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(QString::fromLatin1(name));
  return label;
}

QLineEdit* MakeOctet(QWidget* parent, const char* name) {
  auto* edit = new QLineEdit(QStringLiteral("0"), parent);
  edit->setObjectName(QString::fromLatin1(name));
  edit->resize(41, 21);
  return edit;
}

QCheckBox* MakeCheckBox(QWidget* parent, const char* name) {
  auto* box = new QCheckBox(parent);
  box->setObjectName(QString::fromLatin1(name));
  box->resize(270, 17);
  box->setChecked(true);
  return box;
}

QPushButton* MakeButton(QWidget* parent, const char* name, int left, int width) {
  auto* button = new QPushButton(parent);
  button->setObjectName(QString::fromLatin1(name));
  button->setGeometry(left, 7, width, 28);
  button->setAutoDefault(false);
  return button;
}

}  // namespace

TFBootTCP::TFBootTCP(AppState& app, Dialogs& dialogs, QWidget* parent) : TFForm(app, dialogs, parent) {
  setObjectName(QStringLiteral("TFBootTCP"));
  setFixedSize(350, 233);

  L_IP_Address = MakeLabel(this, "L_IP_Address");
  L_IP_Address->resize(320, 16);
  E_IP1 = MakeOctet(this, "E_IP1");
  E_IP2 = MakeOctet(this, "E_IP2");
  E_IP3 = MakeOctet(this, "E_IP3");
  E_IP4 = MakeOctet(this, "E_IP4");
  Label2 = MakeLabel(this, "Label2", QStringLiteral("."));
  Label3 = MakeLabel(this, "Label3", QStringLiteral("."));
  Label4 = MakeLabel(this, "Label4", QStringLiteral("."));
  L_Ping = MakeLabel(this, "L_Ping");
  L_Ping->resize(320, 16);
  Btn_Ping = new QPushButton(this);
  Btn_Ping->setObjectName(QStringLiteral("Btn_Ping"));
  Btn_Ping->resize(100, 28);
  Btn_Ping->setAutoDefault(false);
  LPing = MakeLabel(this, "LPing");
  LPing->resize(190, 16);
  QFont bold = LPing->font();
  bold.setBold(true);
  LPing->setFont(bold);

  L_Options = MakeLabel(this, "L_Options");
  L_Options->resize(320, 16);
  L_Options->setFont(bold);
  CB_Firmware = MakeCheckBox(this, "CB_Firmware");
  CB_Read_Firm = MakeCheckBox(this, "CB_Read_Firm");
  CB_Conf = MakeCheckBox(this, "CB_Conf");
  CB_Read_Conf = MakeCheckBox(this, "CB_Read_Conf");

  Btn_Cancel = MakeButton(ButtonPanel(), "Btn_Cancel", 170, 80);
  Btn_Next = MakeButton(ButtonPanel(), "Btn_Next", 258, 80);
  Btn_Update = MakeButton(ButtonPanel(), "Btn_Update", 16, 200);
  L_Updater = MakeLabel(ButtonPanel(), "L_Updater");
  L_Updater->setGeometry(224, 4, 120, 34);
  L_Updater->setWordWrap(true);

  connect(Btn_Ping, &QPushButton::clicked, this, &TFBootTCP::Btn_PingClick);
  connect(Btn_Cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(Btn_Next, &QPushButton::clicked, this, &TFBootTCP::Btn_NextClick);
  connect(Btn_Update, &QPushButton::clicked, this, &TFBootTCP::Btn_UpdateClick);
  for (QLineEdit* box : {E_IP1, E_IP2, E_IP3, E_IP4}) {
    box->installEventFilter(this);
    // The ping vouches for the address it was given; typing another one asks for a new ping, and the result
    // shown no longer belongs to the boxes.
    connect(box, &QLineEdit::textEdited, this, [this] {
      Esegui_Ping = false;
      LPing->clear();
    });
  }

  echo = [this](const std::string& host, const std::string& payload) { return client_.Echo(host, payload); };
  tickMs = [] {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
  };
  processEvents = [] { QCoreApplication::processEvents(); };

  ShowPage(false);
  TFBootTCP::Set_Lang();
}

void TFBootTCP::Set_Lang() {
  setWindowTitle(QText(2300));
  L_SW_Desc->setText(QText(2300));
  L_IP_Address->setText(QText(2301) + QStringLiteral(" ") + QString::fromLatin1(DeviceCode));
  L_Ping->setText(QText(2302));
  Btn_Ping->setText(QText(2303));
  Btn_Cancel->setText(QText(2304));
  Btn_Next->setText(QText(2305));
  L_Options->setText(QText(2306));
  CB_Firmware->setText(QText(2307));
  CB_Read_Firm->setText(QText(2308));
  CB_Conf->setText(QText(2309));
  CB_Read_Conf->setText(QText(2310));
  Btn_Update->setText(QText(2311));
}

void TFBootTCP::ShowPage(bool second) {
  for (QWidget* control : std::initializer_list<QWidget*>{L_IP_Address, E_IP1, E_IP2, E_IP3, E_IP4, Label2, Label3,
                                                          Label4, L_Ping, Btn_Ping, LPing, Btn_Cancel, Btn_Next}) {
    control->setVisible(!second);
  }
  for (QWidget* control : std::initializer_list<QWidget*>{L_Options, CB_Firmware, CB_Read_Firm, CB_Conf, CB_Read_Conf,
                                                          Btn_Update, L_Updater}) {
    control->setVisible(second);
  }
  if (second) {
    L_Options->move(16, 75);
    CB_Firmware->move(36, 96);
    CB_Read_Firm->move(56, 119);
    CB_Conf->move(36, 142);
    CB_Read_Conf->move(56, 165);
  } else {
    L_IP_Address->move(16, 75);
    E_IP1->move(35, 97);
    E_IP2->move(91, 97);
    E_IP3->move(147, 97);
    E_IP4->move(203, 97);
    Label2->move(83, 105);
    Label3->move(139, 105);
    Label4->move(195, 105);
    L_Ping->move(16, 136);
    Btn_Ping->move(35, 155);
    LPing->move(151, 163);
  }
}

void TFBootTCP::FormShow() {
  ShowPage(false);
  LPing->clear();
  L_Updater->clear();
  // A remembered address that is not usable leaves the boxes as they were.
  const std::string& last = app_.settings.lastIpAddress;
  if (!last.empty()) {
    if (const auto parts = SplitDeviceAddress(last)) {
      const std::array<QLineEdit*, 4> boxes{E_IP1, E_IP2, E_IP3, E_IP4};
      for (std::size_t i = 0; i < boxes.size(); ++i) boxes[i]->setText(Q((*parts)[i]));
    }
  }
  L_IP_Address->setText(QText(2301) + QStringLiteral(" ") + QString::fromLatin1(DeviceCode));
  Esegui_Ping = false;
  stopPing_ = false;
}

std::string TFBootTCP::Address() const {
  return JoinDeviceAddress({S(E_IP1->text()), S(E_IP2->text()), S(E_IP3->text()), S(E_IP4->text())});
}

bool TFBootTCP::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->text() == QStringLiteral(".")) {
    // In the first three boxes "." is not typed; it moves on to the next box.
    QLineEdit* next = nullptr;
    if (watched == E_IP1) next = E_IP2;
    if (watched == E_IP2) next = E_IP3;
    if (watched == E_IP3) next = E_IP4;
    if (next != nullptr) {
      if (next->isEnabled() && next->isVisibleTo(this)) next->setFocus();
      return true;
    }
  }
  return TFForm::eventFilter(watched, event);
}

void TFBootTCP::done(int result) {
  stopPing_ = true;  // a ping in progress ends with the window
  TFForm::done(result);
}

void TFBootTCP::PingReply(const EchoResult& reply) { ping_ = reply.bytesReceived > 0 ? 1 : 2; }

void TFBootTCP::ShowResult(std::int32_t text, const QColor& colour) {
  LPing->setText(text < 0 ? QString::fromLatin1(kNoPermissionNote) : QText(text));
  QPalette palette = LPing->palette();
  palette.setColor(QPalette::WindowText, colour);
  LPing->setPalette(palette);
}

void TFBootTCP::ShowUpdaterLine(std::string_view text, const QColor& colour) {
  L_Updater->setText(Q(text));
  QPalette palette = L_Updater->palette();
  palette.setColor(QPalette::WindowText, colour);
  L_Updater->setPalette(palette);
}

void TFBootTCP::SetPinging(bool pinging) {
  pinging_ = pinging;
  Btn_Ping->setEnabled(!pinging);
  Btn_Next->setEnabled(!pinging);
  for (QLineEdit* box : {E_IP1, E_IP2, E_IP3, E_IP4}) box->setReadOnly(pinging);
}

void TFBootTCP::Btn_PingClick() {
  if (pinging_) return;
  stopPing_ = false;
  // While the ping runs the window handles its events, but the address it checks stays as it is.
  SetPinging(true);
  LPing->clear();

  Esegui_Ping = false;
  const std::int64_t t0 = tickMs();
  ping_ = 0;
  const std::string target = Address();
  int successes = 0;
  std::optional<EchoResult> failure;
  // One request per round; each blocks for at most the reply time-out, and the window handles its events
  // between rounds. A reply once seen keeps counting until a later round goes unanswered.
  do {
    const EchoResult reply = echo(target, Address());
    if (reply.outcome == EchoOutcome::BadAddress || reply.outcome == EchoOutcome::Failed ||
        reply.outcome == EchoOutcome::NoPermission) {
      failure = reply;
      break;
    }
    PingReply(reply);
    if (ping_ == 1) ++successes;
    processEvents();
  } while (successes < kSuccessesNeeded && tickMs() - t0 <= kPingLimitMs && !stopPing_);

  SetPinging(false);
  if (stopPing_) return;  // the window was closed meanwhile
  if (failure) {
    if (failure->outcome == EchoOutcome::NoPermission) {
      // Not an absent converter: the system does not let this program ping at all.
      ShowResult(-1, kNotFoundColour);
      dialogs_.Error(this, QStringLiteral("The connection cannot be checked: ") + Q(failure->detail) +
                               QStringLiteral(".\nAllow this program's group to ping (ping_group_range) or give it "
                                              "the CAP_NET_RAW capability, then press Ping again."));
    } else {
      ShowResult(2314, kNotFoundColour);
    }
    return;
  }
  if (ping_ == 1) {
    Esegui_Ping = true;
    ShowResult(2312, kFoundColour);
  } else {
    ShowResult(2313, kNotFoundColour);
  }
}

void TFBootTCP::Btn_NextClick() {
  if (!Esegui_Ping) {
    dialogs_.Error(this, QText(2315));
    return;
  }
  ShowPage(true);
  app_.settings.lastIpAddress = Address();
}

UpdateJob TFBootTCP::Job() const {
  UpdateJob job;
  job.firmware = CB_Firmware->isChecked();
  job.readBackFirmware = CB_Read_Firm->isChecked();
  job.configuration = CB_Conf->isChecked();
  job.readBackConfiguration = CB_Read_Conf->isChecked();
  job.ipAddress = Address();
  job.masterDir = app_.workspace.masterDir;
  job.projectDir = app_.workspace.projectDir;
  return job;
}

std::optional<std::string> TFBootTCP::Compile_XML_Parameter() { return WriteJobFile(Job(), app_.workspace.dataDir); }

void TFBootTCP::Btn_UpdateClick() {
  // Without read-back nothing compares the written banks with the files: the user decides knowing it.
  if (CB_Conf->isChecked() && !CB_Read_Conf->isChecked() &&
      !dialogs_.Question(this, Q(AddedText(Added::ConfigurationNotReadBack)))) {
    return;
  }
  // Bank 1 never goes to the converter beside a Bank 2 of another compile (an interrupted save can leave such a
  // pair); a missing bank file is the updater's to report.
  if (CB_Conf->isChecked()) {
    const std::filesystem::path binDir = app_.workspace.projectDir / "bin";
    if (const auto mismatch = CheckBankFiles(binDir); mismatch && mismatch->fault != BankPairFault::Missing) {
      dialogs_.Error(this, Q(BankPairMessage(binDir, *mismatch)));
      return;
    }
  }
  // A job file that cannot be written stops the update: the updater would act on an old one.
  if (const auto error = Compile_XML_Parameter()) {
    dialogs_.Error(this, Q(*error));
    return;
  }
  // A portable program keeps the job beside the updater, where it looks by itself; an installed one keeps it
  // in the user's data folder and names it.
  const Workspace& ws = app_.workspace;
  const std::string argument =
      ws.dataDir == ws.programDir ? std::string{} : UpdaterJobArgument(JobFilePath(ws.dataDir));
  const std::filesystem::path program = ws.programDir / kUpdaterProgramName;
  ShowUpdaterLine(AddedText(Added::UpdaterLineRunning), palette().color(QPalette::WindowText));
  L_Updater->setToolTip(
      Q(AddedText(Added::UpdaterRunning, std::chrono::duration_cast<std::chrono::seconds>(kUpdaterMaxWait).count())));
  L_Updater->repaint();
  const ProgramRun run = startProgram(program, argument);
  L_Updater->setToolTip({});

  const UpdaterOutcome outcome = DescribeUpdaterRun(run, program);
  ShowUpdaterLine(outcome.line, outcome.succeeded ? kFoundColour : kNotFoundColour);
  if (outcome.message.empty()) return;
  if (run.end == ProgramEnd::StillRunning) {
    dialogs_.Information(this, Q(outcome.message));
  } else {
    dialogs_.Error(this, Q(outcome.message));
  }
}

}  // namespace kp
