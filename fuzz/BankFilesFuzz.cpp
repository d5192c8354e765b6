// Any bytes as bank files: `kp40318 inspect` on one file (text and JSON), and the pair check before an update
// on the input split in two (the first two bytes say where).
#include <algorithm>
#include <cstdlib>
#include <sstream>

#include "FuzzFiles.h"
#include "cli/Cli.h"
#include "compiler/BankInspect.h"

namespace {

int Run(std::initializer_list<const char*> args) {
  std::ostringstream out;
  std::ostringstream err;
  return kp::cli::RunCli(static_cast<int>(args.size()), args.begin(), out, err);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes = kp::fuzz::Bytes(data, size);
  const std::string file = kp::fuzz::WriteInput("bank.bin", bytes).string();
  const int text = Run({"kp40318", "inspect", file.c_str()});
  const int json = Run({"kp40318", "inspect", file.c_str(), "--json"});
  if (text != json || (text != 0 && text != 1)) std::abort();

  if (size < 2) return 0;
  const std::string_view rest = bytes.substr(2);
  const std::size_t split = std::min<std::size_t>(rest.size(), ((std::size_t{data[0]} << 8U) | data[1]) * 4);
  std::error_code error;
  std::filesystem::create_directories(kp::fuzz::Folder() / "bin", error);
  kp::fuzz::WriteInput("bin/bank1.bin", rest.substr(0, split));
  kp::fuzz::WriteInput("bin/bank2.bin", rest.substr(split));
  const auto mismatch = kp::CheckBankFiles(kp::fuzz::Folder() / "bin");
  if (mismatch && mismatch->reason.empty()) std::abort();
  return 0;
}
