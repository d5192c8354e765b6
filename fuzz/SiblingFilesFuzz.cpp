// Any bytes as one file of a configuration folder (the first byte chooses which of the twenty, the siblings'
// tables included), checked by `kp40318 validate` as each window loads and checks it. Never a crash; the
// exit code is one of the documented ones.
#include <cstdlib>
#include <sstream>

#include "FuzzFiles.h"
#include "app/Workspace.h"
#include "cli/Cli.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::filesystem::path project = kp::fuzz::Folder() / "siblings";
  std::error_code error;
  std::filesystem::remove_all(project, error);
  std::filesystem::create_directories(project, error);
  const char* name = kp::kConfigurationFileNames[data[0] % kp::kConfigurationFileNames.size()];
  kp::fuzz::WriteInput("siblings/" + std::string(name), kp::fuzz::Bytes(data + 1, size - 1));
  const std::string folder = project.string();
  const char* args[] = {"kp40318", "validate", folder.c_str()};
  std::ostringstream out;
  std::ostringstream err;
  const int code = kp::cli::RunCli(3, args, out, err);
  if (code < 0 || code > 2) std::abort();
  return 0;
}
