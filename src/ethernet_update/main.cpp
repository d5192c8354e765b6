// Ethernet_Update: writes the firmware and the configuration banks into a GT40318 over UDP. It reads its
// job, Ethernet_Update.xml, from its own folder and takes no arguments. With a display it shows its progress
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
#include <string_view>

#include "ethernet_update/ConsoleObserver.h"
#include "ethernet_update/UpdateJob.h"
#include "ethernet_update/Updater.h"
#include "ethernet_update/ui/UpdateWindow.h"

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

}  // namespace

int main(int argc, char* argv[]) {
  using namespace kp::updater;
  const fs::path jobFile = Env("KP_UPDATE_JOB").empty() ? ExecutableDir(argv[0]) / kJobFileName
                                                        : fs::path(std::string(Env("KP_UPDATE_JOB")));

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
    UpdateWindow window(job, job.title.empty() ? "Ethernet Update" : job.title, problem);
    window.show();
    if (problem.empty()) window.Start({});
    QApplication::exec();
    return window.ExitCode();
  }

  if (!problem.empty()) {
    std::cout << "Update FAILED: " << problem << std::endl;
    return kExitJobInvalid;
  }
  std::cout << (job.title.empty() ? "Ethernet Update" : job.title) << ": converter " << job.ipText << ", "
            << job.operations.size() << " operation" << (job.operations.size() == 1 ? "" : "s") << std::endl;
  ConsoleObserver observer(std::cout, job.operations.size());
  const UpdateOutcome outcome = RunUpdate(job, observer);
  std::cout << (outcome.Succeeded() ? "Update finished: " : "Update FAILED: ") << outcome.message << std::endl;
  return outcome.exitCode;
}
