#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

namespace kp {

// How a started program came out of the wait.
enum class ProgramEnd {
  NotStarted,    // the program could not be started (missing, not executable)
  Ended,         // it ended within the time allowed; exitCode holds its exit code
  StillRunning,  // the time allowed ran out; it keeps running on its own
};

struct ProgramRun {
  ProgramEnd end = ProgramEnd::NotStarted;
  int exitCode = -1;
};

// Starts `program` (with `argument` as its single argument, none when empty) in this process's working
// folder and waits for it to end, at most `maxWait`, checking every 10 ms; `idle` is called at each check
// (a window uses it to repaint). A program still running when the time is up is left to run; it is reaped
// in the background when it ends.
ProgramRun RunProgramAndWait(const std::filesystem::path& program, const std::string& argument,
                             std::chrono::milliseconds maxWait, const std::function<void()>& idle = {});

// How long the update waits for the updater.
inline constexpr std::chrono::milliseconds kUpdaterMaxWait{150000};

}  // namespace kp
