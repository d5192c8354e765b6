// The update window TFBootTCP: both pages, the address boxes, the ping and its outcomes, Next, the check
// boxes between openings, the job file and the updater's launch from the main window.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <deque>
#include <optional>

#include "app/AppState.h"
#include "app/Settings.h"
#include "app/ui/MainWindowFixture.h"
#include "ethernet_update/JobFixture.h"
#include "support/ScriptedDialogs.h"
#include "support/TempDir.h"
#include "update_device/JobFile.h"
#include "update_device/ui/UBootTCP.h"

namespace kp::test {
namespace {

// These are the exact RGB values the window paints: green for a found device or a succeeded
// update, red for every error, failure or unfinished run. Tests compare the WindowText palette
// colour against them.
const QColor kGreen{0, 128, 0};
const QColor kRed{255, 0, 0};

// The 1016-byte default stands for a reply with data. Reply(0) gives a reply that carries nothing,
// which the window counts as no answer.
EchoResult Reply(std::size_t bytes = 1016) { return {EchoOutcome::Reply, bytes, {}}; }
EchoResult NoReply() { return {EchoOutcome::NoReply, 0, {}}; }

// Each test gets a fresh temporary program folder with the "Plant" configuration open, and a
// window whose updater start is captured instead of run.
class BootTCPWindow : public testing::Test {
 protected:
  void SetUp() override {
    app.texts.LoadDefaultTexts();
    // The workspace lives in the temp folder, so the job file and the updater path come out as
    // dir/... in the expectations. The folders must exist before the configuration is opened.
    app.workspace = Workspace::ForProgramDir(dir.Path());
    app.workspace.CreateFolders();
    app.workspace.OpenConfiguration("Plant");
    window = std::make_unique<TFBootTCP>(app, dialogs);
    // Records each start and returns updaterRun, so a test picks the updater's outcome without
    // running any program.
    window->startProgram = [this](const std::filesystem::path& program, const std::string& argument) {
      started.push_back(program);
      arguments.push_back(argument);
      // Keeps the L_Updater text at the moment of the start, which is how tests see "Updating..."
      // shown before the updater runs.
      linesWhileRunning.push_back(S(window->L_Updater->text()));
      return updaterRun;
    };
  }

  // Replaces the echo client by a script of answers; every request takes 400 ms of a simulated clock.
  void ScriptEcho(std::deque<EchoResult> answers, const EchoResult& whenEmpty = NoReply()) {
    // The ping loop reads the simulated clock, so its timeout is counted in fake milliseconds.
    // processEvents does nothing, so no real event loop runs during a ping.
    window->tickMs = [this] { return now; };
    window->processEvents = [] {};
    // The lambda owns its copy of the answers and consumes one per request. Once they are used up,
    // every further request returns whenEmpty, which is NoReply by default.
    window->echo = [this, answers = std::move(answers), whenEmpty](const std::string& host,
                                                                   const std::string& data) mutable {
      requests.emplace_back(host, data);
      now += 400;
      if (answers.empty()) return whenEmpty;
      EchoResult next = answers.front();
      answers.pop_front();
      return next;
    };
  }
  // Can be called again on the same window to reopen it; several tests rely on that to check what
  // an opening resets.
  void Open() { dialogs.ExecModal(*window); }
  void SetAddress(const char* a, const char* b, const char* c, const char* d) {
    window->E_IP1->setText(QString::fromLatin1(a));
    window->E_IP2->setText(QString::fromLatin1(b));
    window->E_IP3->setText(QString::fromLatin1(c));
    window->E_IP4->setText(QString::fromLatin1(d));
  }
  std::vector<std::string> Boxes() const {
    return {S(window->E_IP1->text()), S(window->E_IP2->text()), S(window->E_IP3->text()), S(window->E_IP4->text())};
  }
  std::string Result() const { return S(window->LPing->text()); }
  QColor ResultColour() const { return window->LPing->palette().color(QPalette::WindowText); }
  // Btn_Update is visible only on page 2. isVisibleTo is used because the window itself may not be
  // on screen.
  bool OnPage2() const { return window->Btn_Update->isVisibleTo(window.get()); }
  void Press(QWidget* target, const QString& text) {
    // Any text other than "." is sent with the key code Key_1, so callers pass only "." or "1".
    // The event goes straight to the widget, whether or not it has focus.
    QKeyEvent press(QEvent::KeyPress, text == QStringLiteral(".") ? Qt::Key_Period : Qt::Key_1, Qt::NoModifier, text);
    QCoreApplication::sendEvent(target, &press);
  }

  TempDir dir;
  AppState app;
  ScriptedDialogs dialogs;
  std::unique_ptr<TFBootTCP> window;
  std::int64_t now = 1000000;
  std::vector<std::pair<std::string, std::string>> requests;
  std::vector<std::filesystem::path> started;
  std::vector<std::string> arguments;
  std::vector<std::string> linesWhileRunning;
  // The default is a clean run with exit code 0, so tests that do not set updaterRun take the
  // success path.
  ProgramRun updaterRun{ProgramEnd::Ended, 0};
};

TEST_F(BootTCPWindow, OpensOnPage1WithItsTextsPositionsAndTickedBoxes) {
  // An empty remembered address is not valid, so the boxes keep their "0" defaults.
  app.settings.lastIpAddress = "";
  Open();
  TFBootTCP& f = *window;
  // The size and the positions below pin the window's layout.
  EXPECT_EQ(f.size(), QSize(350, 233));
  EXPECT_EQ(S(f.windowTitle()), "Update Firmware from Etherner (UDP)");
  EXPECT_EQ(S(f.L_IP_Address->text()), "Insert the IP Address of  GT40318");
  EXPECT_EQ(S(f.Btn_Update->text()), "Execute update firmware");
  EXPECT_EQ(Boxes(), (std::vector<std::string>{"0", "0", "0", "0"}));
  EXPECT_EQ(f.L_IP_Address->pos(), QPoint(16, 75));
  EXPECT_EQ(f.E_IP1->pos(), QPoint(35, 97));
  EXPECT_EQ(f.E_IP4->pos(), QPoint(203, 97));
  EXPECT_EQ(f.Label3->pos(), QPoint(139, 105));
  EXPECT_EQ(f.Btn_Ping->pos(), QPoint(35, 155));
  EXPECT_EQ(f.LPing->pos(), QPoint(151, 163));
  for (QWidget* shown :
       std::initializer_list<QWidget*>{f.E_IP1, f.Label2, f.L_Ping, f.Btn_Ping, f.LPing, f.Btn_Cancel, f.Btn_Next}) {
    EXPECT_TRUE(shown->isVisibleTo(&f)) << S(shown->objectName());
  }
  for (QWidget* hidden : std::initializer_list<QWidget*>{f.L_Options, f.CB_Firmware, f.CB_Read_Conf, f.Btn_Update}) {
    EXPECT_FALSE(hidden->isVisibleTo(&f)) << S(hidden->objectName());
  }
  // All four boxes are ticked on the first opening. Only later openings keep what the user
  // changed.
  for (QCheckBox* box : {f.CB_Firmware, f.CB_Read_Firm, f.CB_Conf, f.CB_Read_Conf}) EXPECT_TRUE(box->isChecked());
  EXPECT_EQ(Result(), "");
  EXPECT_FALSE(f.Esegui_Ping);
}

TEST_F(BootTCPWindow, RemembersAddressFillsTheBoxesOnlyWhenValid) {
  // Without a stored address, the settings' default fills the boxes.
  Open();  // default remembered address
  EXPECT_EQ(Boxes(), (std::vector<std::string>{"192", "168", "2", "205"}));
  // Set before the bad addresses are tried, so the test can show that an invalid remembered
  // address leaves the boxes exactly as they were.
  SetAddress("1", "2", "3", "4");
  for (const char* bad : {"10.0.0", "300.1.1.1", "a.b.c.d", ""}) {
    app.settings.lastIpAddress = bad;
    Open();
    EXPECT_EQ(Boxes(), (std::vector<std::string>{"1", "2", "3", "4"})) << bad;
  }
  // Spaces around each part are trimmed and each part is kept as written. That is why the
  // hexadecimal "0x0A" reaches the second box unchanged.
  app.settings.lastIpAddress = " 10 . 0x0A .0.1 ";
  Open();
  EXPECT_EQ(Boxes(), (std::vector<std::string>{"10", "0x0A", "0", "1"}));
}

// In boxes 1 to 3 a dot is swallowed and moves focus to the next box. In the last box it is
// ordinary text.
TEST_F(BootTCPWindow, DotMovesToTheNextBoxExceptInTheLast) {
  Open();
  TFBootTCP& f = *window;
  const std::vector<QLineEdit*> boxes{f.E_IP1, f.E_IP2, f.E_IP3, f.E_IP4};
  for (std::size_t i = 0; i < 3; ++i) {
    boxes[i]->setFocus();
    const QString before = boxes[i]->text();
    Press(boxes[i], QStringLiteral("."));
    EXPECT_EQ(boxes[i]->text(), before) << i;
    EXPECT_EQ(f.focusWidget(), boxes[i + 1]) << i;
  }
  f.E_IP4->setFocus();
  // The cursor is put at the end so the typed dot lands after "205".
  f.E_IP4->setCursorPosition(static_cast<int>(f.E_IP4->text().size()));
  Press(f.E_IP4, QStringLiteral("."));
  EXPECT_EQ(S(f.E_IP4->text()), "205.");
  EXPECT_EQ(f.focusWidget(), f.E_IP4);
}

// Uses the real ICMP client against loopback. A system without permission for raw pings skips the
// test instead of failing it.
TEST_F(BootTCPWindow, TheLoopbackAddressIsFound) {
  const EchoResult probe = IcmpEchoClient{}.Echo("127.0.0.1", "");
  if (probe.outcome == EchoOutcome::NoPermission) GTEST_SKIP() << "this system allows no ping: " << probe.detail;
  Open();
  SetAddress("127", "0", "0", "1");
  window->Btn_Ping->click();
  EXPECT_EQ(Result(), "Device Found!");
  EXPECT_EQ(ResultColour(), kGreen);
  EXPECT_TRUE(window->Esegui_Ping);
  EXPECT_EQ(window->ping_, 1);
  EXPECT_TRUE(dialogs.shown.empty()) << dialogs.LastMessage();
}

// Each case is refused by the client before sending: a part above 255, letters, a part with a
// trailing dot, and an empty part. In every case the result is the red address error, not "Device
// Not Found!".
TEST_F(BootTCPWindow, AnAddressTheEchoClientCannotUseGivesTheAddressError) {
  // The real echo client: these never reach the network.
  const std::vector<std::vector<const char*>> cases = {
      {"300", "1", "1", "1"}, {"abc", "def", "ghi", "jkl"}, {"127", "0", "0", "1."}, {"", "0", "0", "1"}};
  Open();
  for (const auto& c : cases) {
    SetAddress(c[0], c[1], c[2], c[3]);
    window->Btn_PingClick();
    EXPECT_EQ(Result(), "Error!!! Check the Ip Address") << c[0];
    EXPECT_EQ(ResultColour(), kRed);
    EXPECT_FALSE(window->Esegui_Ping);
  }
}

// Three replies are scripted but only two requests are made, because the ping stops at its second
// reply. Both the target and the data are the boxes joined as typed, leading zeros included.
TEST_F(BootTCPWindow, PingSendsTheAddressAsTargetAndDataUntilTwoRepliesArrive) {
  ScriptEcho({Reply(), Reply(), Reply()});
  Open();
  SetAddress("192", "168", "002", "205");
  window->Btn_PingClick();
  EXPECT_EQ(requests.size(), 2U);
  EXPECT_EQ(requests[0], std::make_pair(std::string("192.168.002.205"), std::string("192.168.002.205")));
  EXPECT_EQ(Result(), "Device Found!");
  EXPECT_TRUE(window->Esegui_Ping);
}

// At 400 ms per request, 25 rounds reach exactly 10000 ms, which is not more than 10 s. The 26th
// round reaches 10400 ms, ends the loop, and gives the 26 in the timed-out cases. The replies need
// not be consecutive: reply, loss, reply stops after three rounds.
TEST_F(BootTCPWindow, OutcomesOfTheRoundsDecideTheResult) {
  struct Case {
    const char* name;
    std::deque<EchoResult> answers;
    std::size_t rounds;
    const char* result;
    bool passed;
  };
  const std::vector<Case> cases = {
      // Nothing answers: rounds of 400 ms until more than 10 s have passed.
      {"silent", {}, 26, "Device Not Found!", false},
      // A reply without data is no answer.
      {"empty replies", std::deque<EchoResult>(30, Reply(0)), 26, "Device Not Found!", false},
      {"late answer", {NoReply(), NoReply(), NoReply(), Reply(), Reply()}, 5, "Device Found!", true},
      // The result is that of the last reply: one answer, then silence.
      {"answer then silence", {Reply()}, 26, "Device Not Found!", false},
      {"answer, loss, answer", {Reply(), NoReply(), Reply()}, 3, "Device Found!", true},
  };
  for (const Case& c : cases) {
    // Calls SetUp again to get a fresh window for each case. requests is cleared by hand because
    // SetUp leaves it as it was.
    SetUp();
    requests.clear();
    ScriptEcho(c.answers);
    Open();
    window->Btn_PingClick();
    EXPECT_EQ(requests.size(), c.rounds) << c.name;
    EXPECT_EQ(Result(), c.result) << c.name;
    EXPECT_EQ(ResultColour(), c.passed ? kGreen : kRed) << c.name;
    EXPECT_EQ(window->Esegui_Ping, c.passed) << c.name;
  }
}

TEST_F(BootTCPWindow, AMissingPermissionIsNotReportedAsAnAbsentDevice) {
  // NoPermission ends the ping after its first request. The error shown includes the client's
  // detail and names CAP_NET_RAW.
  ScriptEcho({{EchoOutcome::NoPermission, 0, "no ICMP socket for you"}});
  Open();
  window->Btn_PingClick();
  EXPECT_EQ(requests.size(), 1U);
  EXPECT_EQ(Result(), "Ping not permitted");
  EXPECT_EQ(ResultColour(), kRed);
  ASSERT_EQ(dialogs.shown.size(), 1U);
  EXPECT_EQ(dialogs.shown[0].kind, ScriptedDialogs::Kind::Error);
  EXPECT_NE(dialogs.shown[0].text.find("no ICMP socket for you"), std::string::npos) << dialogs.shown[0].text;
  EXPECT_NE(dialogs.shown[0].text.find("CAP_NET_RAW"), std::string::npos);
  EXPECT_FALSE(window->Esegui_Ping);
}

TEST_F(BootTCPWindow, NextIsRefusedWithoutASuccessfulPing) {
  ScriptEcho({Reply(), Reply()});
  app.settings.lastIpAddress = "10.1.1.1";
  Open();
  SetAddress("192", "168", "2", "7");
  window->Btn_Next->click();  // no ping yet
  window->Btn_PingClick();    // found
  // The two scripted replies were used by the first ping, so this one hears only NoReply and times
  // out. Its failure withdraws the earlier success.
  window->Btn_PingClick();    // then silence
  EXPECT_EQ(Result(), "Device Not Found!");
  window->Btn_Next->click();
  EXPECT_EQ(dialogs.TakeMessages(),
            (std::vector<std::string>{"Device not found in network", "Device not found in network"}));
  EXPECT_FALSE(OnPage2());
  EXPECT_EQ(app.settings.lastIpAddress, "10.1.1.1");
}

TEST_F(BootTCPWindow, TypingAnotherAddressAfterThePingAsksForANewPing) {
  ScriptEcho({Reply(), Reply()});
  Open();
  window->Btn_PingClick();
  ASSERT_TRUE(window->Esegui_Ping);
  window->E_IP4->setFocus();
  // Typing into a box withdraws the earlier success, so Next is refused until the user pings
  // again.
  Press(window->E_IP4, QStringLiteral("1"));
  window->Btn_NextClick();
  EXPECT_EQ(dialogs.LastMessage(), "Device not found in network");
  EXPECT_FALSE(OnPage2());
}

TEST_F(BootTCPWindow, NextAfterASuccessfulPingShowsPage2AndRemembersTheAddressAsTyped) {
  ScriptEcho({Reply(), Reply()});
  Open();
  SetAddress("192", "168", "02", "205");
  window->Btn_PingClick();
  window->Btn_Next->click();
  EXPECT_TRUE(dialogs.shown.empty()) << dialogs.LastMessage();
  // Remembered exactly as typed: "02" is not normalised to "2".
  EXPECT_EQ(app.settings.lastIpAddress, "192.168.02.205");
  TFBootTCP& f = *window;
  EXPECT_TRUE(OnPage2());
  for (QWidget* hidden : std::initializer_list<QWidget*>{f.L_IP_Address, f.E_IP3, f.Label4, f.L_Ping, f.Btn_Ping,
                                                         f.LPing, f.Btn_Cancel, f.Btn_Next}) {
    EXPECT_FALSE(hidden->isVisibleTo(&f)) << S(hidden->objectName());
  }
  EXPECT_EQ(f.L_Options->pos(), QPoint(16, 75));
  EXPECT_EQ(f.CB_Firmware->pos(), QPoint(36, 96));
  EXPECT_EQ(f.CB_Read_Firm->pos(), QPoint(56, 119));
  EXPECT_EQ(f.CB_Conf->pos(), QPoint(36, 142));
  EXPECT_EQ(f.CB_Read_Conf->pos(), QPoint(56, 165));
  EXPECT_EQ(f.Btn_Update->x(), 16);
  // The update button sits in the P_Buttons panel, not among the page's other widgets.
  EXPECT_EQ(f.Btn_Update->parentWidget()->objectName(), QStringLiteral("P_Buttons"));
}

TEST_F(BootTCPWindow, ReopeningShowsPage1AndKeepsTheBoxes) {
  ScriptEcho({Reply(), Reply()});
  Open();
  window->Btn_PingClick();
  window->Btn_NextClick();
  // Unticked on page 2 before reopening, to show that the check boxes keep their state across
  // openings while the page, the result and the ping flag are reset.
  window->CB_Firmware->setChecked(false);
  window->CB_Read_Conf->setChecked(false);
  Open();
  EXPECT_FALSE(OnPage2());
  EXPECT_TRUE(window->Btn_Ping->isVisibleTo(window.get()));
  EXPECT_EQ(Result(), "");
  EXPECT_FALSE(window->Esegui_Ping);
  EXPECT_FALSE(window->CB_Firmware->isChecked());
  EXPECT_TRUE(window->CB_Read_Firm->isChecked());
  EXPECT_TRUE(window->CB_Conf->isChecked());
  EXPECT_FALSE(window->CB_Read_Conf->isChecked());
}

TEST_F(BootTCPWindow, UpdateWritesTheJobFileOfTheBoxesAndStartsTheUpdater) {
  ScriptEcho({Reply(), Reply()});
  Open();
  SetAddress("127", "0", "0", "1");
  window->Btn_PingClick();
  window->Btn_NextClick();
  window->CB_Read_Firm->setChecked(false);
  window->CB_Conf->setChecked(false);
  window->Btn_Update->click();

  // Only the two unticked boxes and the paths are set here. The other fields must match
  // UpdateJob's defaults, since the four boxes start ticked.
  UpdateJob expected;
  expected.readBackFirmware = false;
  expected.configuration = false;
  expected.ipAddress = "127.0.0.1";
  expected.masterDir = dir / "MASTER";
  expected.projectDir = dir / "PROJECTS" / "Plant";
  EXPECT_EQ(window->Job(), expected);
  EXPECT_EQ(ReadFile(dir / "Ethernet_Update.xml"), JobFileText(expected));
  EXPECT_EQ(started, (std::vector<std::filesystem::path>{dir / kUpdaterProgramName}));
  // An empty argument means the updater finds the job file beside itself in the program folder.
  EXPECT_EQ(arguments, (std::vector<std::string>{""}));  // portable: the job beside the updater
  EXPECT_TRUE(OnPage2());
  EXPECT_TRUE(dialogs.shown.empty()) << dialogs.LastMessage();
}

// An installed program writes the job into the user's data folder and names it to the updater.
TEST_F(BootTCPWindow, AnInstalledProgramNamesTheJobInTheUserFolder) {
  // An installed layout: the program in bin and the user's data in data. The job file and MASTER
  // follow the data folder, while the updater stays in bin.
  app.workspace = Workspace::ForProgram(dir / "bin", dir / "data", {});
  app.workspace.CreateFolders();
  app.workspace.OpenConfiguration("Plant");
  ScriptEcho({Reply(), Reply()});
  Open();
  SetAddress("127", "0", "0", "1");
  window->Btn_PingClick();
  window->Btn_NextClick();
  window->Btn_Update->click();
  EXPECT_TRUE(std::filesystem::exists(dir / "data" / "Ethernet_Update.xml"));
  EXPECT_FALSE(std::filesystem::exists(dir / "bin" / "Ethernet_Update.xml"));
  EXPECT_EQ(started, (std::vector<std::filesystem::path>{dir / "bin" / kUpdaterProgramName}));
  // The updater gets the job's full path through --job=, since the job is not beside it.
  EXPECT_EQ(arguments, (std::vector<std::string>{"--job=" + (dir / "data" / "Ethernet_Update.xml").string()}));
  EXPECT_EQ(window->Job().masterDir, dir / "data" / "MASTER");
}

TEST_F(BootTCPWindow, AJobFileThatCannotBeWrittenStopsTheUpdate) {
  // Points the data folder at one that does not exist, so writing the job file fails.
  app.workspace.dataDir = dir / "gone";  // the job file's folder
  Open();
  // Called directly on page 1 without a ping. The failed write alone must show an error that names
  // the file, and the updater must not start.
  window->Btn_UpdateClick();
  ASSERT_EQ(dialogs.shown.size(), 1U);
  EXPECT_EQ(dialogs.shown[0].kind, ScriptedDialogs::Kind::Error);
  EXPECT_NE(dialogs.shown[0].text.find("Ethernet_Update.xml"), std::string::npos) << dialogs.shown[0].text;
  EXPECT_TRUE(started.empty());
}

TEST_F(BootTCPWindow, WhileThePingRunsTheAddressAndTheButtonsAreLocked) {
  ScriptEcho({Reply(), Reply()});
  Open();
  std::vector<bool> locked;
  // processEvents runs once per ping round, two rounds here. Each call records whether the address
  // boxes are read-only and Ping and Next are disabled at that moment.
  window->processEvents = [&] {
    locked.push_back(window->E_IP1->isReadOnly() && window->E_IP4->isReadOnly() && !window->Btn_Ping->isEnabled() &&
                     !window->Btn_Next->isEnabled());
  };
  window->Btn_PingClick();
  EXPECT_EQ(locked, (std::vector<bool>{true, true}));
  EXPECT_FALSE(window->E_IP4->isReadOnly());
  EXPECT_TRUE(window->Btn_Ping->isEnabled());
  EXPECT_TRUE(window->Btn_Next->isEnabled());
}

TEST_F(BootTCPWindow, ClosingTheWindowEndsAPingInProgress) {
  ScriptEcho({});
  Open();
  // Cancel is clicked during the first round. The ping stops after that single request, the dialog
  // ends rejected, and no result is written.
  window->processEvents = [this] { window->Btn_Cancel->click(); };
  window->Btn_PingClick();
  EXPECT_EQ(requests.size(), 1U);
  EXPECT_EQ(window->result(), QDialog::Rejected);
  EXPECT_EQ(Result(), "");
}

// Typing in an address box after a good ping withdraws both the ping and its green result.
TEST_F(BootTCPWindow, EditingTheAddressAfterAGoodPingClearsDeviceFound) {
  ScriptEcho({Reply(), Reply()});
  Open();
  window->Btn_PingClick();
  ASSERT_EQ(Result(), "Device Found!");
  // No setFocus is needed, because Press sends the key straight to the box.
  Press(window->E_IP4, QStringLiteral("1"));
  EXPECT_EQ(Result(), "");
  EXPECT_FALSE(window->Esegui_Ping);
}

// How each end of the updater's run is shown: the line beside the button and, unless it succeeded, a message.
TEST_F(BootTCPWindow, TheUpdatersEndIsShownBesideTheButton) {
  struct Case {
    ProgramRun run;
    std::string line;
    std::optional<ScriptedDialogs::Kind> kind;
    std::string messagePart;
  };
  const std::vector<Case> cases{
      {{ProgramEnd::Ended, 0}, "Update succeeded", std::nullopt, ""},
      {{ProgramEnd::Ended, 1}, "Update failed", ScriptedDialogs::Kind::Error, "exit code 1"},
      {{ProgramEnd::Ended, 2}, "Update failed", ScriptedDialogs::Kind::Error, "exit code 2"},
      {{ProgramEnd::Ended, 139}, "Update failed", ScriptedDialogs::Kind::Error, "exit code 139"},
      {{ProgramEnd::NotStarted, -1},
       "Updater not started",
       ScriptedDialogs::Kind::Error,
       (dir / kUpdaterProgramName).string()},
      {{ProgramEnd::StillRunning, -1}, "Updater still running", ScriptedDialogs::Kind::Information, "150 s"},
  };
  ScriptEcho({Reply(), Reply()});
  Open();
  window->Btn_PingClick();
  window->Btn_NextClick();
  for (const Case& c : cases) {
    updaterRun = c.run;
    dialogs.shown.clear();
    window->Btn_Update->click();
    EXPECT_EQ(linesWhileRunning.back(), "Updating...");
    EXPECT_EQ(S(window->L_Updater->text()), c.line);
    // The line is red whenever a message is expected, including the Information shown for an
    // updater still running, and green only on success.
    EXPECT_EQ(window->L_Updater->palette().color(QPalette::WindowText), c.kind ? kRed : kGreen) << c.line;
    if (!c.kind) {
      EXPECT_TRUE(dialogs.shown.empty()) << dialogs.LastMessage();
    } else {
      ASSERT_EQ(dialogs.shown.size(), 1U) << c.run.exitCode;
      EXPECT_EQ(dialogs.shown[0].kind, *c.kind);
      EXPECT_NE(dialogs.shown[0].text.find(c.messagePart), std::string::npos) << dialogs.shown[0].text;
    }
    EXPECT_TRUE(OnPage2());
  }
  // Reopening clears the line beside the button.
  Open();
  EXPECT_EQ(S(window->L_Updater->text()), "");  // a new opening starts without the last outcome
}

// With the configuration written but not read back, the user is told before anything starts and may stop.
TEST_F(BootTCPWindow, UpdatingWithoutConfigurationReadBackAsksFirst) {
  ScriptEcho({Reply(), Reply()});
  Open();
  window->Btn_PingClick();
  window->Btn_NextClick();
  window->CB_Read_Conf->setChecked(false);
  // The answers are taken in order. The first press is declined, so neither the job file nor the
  // updater is produced. The second press is confirmed and starts the updater.
  dialogs.answers = {false, true};
  window->Btn_Update->click();
  ASSERT_EQ(dialogs.shown.size(), 1U);
  EXPECT_EQ(dialogs.shown[0].kind, ScriptedDialogs::Kind::Question);
  EXPECT_NE(dialogs.shown[0].text.find("read back"), std::string::npos) << dialogs.shown[0].text;
  EXPECT_TRUE(started.empty());
  EXPECT_FALSE(std::filesystem::exists(dir / "Ethernet_Update.xml"));
  window->Btn_Update->click();
  EXPECT_EQ(started.size(), 1U);
  // Without the configuration there are no banks to verify, and nothing to ask.
  window->CB_Conf->setChecked(false);
  dialogs.shown.clear();
  window->Btn_Update->click();
  EXPECT_TRUE(dialogs.shown.empty()) << dialogs.LastMessage();
  EXPECT_EQ(started.size(), 2U);
}

// A Bank 1 that counts other points than the Bank 2 beside it (an interrupted save of an earlier compile) is
// refused before the job is written; a pair of one compile goes ahead.
TEST_F(BootTCPWindow, BanksThatDoNotBelongTogetherAreRefused) {
  const auto writeBanks = [this](std::uint32_t counted, std::uint32_t held) {
    // Writes Bank 1 and Bank 2 into Plant's bin folder. Different counts, as in 40 and 5, form a
    // mismatched pair; equal counts, as in 5 and 5, form a matching one.
    WriteBankPair(dir / "PROJECTS" / "Plant" / "bin", counted, held);
  };
  ScriptEcho({Reply(), Reply()});
  Open();
  window->Btn_PingClick();
  window->Btn_NextClick();
  writeBanks(40, 5);
  window->Btn_Update->click();
  ASSERT_EQ(dialogs.shown.size(), 1U);
  EXPECT_EQ(dialogs.shown[0].kind, ScriptedDialogs::Kind::Error);
  EXPECT_NE(dialogs.shown[0].text.find("do not belong together"), std::string::npos) << dialogs.shown[0].text;
  EXPECT_TRUE(started.empty());
  // Refused before the job is written, so no job file exists.
  EXPECT_FALSE(std::filesystem::exists(dir / "Ethernet_Update.xml"));
  // Without the configuration ticked the banks are not sent, and not checked.
  window->CB_Conf->setChecked(false);
  window->Btn_Update->click();
  EXPECT_EQ(started.size(), 1U);
  window->CB_Conf->setChecked(true);
  writeBanks(5, 5);
  dialogs.shown.clear();
  window->Btn_Update->click();
  EXPECT_TRUE(dialogs.shown.empty()) << dialogs.LastMessage();
  EXPECT_EQ(started.size(), 2U);
}

// The whole road from the main window: Update Device, ping, Next, Update, the updater started from the
// program folder and waited for, the address remembered in Tessarin.xml.
class UpdateFromMainWindow : public MainWindowFixture {
 protected:
  // Creates Plant's bin folder and a settings file whose last project is Plant, so the main window
  // opens that configuration.
  void SetUp() override {
    std::filesystem::create_directories(dir / "PROJECTS" / "Plant" / "bin");
    WriteFile(dir / "Tessarin.xml",
              "<Conf_Settings><lastproj><projectname>Plant</projectname></lastproj></Conf_Settings>");
  }
  // Runs Update Device; in the update window the ping is answered, then Next and Update are pressed.
  void RunUpdate() {
    dialogs.modal.emplace_back([](QDialog& shown) {
      auto& update = dynamic_cast<TFBootTCP&>(shown);
      update.echo = [](const std::string&, const std::string&) { return EchoResult{EchoOutcome::Reply, 1016, {}}; };
      update.E_IP1->setText(QStringLiteral("10"));
      update.E_IP2->setText(QStringLiteral("0"));
      update.E_IP3->setText(QStringLiteral("0"));
      update.E_IP4->setText(QStringLiteral("9"));
      update.Btn_Ping->click();
      update.Btn_Next->click();
      update.Btn_Update->click();
      return QDialog::Rejected;
    });
    // The main window's button that opens the update window, as the fixture's comment says.
    window->Btn_CreateBin->click();
  }
};

TEST_F(UpdateFromMainWindow, StartsTheUpdaterFromTheProgramFolderAndRemembersTheAddress) {
  Start();
  struct Call {
    std::filesystem::path program;
    std::string argument;
    std::chrono::milliseconds wait;
  };
  std::vector<Call> calls;
  // Replaces the main window's program runner, so the test sees the program, the argument and the
  // wait it is given, and the run always reports success.
  window->runProgram = [&](const std::filesystem::path& program, const std::string& argument,
                           std::chrono::milliseconds wait) {
    calls.push_back({program, argument, wait});
    return ProgramRun{ProgramEnd::Ended, 0};
  };
  RunUpdate();
  EXPECT_TRUE(dialogs.shown.empty()) << dialogs.LastMessage();
  ASSERT_EQ(calls.size(), 1U);
  EXPECT_EQ(calls[0].program, dir / kUpdaterProgramName);
  EXPECT_EQ(calls[0].argument, "");
  // 150000 ms is the 150 s named in the "still running" message.
  EXPECT_EQ(calls[0].wait, std::chrono::milliseconds(150000));
  const std::string job = ReadFile(dir / "Ethernet_Update.xml");
  EXPECT_NE(job.find("<IP_Address_Dev>10.0.0.9</IP_Address_Dev>"), std::string::npos) << job;
  EXPECT_NE(job.find((dir / "PROJECTS" / "Plant" / "bin" / "bank1.bin").string()), std::string::npos) << job;
  // The address reaches Tessarin.xml only once the main window is closed.
  window->close();
  EXPECT_NE(ReadFile(dir / "Tessarin.xml").find("<ipaddress>10.0.0.9</ipaddress>"), std::string::npos);
}

TEST_F(UpdateFromMainWindow, TheUpdaterFindsItsJobFileWhenStarted) {
  // A stand-in updater in the program folder keeps a copy of the job file it finds.
  const auto updater = WriteFile(dir / kUpdaterProgramName,
                                 "#!/bin/sh\ncp \"$(dirname \"$0\")/Ethernet_Update.xml\" "
                                 "\"$(dirname \"$0\")/seen.xml\"\n");
  // Without execute permission the script could not be started and would be reported as not
  // started.
  std::filesystem::permissions(updater, std::filesystem::perms::owner_all);
  Start();
  RunUpdate();
  EXPECT_TRUE(dialogs.shown.empty()) << dialogs.LastMessage();
  const std::string seen = ReadFile(dir / "seen.xml");
  EXPECT_NE(seen.find("<IP_Address_Dev>10.0.0.9</IP_Address_Dev>"), std::string::npos) << seen;
}

// A missing updater is named in a message (the window used to show nothing at all); the window stays on page 2.
TEST_F(UpdateFromMainWindow, AMissingUpdaterIsNamedAndTheWindowStaysOnPage2) {
  Start();
  // No updater file exists in the program folder, so the start fails. The job file is still
  // written first.
  RunUpdate();
  ASSERT_EQ(dialogs.shown.size(), 1U);
  EXPECT_EQ(dialogs.shown[0].kind, ScriptedDialogs::Kind::Error);
  EXPECT_NE(dialogs.shown[0].text.find((dir / kUpdaterProgramName).string()), std::string::npos)
      << dialogs.shown[0].text;
  EXPECT_TRUE(window->FBootTCP->Btn_Update->isVisibleTo(window->FBootTCP));
  EXPECT_EQ(S(window->FBootTCP->L_Updater->text()), "Updater not started");
  EXPECT_TRUE(std::filesystem::exists(dir / "Ethernet_Update.xml"));
}

// Clicks and keys that arrive while the updater runs are dropped, not replayed once it has ended: one press
// of "Execute update firmware" is one update. The cursor shows the wait.
TEST_F(UpdateFromMainWindow, InputDuringTheUpdateIsDroppedNotReplayed) {
  Start();
  int runs = 0;
  bool busyCursor = false;
  window->runProgram = [&](const std::filesystem::path&, const std::string&, std::chrono::milliseconds) {
    // A second run returns at once, so if input were replayed it would show up as runs == 2
    // instead of nesting further.
    if (++runs > 1) return ProgramRun{ProgramEnd::Ended, 0};  // a second update started during the first
    busyCursor =
        QGuiApplication::overrideCursor() != nullptr && QGuiApplication::overrideCursor()->shape() == Qt::WaitCursor;
    QPushButton* again = window->FBootTCP->Btn_Update;
    for (int i = 0; i < 3; ++i) {
      // Delivered now (as the window system does during a wait) and queued (as if it arrived meanwhile).
      QTest::mouseClick(again, Qt::LeftButton);
      QCoreApplication::postEvent(again, new QMouseEvent(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5),
                                                         Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
      QCoreApplication::postEvent(again, new QMouseEvent(QEvent::MouseButtonRelease, QPointF(5, 5), QPointF(5, 5),
                                                         Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
      QCoreApplication::postEvent(again, new QKeyEvent(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, " "));
      QCoreApplication::postEvent(again, new QKeyEvent(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, " "));
    }
    return ProgramRun{ProgramEnd::Ended, 0};
  };
  RunUpdate();
  // Flushes the queued events after the run has ended. If they were replayed here, runs would
  // become 2.
  QCoreApplication::processEvents();
  EXPECT_EQ(runs, 1);
  EXPECT_TRUE(busyCursor);
  // The wait cursor is removed once the updater has ended.
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
  // Once the updater has ended the windows take input again.
  QTest::mouseClick(window->FBootTCP->Btn_Update, Qt::LeftButton);
  EXPECT_EQ(runs, 2);
}

}  // namespace
}  // namespace kp::test
