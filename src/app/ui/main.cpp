#include <QApplication>
#include <QGuiApplication>
#include <cstdio>
#include <cstdlib>

#include "app/AppState.h"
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

}  // namespace

int main(int argc, char* argv[]) {
  if (!HasDisplay()) {
    std::fputs(
        "kp40318-configurator: no display is available (DISPLAY is not set).\n"
        "Start it from a desktop session, or use the command-line tool 'kp40318' (see 'kp40318 --help').\n",
        stderr);
    return 1;
  }
  QApplication application(argc, argv);
  kp::AppState app;
  kp::QtDialogs dialogs;
  kp::TFTessarinFirmWare window(app, dialogs, QCoreApplication::applicationDirPath().toStdString());
  CenterOnScreen(window);
  window.show();
  return QApplication::exec();
}
