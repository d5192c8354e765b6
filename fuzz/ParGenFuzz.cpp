// Any bytes as ParGen.xml: the window's loader, the BACnet type the point-table windows read from it, and a
// compile (see ProjectFileFuzz.h).
#include "ProjectFileFuzz.h"
#include "bacnet/BacnetAccess.h"
#include "params/ParGen.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes = kp::fuzz::Bytes(data, size);
  const std::filesystem::path file = kp::fuzz::WriteInput("ParGen.xml", bytes);
  const kp::ParGenLoad load = kp::LoadParGen(file);
  if (!load.found) std::abort();
  if (!load.error) {
    (void)kp::ValidateCommParameters(load.params);
    // What the window saves of what it loaded reads back as itself.
    const std::string saved = kp::ParGenXml(load.params);
    const kp::ParGenLoad again = kp::LoadParGen(kp::fuzz::WriteInput("saved.xml", saved));
    if (again.error || kp::ParGenXml(again.params) != saved) std::abort();
  }
  (void)kp::ReadBacnetType(file);
  kp::fuzz::CompileWith("ParGen.xml", bytes);
  return 0;
}
