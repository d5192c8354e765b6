// Any bytes as KNX_SetAccess.xml: the window's loader (as `kp40318 validate` loads it) with the window's
// OK rules, and a compile (see ProjectFileFuzz.h).
#include "ProjectFileFuzz.h"
#include "knx/KnxAccess.h"
#include "table/TableDocument.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes = kp::fuzz::Bytes(data, size);
  kp::PointTable table(kp::KnxWriteSchema());
  kp::TableDocument document(kp::KnxAccessBinding(), {nullptr, &table});
  const kp::TableLoad& load = document.Load(kp::fuzz::WriteInput("KNX_SetAccess.xml", bytes));
  if (!load.found) std::abort();
  if (!load.error) (void)kp::ValidateKnxAccess(table);
  (void)document.LoadNotice();
  kp::fuzz::CompileWith("KNX_SetAccess.xml", bytes);
  return 0;
}
