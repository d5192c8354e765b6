#pragma once

#include <gtest/gtest.h>

#include <QLabel>
#include <filesystem>
#include <memory>

#include "app/AppState.h"
#include "app/ui/UTessarinFirmWare.h"
#include "support/ScriptedDialogs.h"
#include "support/TempDir.h"

namespace kp::test {

// A program folder in a temporary directory and the main window started in it.
class MainWindowFixture : public testing::Test {
 protected:
  // Starts the main window; its version check never leaves the machine in tests.
  void Start() {
    window = std::make_unique<TFTessarinFirmWare>(app, dialogs, dir.Path());
    window->checkVersion = [](const VersionCheckDone& done) { done(false); };
  }
  // Starts the main window with the configuration "Plant" (an empty folder) remembered as the last one open.
  void StartWithPlantOpen() {
    std::filesystem::create_directories(dir / "PROJECTS" / "Plant");
    WriteFile(dir / "Tessarin.xml",
              "<Conf_Settings><lastproj><projectname>Plant</projectname></lastproj></Conf_Settings>");
    Start();
  }
  void TearDown() override {
    if (window) window->setAttribute(Qt::WA_DeleteOnClose, false);
    window.reset();
  }
  std::string Label1() const { return S(window->L_Name_Conf->text()); }
  std::string Label2() const { return S(window->L_Name_Conf_L2->text()); }

  TempDir dir;
  AppState app;
  ScriptedDialogs dialogs;
  std::unique_ptr<TFTessarinFirmWare> window;
};

}  // namespace kp::test
