/*
 * Starts a program with posix_spawn and polls it with non-blocking waitpid every 10 ms, calling
 * idle between polls, until it ends or the time allowed runs out. A program still running at that
 * point is handed to a detached thread that blocks in waitpid to reap it.
 */
#include "update_device/ProgramRunner.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <thread>
#include <vector>

extern char** environ;  // NOLINT(readability-redundant-declaration): POSIX declares it nowhere else

namespace kp {

ProgramRun RunProgramAndWait(const std::filesystem::path& program, const std::string& argument,
                             std::chrono::milliseconds maxWait, const std::function<void()>& idle) {
  std::string path = program.string();
  std::string arg = argument;
  // argv points into the local copies path and arg, which outlive the spawn call.
  std::vector<char*> argv{path.data()};
  if (!arg.empty()) argv.push_back(arg.data());
  argv.push_back(nullptr);

  pid_t child = 0;
  if (::posix_spawn(&child, path.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return {};

  const auto start = std::chrono::steady_clock::now();
  for (;;) {
    int status = 0;
    const pid_t done = ::waitpid(child, &status, WNOHANG);
    if (done == child) {
      if (WIFEXITED(status)) return {ProgramEnd::Ended, WEXITSTATUS(status)};
      // A signal end is reported as 128 plus the signal number, e.g. 137 for signal 9.
      return {ProgramEnd::Ended, 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0)};
    }
    if (done < 0 && errno != EINTR) return {ProgramEnd::Ended, -1};
    if (std::chrono::steady_clock::now() - start >= maxWait) {
      std::thread([child] {
        int ended = 0;
        while (::waitpid(child, &ended, 0) < 0 && errno == EINTR) {
        }
      }).detach();
      return {ProgramEnd::StillRunning, -1};
    }
    if (idle) idle();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

}  // namespace kp
