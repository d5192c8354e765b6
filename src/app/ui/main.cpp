#include <QApplication>
#include <QCommandLineParser>
#include <QEvent>
#include <QGuiApplication>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string_view>

#include "app/AppState.h"
#include "app/Configurations.h"
#include "app/Identity.h"
#include "app/ui/Dialogs.h"
#include "app/ui/Style.h"
#include "app/ui/UTessarinFirmWare.h"

namespace {

bool HasDisplay() {
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  if (platform != nullptr && *platform != '\0') return true;
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (x11 != nullptr && *x11 != '\0') || (wayland != nullptr && *wayland != '\0');
}

// --help and --version answer without a display.
bool AsksOnlyForText(int argc, char* argv[]) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument == "--help" || argument == "-h" || argument == "--help-all" || argument == "--version" ||
        argument == "-v") {
      return true;
    }
  }
  return false;
}

// With KP_QUIT_WHEN_SHOWN=1 the program ends as soon as its main window has been painted the first time,
// without saving the settings: start-up is measured with it (bench/startup.sh).
class QuitWhenShown final : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // The paint is put on the screen once this event is handled; the program ends on the next turn.
    if (event->type() == QEvent::Paint && !quitting_) {
      quitting_ = true;
      startTimer(0);
    }
    return QObject::eventFilter(watched, event);
  }
  void timerEvent(QTimerEvent* /*event*/) override { QCoreApplication::exit(0); }

 private:
  bool quitting_ = false;
};

// What the configurator keeps for as long as it runs: its state, its dialogs and its main window.
struct Session {
  kp::TFTessarinFirmWare& Open(const kp::Workspace& workspace) {
    window = std::make_unique<kp::TFTessarinFirmWare>(app, dialogs, workspace);
    return *window;
  }

  kp::AppState app;
  kp::QtDialogs dialogs;
  std::unique_ptr<kp::TFTessarinFirmWare> window;
};

bool QuitWhenShownRequested() { return qEnvironmentVariable("KP_QUIT_WHEN_SHOWN") == QStringLiteral("1"); }

}  // namespace

int main(int argc, char* argv[]) {
  if (!HasDisplay() && AsksOnlyForText(argc, argv)) qputenv("QT_QPA_PLATFORM", "offscreen");
  if (!HasDisplay()) {
    std::fputs(
        "kp40318-configurator: no display is available (DISPLAY is not set).\n"
        "Start it from a desktop session, or use the command-line tool 'kp40318' (see 'kp40318 --help').\n",
        stderr);
    return 1;
  }
  QApplication application(argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("kp40318-configurator"));
  QCoreApplication::setApplicationVersion(QString::fromLatin1(kp::SoftwareVersion));

  QCommandLineParser parser;
  parser.setApplicationDescription(
      QStringLiteral("The configurator of the GT40318 converter (KP40318, BACnet Master / KNX - Converter).\n"
                     "Keeps its configurations in PROJECTS beside the program when that folder is writable, "
                     "else in $XDG_DATA_HOME/kp40318 (~/.local/share/kp40318).\n"
                     "Environment: KP_QUIT_WHEN_SHOWN=1 ends the program as soon as its main window is shown "
                     "(for timing the start-up)."));
  parser.addHelpOption();
  parser.addVersionOption();
  const QCommandLineOption familyOption(
      QStringLiteral("family"),
      QStringLiteral("Also offer the editors and generators of the sibling converters (PROFINET XML name, ...) in "
                     "a list beside the steps; like steps 2 to 5 they need an open configuration."));
  parser.addOption(familyOption);
  parser.addPositionalArgument(QStringLiteral("configuration"),
                               QStringLiteral("A configuration to open at start: its name, or its folder in PROJECTS."),
                               QStringLiteral("[configuration]"));
  parser.process(application);

  // The program's state and windows live until the process ends and are never taken apart: at exit the system
  // takes their memory back at once, where deleting some thirty windows widget by widget would cost about as
  // much as creating them. Nothing is lost by it: the main window writes the settings when it is closed,
  // before the event loop ends, and QApplication still ends as usual (it hands the clipboard to the desktop).
  static auto* const session = new Session;
  kp::AppState& app = session->app;
  const kp::Workspace workspace = kp::Workspace::Locate(QCoreApplication::applicationDirPath().toStdString());
  kp::TFTessarinFirmWare& window = session->Open(workspace);
  if (parser.isSet(familyOption)) window.EnableFamily();
  const QStringList positional = parser.positionalArguments();
  if (!positional.isEmpty()) {
    const std::string folder = positional.front().toStdString();
    if (const auto name = kp::ConfigurationOfFolder(app.workspace.projectsRoot, folder)) {
      window.OpenConfigurationAtStart(*name);
    } else {
      std::fprintf(stderr, "kp40318-configurator: %s is not a configuration in %s; starting without it.\n",
                   folder.c_str(), app.workspace.projectsRoot.c_str());
    }
  }
  CenterOnScreen(window);
  QuitWhenShown quitWhenShown;
  if (QuitWhenShownRequested()) window.installEventFilter(&quitWhenShown);
  window.show();
  return QApplication::exec();
}
