#pragma once

#include <gtest/gtest.h>

#include <filesystem>

#include "app/AppState.h"
#include "family/can/CanFrames.h"
#include "support/ScriptedDialogs.h"
#include "support/TempDir.h"

namespace kp::test {

// A configuration folder open in a program state of its own, and scripted dialogs: CAN windows are created on
// it and driven through their handlers.
class CanWindowTest : public testing::Test {
 protected:
  CanWindowTest() {
    app.texts.LoadDefaultTexts();
    app.workspace.projectsRoot = dir.Path();
    app.workspace.projectDir = dir / "plant";
    std::filesystem::create_directories(app.workspace.projectDir);
    app.workspace.SetFiles();
  }
  std::filesystem::path FramesFile(CanDirection direction) const { return CanFramesPath(app.workspace, direction); }
  std::filesystem::path InfoFile(CanDirection direction) const { return CanInfoPath(app.workspace, direction); }

  TempDir dir;
  AppState app;
  ScriptedDialogs dialogs;
};

}  // namespace kp::test
