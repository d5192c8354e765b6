// Any bytes as Tessarin.xml: reading never fails (a broken file gives the defaults), and what is written back
// reads back as the same values.
#include <algorithm>
#include <cstdlib>

#include "FuzzFiles.h"
#include "app/Settings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const kp::Settings read = kp::ReadSettings(kp::fuzz::WriteInput("Tessarin.xml", kp::fuzz::Bytes(data, size)));
  const std::filesystem::path copy = kp::fuzz::Folder() / "Tessarin-copy.xml";
  if (kp::WriteSettings(copy, read)) std::abort();
  kp::Settings again = kp::ReadSettings(copy);
  if (!(again == read)) {
    // Values that XML cannot carry (control characters) may not survive; anything else must.
    const auto plain = [](const std::string& text) {
      return std::ranges::all_of(
          text, [](char c) { return static_cast<unsigned char>(c) >= 0x20 || c == '\t' || c == '\n'; });
    };
    if (plain(read.projectName) && plain(read.lastIpAddress) && plain(read.languageName) && plain(read.edeFolder) &&
        plain(read.gaFolder)) {
      std::abort();
    }
  }
  return 0;
}
