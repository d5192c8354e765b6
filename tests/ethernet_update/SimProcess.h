#pragma once

// The simulator and the updater as real processes: the simulator on 127.0.0.1, on ports the system chooses,
// stopped with SIGTERM; the updater started in the background, its output in a file.

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/TempDir.h"

extern char** environ;

namespace kp::test {

inline std::filesystem::path BinDir() { return KP_BIN_DIR; }

class SimProcess {
 public:
  // Starts gt40318-sim with `options`; Ports() is empty when it did not come up.
  SimProcess(const std::filesystem::path& dir, std::vector<std::string> options) : dir_(dir) {
    std::error_code ignored;
    std::filesystem::remove(dir / "ports.txt", ignored);  // an earlier simulator's
    std::vector<std::string> args = {(BinDir() / "gt40318-sim").string(),
                                     "--address",
                                     "127.0.0.1",
                                     "--app-port",
                                     "0",
                                     "--boot-port",
                                     "0",
                                     "--boot-port-sec",
                                     "0",
                                     "--ports-file",
                                     (dir / "ports.txt").string(),
                                     "--dump",
                                     (dir / "flash.bin").string(),
                                     "--quiet"};
    args.insert(args.end(), options.begin(), options.end());
    std::vector<char*> argv;
    for (auto& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    if (posix_spawn(&pid_, argv[0], nullptr, nullptr, argv.data(), environ) != 0) pid_ = -1;
    // The simulator writes its ports once it listens.
    for (int i = 0; i < 500 && pid_ > 0 && ports_.empty(); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      std::string text = ReadFile(dir / "ports.txt");
      if (!text.empty() && text.back() == '\n') ports_ = text.substr(0, text.size() - 1);
    }
  }
  SimProcess(const SimProcess&) = delete;
  SimProcess& operator=(const SimProcess&) = delete;
  ~SimProcess() { Stop(); }

  // "APP,BOOT,BOOTSEC" as KP_UPDATE_PORTS takes them.
  const std::string& Ports() const { return ports_; }

  // Stops the simulator; it writes its flash dump on the way out. Returns its exit code.
  int Stop() {
    if (pid_ <= 0) return exitCode_;
    kill(pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return exitCode_;
  }

  // Waits up to `timeout` for the simulator to end by itself (its power failed); its exit code then, or
  // nothing when it still runs.
  std::optional<int> WaitForExit(std::chrono::milliseconds timeout) {
    if (pid_ <= 0) return exitCode_;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return exitCode_;
      }
      if (std::chrono::steady_clock::now() > deadline) return std::nullopt;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }

  std::string Flash() const { return ReadFile(dir_ / "flash.bin"); }

 private:
  std::filesystem::path dir_;
  pid_t pid_ = -1;
  std::string ports_;
  int exitCode_ = -1;
};

// A command run by the shell in the background, its standard output and error in `output`.
class BackgroundProcess {
 public:
  BackgroundProcess(const std::string& commandLine, std::filesystem::path output) : output_(std::move(output)) {
    std::string shell = "/bin/sh";
    std::string dashC = "-c";
    // exec: the shell becomes the command, so killing it kills the command.
    std::string command = "exec " + commandLine + " > '" + output_.string() + "' 2>&1";
    char* argv[] = {shell.data(), dashC.data(), command.data(), nullptr};
    if (posix_spawn(&pid_, argv[0], nullptr, nullptr, argv, environ) != 0) pid_ = -1;
  }
  BackgroundProcess(const BackgroundProcess&) = delete;
  BackgroundProcess& operator=(const BackgroundProcess&) = delete;
  ~BackgroundProcess() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }

  // Waits for the end; the exit code (-1 when killed).
  int Wait() {
    if (pid_ > 0) {
      int status = 0;
      waitpid(pid_, &status, 0);
      pid_ = -1;
      code_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    return code_;
  }
  std::string Output() const { return ReadFile(output_); }

 private:
  std::filesystem::path output_;
  pid_t pid_ = -1;
  int code_ = -1;
};

}  // namespace kp::test
