#pragma once

// The simulator as a real process on 127.0.0.1, on ports the system chooses, stopped with SIGTERM.

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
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

  std::string Flash() const { return ReadFile(dir_ / "flash.bin"); }

 private:
  std::filesystem::path dir_;
  pid_t pid_ = -1;
  std::string ports_;
  int exitCode_ = -1;
};

}  // namespace kp::test
