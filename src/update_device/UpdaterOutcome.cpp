/*
 * Turns one updater run, whether it ended, never started or was still running, into the success
 * flag, the short status line and the message-box text the update window shows.
 */
#include "update_device/UpdaterOutcome.h"

#include <chrono>

#include "lang/AddedTexts.h"

namespace kp {

UpdaterOutcome DescribeUpdaterRun(const ProgramRun& run, const std::filesystem::path& program) {
  using enum Added;
  // How the wait ended is checked first, because the exit code means something only once the
  // program has actually ended.
  switch (run.end) {
    case ProgramEnd::NotStarted:
      return {false, std::string(AddedText(UpdaterLineNotStarted)), AddedText(UpdaterNotStarted, program.string())};
    case ProgramEnd::StillRunning:
      return {
          false, std::string(AddedText(UpdaterLineStillRunning)),
          AddedText(UpdaterStillRunning, std::chrono::duration_cast<std::chrono::seconds>(kUpdaterMaxWait).count())};
    case ProgramEnd::Ended:
      break;
  }
  switch (run.exitCode) {
    case 0:
      return {true, std::string(AddedText(UpdaterLineSucceeded)), {}};
    case 1:
      return {false, std::string(AddedText(UpdaterLineFailed)), std::string(AddedText(UpdaterFailed))};
    case 2:
      return {false, std::string(AddedText(UpdaterLineFailed)), std::string(AddedText(UpdaterRefusedJob))};
    // Any other code is reported by its number in the message.
    default:
      return {false, std::string(AddedText(UpdaterLineFailed)), AddedText(UpdaterOtherExit, run.exitCode)};
  }
}

}  // namespace kp
