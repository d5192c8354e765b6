// Ethernet_Update: writes the firmware and the configuration banks into a GT40318 over UDP. It reads its
// job, Ethernet_Update.xml, from its own folder (from the per-user data folder when it is installed), or from
// the file named by --job. With a display it shows its progress
// in a window, otherwise it prints it. Exit code 0 only when every operation succeeded and every read-back
// matched; 1 when the converter did not answer, refused or read back other bytes; 2 when the job file or a
// file it names cannot be used.
//
// For tests only: KP_UPDATE_JOB names another job file, KP_UPDATE_PORTS ("APP,BOOT,BOOTSEC") replaces the
// job's ports.
#include <QApplication>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string_view>

#include "app/Workspace.h"
#include "base/Version.h"
#include "ethernet_update/ConsoleObserver.h"
#include "ethernet_update/UpdateJob.h"
#include "ethernet_update/Updater.h"
#include "ethernet_update/ui/UpdateWindow.h"
#include "update_device/JobFile.h"

namespace {

namespace fs = std::filesystem;

fs::path ExecutableDir(const char* argv0) {
  std::error_code error;
  const fs::path self = fs::read_symlink("/proc/self/exe", error);
  if (!error) return self.parent_path();
  return fs::absolute(argv0, error).parent_path();
}

std::string_view Env(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::string_view(value) : std::string_view();
}

// A window only on a real display: the offscreen and minimal platforms show nothing to anyone.
bool DisplayAvailable() {
  const std::string_view platform = Env("QT_QPA_PLATFORM");
  if (platform == "offscreen" || platform == "minimal") return false;
  return !platform.empty() || !Env("DISPLAY").empty() || !Env("WAYLAND_DISPLAY").empty();
}

constexpr const char* kUsage =
    "Usage: Ethernet_Update [--job=FILE]\n"
    "Writes the firmware and the configuration banks into a GT40318 converter over UDP, as the job file says.\n"
    "\n"
    "  --job=FILE, --job FILE  the job file (default: Ethernet_Update.xml beside this program, or in the\n"
    "                          per-user data folder when the program is installed)\n"
    "  --help                  this text\n"
    "  --version               the version\n"
    "\n"
    "Exit codes: 0 every operation succeeded; 1 the converter did not answer, refused or read back other bytes;\n"
    "2 the job file or a file it names cannot be used, or wrong arguments.\n";

// The job file named on the command line; nothing when none is named. Sets `exitCode` when the program
// must end at once (help, version, wrong arguments).
std::optional<fs::path> JobArgument(int argc, char* argv[], std::optional<int>& exitCode) {
  std::optional<fs::path> job;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument == "--help" || argument == "-h") {
      std::cout << kUsage;
      exitCode = 0;
    } else if (argument == "--version") {
      std::cout << "Ethernet_Update " << kp::kSoftwareVersion << '\n';
      exitCode = 0;
    } else if (argument.starts_with("--job=") && argument.size() > 6) {
      job = fs::path(std::string(argument.substr(6)));
    } else if (argument == "--job" && i + 1 < argc) {
      job = fs::path(argv[++i]);
    } else {
      std::cerr << "Ethernet_Update: unknown argument " << argument << "\n" << kUsage;
      exitCode = kp::updater::kExitJobInvalid;
    }
    if (exitCode) return std::nullopt;
  }
  return job;
}

}  // namespace

int main(int argc, char* argv[]) {
  using namespace kp::updater;
  std::optional<int> exitCode;
  const std::optional<fs::path> named = JobArgument(argc, argv, exitCode);
  if (exitCode) return *exitCode;
  // For tests, KP_UPDATE_JOB names the job file as --job does.
  const fs::path jobFile = named ? *named
                           : !Env("KP_UPDATE_JOB").empty()
                               ? fs::path(std::string(Env("KP_UPDATE_JOB")))
                               : kp::JobFilePath(kp::Workspace::Locate(ExecutableDir(argv[0])).dataDir);

  std::string problem;
  UpdateJob job;
  auto read = ReadUpdateJob(jobFile);
  if (auto* error = std::get_if<std::string>(&read)) {
    problem = *error;
  } else {
    job = std::move(std::get<UpdateJob>(read));
    if (!Env("KP_UPDATE_PORTS").empty()) {
      if (auto bad = OverridePorts(job, Env("KP_UPDATE_PORTS"))) problem = "KP_UPDATE_PORTS: " + *bad;
    }
  }

  if (DisplayAvailable()) {
    QApplication application(argc, argv);
    UpdateWindow window(job, ShownTitle(job), problem);
    window.show();
    if (problem.empty()) window.Start({});
    QApplication::exec();
    return window.ExitCode();
  }

  if (!problem.empty()) {
    std::cout << "Update FAILED: " << problem << std::endl;
    return kExitJobInvalid;
  }
  std::cout << ShownTitle(job) << ": converter " << job.ipText << ", " << job.operations.size() << " operation"
            << (job.operations.size() == 1 ? "" : "s") << std::endl;
  ConsoleObserver observer(std::cout, job.operations.size());
  const UpdateOutcome outcome = RunUpdate(job, observer);
  std::cout << (outcome.Succeeded() ? "Update finished: " : "Update FAILED: ") << outcome.message << std::endl;
  return outcome.exitCode;
}
