// Any bytes as a group address export: reading must not crash, every address must be in three-level form
// and read back as itself, and the status must agree with the addresses found.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "knx/GroupAddressExport.h"
#include "knx/GroupAddressImport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const kp::GroupAddressRead read = kp::ParseGroupAddressExport(bytes);
  for (const kp::GroupAddressEntry& entry : read.addresses) {
    if (kp::GroupAddressThreeLevel(entry.address) != entry.address) std::abort();
    (void)kp::CellsForDatapointType(entry.dpt);
  }
  if (read.Ok() == read.addresses.empty()) std::abort();
  (void)kp::GroupAddressThreeLevel(bytes);
  (void)kp::ParseDatapointType(bytes);
  return 0;
}
