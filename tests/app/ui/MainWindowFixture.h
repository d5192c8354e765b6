#pragma once

#include <gtest/gtest.h>

#include <QLabel>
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
    window->checkVersion = [] { return false; };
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
