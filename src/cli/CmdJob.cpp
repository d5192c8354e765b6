// kp40318 job PROJECT_DIR --ip ADDRESS: writes the updater's job file Ethernet_Update.xml exactly as the
// update window writes it, so that an update can be scripted (compile, job, then start Ethernet_Update).
#include <fmt/format.h>
#include <fmt/ranges.h>

#include <CLI/CLI.hpp>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <system_error>
#include <vector>

#include "app/Workspace.h"
#include "cli/Cli.h"
#include "compiler/BankInspect.h"
#include "compiler/Compiler.h"
#include "update_device/DeviceAddress.h"
#include "update_device/JobFile.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace kp::cli {
namespace {

struct JobArguments {
  std::string projectDir;
  std::string ipAddress;
  std::string programDir;
  bool noFirmware = false;
  bool noConfiguration = false;
  bool noReadBackFirmware = false;
  bool noReadBackConfiguration = false;
};

// The folder of this tool's executable, where the updater and its job file belong; empty when unknown.
std::filesystem::path OwnFolder() {
  std::error_code error;
#ifdef _WIN32
  std::wstring buffer(32768, L'\0');
  const DWORD size = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
  if (size == 0 || size >= buffer.size()) return {};
  buffer.resize(size);
  return std::filesystem::path(buffer).parent_path();
#else
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::filesystem::path{} : self.parent_path();
#endif
}

// An absolute folder without a trailing separator: the updater runs elsewhere and joins file names to it.
std::filesystem::path AbsoluteFolder(const std::string& folder) {
  std::error_code error;
  std::filesystem::path path = std::filesystem::absolute(folder, error).lexically_normal();
  if (!path.has_filename() && path.has_parent_path() && path != path.root_path()) path = path.parent_path();
  return path;
}

std::string Describe(const UpdateJob& job) {
  std::vector<std::string> parts;
  const char* firmwareRead = job.readBackFirmware ? " (read back)" : "";
  const char* configurationRead = job.readBackConfiguration ? " (read back)" : "";
  if (job.firmware) parts.push_back(fmt::format("firmware{}", firmwareRead));
  if (job.configuration) {
    parts.push_back(fmt::format("bank 2{}", configurationRead));
    parts.push_back(fmt::format("bank 1{}", configurationRead));
  }
  return parts.empty() ? "none" : fmt::format("{}", fmt::join(parts, ", "));
}

}  // namespace

void RegisterJobCommand(CLI::App& app, Registry& registry) {
  auto args = std::make_shared<JobArguments>();
  CLI::App* command = app.add_subcommand(
      "job", "Write the updater's job file Ethernet_Update.xml for a configuration, as the update window does");
  command->add_option("PROJECT_DIR", args->projectDir, "The configuration folder (its bin folder holds the banks)")
      ->required()
      ->check(CLI::ExistingDirectory);
  command->add_option("--ip", args->ipAddress, "The converter's IPv4 address, four numbers 0 to 255 (no host names)")
      ->required()
      ->check(CLI::Validator(
          [](const std::string& text) {
            return IsNumericIpv4(text)
                       ? std::string{}
                       : fmt::format(R"("{}" is not an IPv4 address (four numbers 0 to 255 separated by "."))", text);
          },
          "ADDRESS"));
  command
      ->add_option("--program-dir", args->programDir,
                   "The folder of the updater, which gets the job file and holds MASTER/sim40318.sim "
                   "(default: this tool's folder; when installed, the per-user data folder)")
      ->check(CLI::ExistingDirectory);
  command->add_flag("--no-firmware", args->noFirmware, "Do not write the firmware image");
  command->add_flag("--no-configuration", args->noConfiguration, "Do not write bank 2 and bank 1");
  command->add_flag("--no-read-back-firmware", args->noReadBackFirmware, "Do not read the firmware back");
  command->add_flag("--no-read-back-configuration", args->noReadBackConfiguration,
                    "Do not read the configuration back");
  command->footer(
      "Exit codes: 0 written; 1 the job file could not be written, or bin/bank1.bin and bin/bank2.bin do not "
      "belong together (nothing is written then); 2 bad arguments (also an address that is not a numeric IPv4 "
      "address).");
  registry[command] = [args](Streams& io) {
    // Without --program-dir: the folder where the configurator beside this tool keeps its data (this tool's
    // own folder in portable use, the per-user data folder when installed).
    const std::filesystem::path ownFolder = args->programDir.empty() ? OwnFolder() : std::filesystem::path{};
    if (args->programDir.empty() && ownFolder.empty()) {
      io.err << "kp40318: cannot tell this tool's own folder; give it with --program-dir\n";
      return kExitFailed;
    }
    const std::filesystem::path programDir =
        args->programDir.empty() ? Workspace::Locate(ownFolder).dataDir : AbsoluteFolder(args->programDir);
    std::error_code created;
    if (args->programDir.empty()) std::filesystem::create_directories(programDir, created);  // a first use
    UpdateJob job;
    job.firmware = !args->noFirmware;
    job.readBackFirmware = !args->noReadBackFirmware;
    job.configuration = !args->noConfiguration;
    job.readBackConfiguration = !args->noReadBackConfiguration;
    job.ipAddress = args->ipAddress;
    job.masterDir = Workspace::ForProgramDir(programDir).masterDir;  // MASTER of the data folder
    job.projectDir = AbsoluteFolder(args->projectDir);
    // The updater flashes both banks as they lie: a Bank 1 that counts points another Bank 2 does not hold
    // would send the converter past its table. Once both files exist they must belong together.
    if (job.configuration) {
      const std::filesystem::path binDir = job.projectDir / "bin";
      std::error_code error1;
      std::error_code error2;
      if (std::filesystem::exists(binDir / kBank1FileName, error1) &&
          std::filesystem::exists(binDir / kBank2FileName, error2)) {
        if (const auto mismatch = CheckBankFiles(binDir)) {
          io.err << "kp40318: " << BankPairMessage(binDir, *mismatch) << '\n';
          return kExitFailed;
        }
      }
    }
    if (const auto error = WriteJobFile(job, programDir)) {
      io.err << "kp40318: " << *error << '\n';
      return kExitFailed;
    }
    io.out << fmt::format("Job file: {}\n", JobFilePath(programDir).string());
    io.out << fmt::format("Converter: {}\n", job.ipAddress);
    io.out << fmt::format("Operations: {}\n", Describe(job));
    // The updater needs these files when it runs; say so now rather than let it fail later.
    for (const auto& file : OperationFiles(job)) {
      std::error_code error;
      if (!std::filesystem::is_regular_file(file, error)) {
        io.err << fmt::format("kp40318: warning: {} does not exist (yet)\n", file.string());
      }
    }
    return io.out ? kExitOk : kExitFailed;
  };
}

}  // namespace kp::cli
