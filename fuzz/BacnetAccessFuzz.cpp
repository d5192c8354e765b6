// Any bytes as BACnet_Master_Access.xml, for both BACnet types: the window's loader (as `kp40318 validate`
// loads it) with the window's OK rules, and a compile (see ProjectFileFuzz.h).
#include "ProjectFileFuzz.h"
#include "bacnet/BacnetAccess.h"
#include "table/TableDocument.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes = kp::fuzz::Bytes(data, size);
  const std::filesystem::path file = kp::fuzz::WriteInput("BACnet_Master_Access.xml", bytes);
  for (const int type : {kp::kBacnetIp, kp::kBacnetMstp}) {
    kp::BacnetAccessTable tables(type);
    kp::TableDocument document(kp::BacnetAccessBinding(), {&tables.read, &tables.write});
    const kp::TableLoad& load = document.Load(file);
    if (!load.found) std::abort();
    if (!load.error) (void)kp::ValidateBacnetAccessTables(tables);
  }
  kp::fuzz::CompileWith("BACnet_Master_Access.xml", bytes);
  return 0;
}
