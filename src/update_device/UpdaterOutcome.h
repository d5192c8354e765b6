#pragma once

#include <filesystem>
#include <string>

#include "update_device/ProgramRunner.h"

namespace kp {

// What the update window tells the user once the wait for the updater is over.
struct UpdaterOutcome {
  bool succeeded = false;  // the updater ended with exit code 0
  std::string line;        // the short line beside the button: success, failure or still running
  std::string message;     // the explanation shown in a message box; empty after a success
};

// The outcome of one run of the updater `program`, from how the wait ended and the updater's exit code
// (0 success; 1 the converter did not answer, refused a command or read back other bytes; 2 the job or a file
// it names is unusable).
UpdaterOutcome DescribeUpdaterRun(const ProgramRun& run, const std::filesystem::path& program);

}  // namespace kp
