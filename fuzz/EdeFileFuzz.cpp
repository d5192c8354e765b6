// Any bytes as an EDE file: reading must not crash, every kept object must be of a known type with the
// initial marks, and the counts and the status must agree. Any bytes as one data line: fields 1 to 15
// hold no ";" and no field has blanks around it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "base/NumberRule.h"
#include "bacnet/Ede.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const kp::EdeRead read = kp::ParseEde(bytes);
  for (const kp::TBACnet_Var& v : read.objects) {
    if (!kp::IsImportableObjectType(v.object_type) || !v.import || !v.read || v.write != v.commandable) std::abort();
  }
  if (read.Ok() != !read.objects.empty()) std::abort();
  if (read.objects.size() + read.droppedLines != read.dataLines) std::abort();

  const auto fields = kp::SplitEdeLine(bytes);
  for (std::size_t k = 0; k < fields.size(); ++k) {
    if (kp::Trim(fields[k]).size() != fields[k].size()) std::abort();
    if (k + 1 < fields.size() && fields[k].find(';') != std::string_view::npos) std::abort();
  }
  return 0;
}
