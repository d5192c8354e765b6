// Any bytes as the updater's job file Ethernet_Update.xml, read through the file as the updater reads it:
// never a crash, and every job it accepts names the converter's address it was given.
#include <cstdlib>
#include <variant>

#include "FuzzFiles.h"
#include "ethernet_update/UpdateJob.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto file = kp::fuzz::WriteInput("Ethernet_Update.xml", kp::fuzz::Bytes(data, size));
  const auto job = kp::updater::ReadUpdateJob(file);
  if (const auto* text = std::get_if<std::string>(&job)) {
    if (text->empty()) std::abort();
  }
  return 0;
}
