// Any bytes as an EDE file: reading must not crash, every kept object must be of a known type with the
// initial marks, the counts, the dropped lines and the status must agree, and the reading must name lines of
// the file. Any bytes as one data line: fields 1 to 15 hold no ";" and no field has blanks around it; split
// with quoting, the line gives at least one field and no more than its separators plus one.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "bacnet/Ede.h"
#include "base/NumberRule.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const kp::EdeRead read = kp::ParseEde(bytes);
  for (const kp::TBACnet_Var& v : read.objects) {
    if (!kp::IsImportableObjectType(v.object_type) || !v.import || !v.read || v.write != v.commandable) std::abort();
  }
  if (read.Ok() != !read.objects.empty()) std::abort();
  if (read.objects.size() + read.droppedLines != read.dataLines) std::abort();
  if (read.dropped.size() != read.droppedLines) std::abort();
  for (const kp::EdeDropped& d : read.dropped) {
    if (d.line < read.reading.dataStart || kp::EdeDropReasonText(d).empty()) std::abort();
  }
  if (read.Ok() && read.reading.kind == kp::EdeReading::Kind::None) std::abort();
  if (kp::EdeReadingText(read.reading).empty()) std::abort();

  const auto fields = kp::SplitEdeLine(bytes);
  for (std::size_t k = 0; k < fields.size(); ++k) {
    if (kp::Trim(fields[k]).size() != fields[k].size()) std::abort();
    if (k + 1 < fields.size() && fields[k].find(';') != std::string_view::npos) std::abort();
  }
  for (const char separator : {';', ',', '\t'}) {
    const auto quoted = kp::SplitQuotedLine(bytes, separator);
    const auto separators = static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), separator));
    if (quoted.empty() || quoted.size() > separators + 1) std::abort();
  }
  return 0;
}
