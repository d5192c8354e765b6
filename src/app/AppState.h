#pragma once

#include "app/Settings.h"
#include "base/TextGrid.h"
#include "app/Workspace.h"
#include "lang/TextTable.h"

namespace kp {

// Run-time options of the options window: off at every start, never stored.
struct RuntimeOptions {
  bool enterJumpsToNextField = false;
  bool autoSizeOnDoubleClick = false;
};

// The program-wide state that lives from start-up to shut-down: the text table, the folders and the open
// configuration, the remembered settings, the row clipboard shared by every table editor and the run-time
// options. The windows share one instance; tests make their own.
struct AppState {
  TextTable texts;
  Workspace workspace;
  Settings settings;
  RowClipboard clipboard;
  RuntimeOptions options;

  const std::string& Text(std::int32_t index) const { return texts.Text(index); }
};

}  // namespace kp
