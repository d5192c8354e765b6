// Any bytes as a language file: decoding and applying them must neither crash nor change the table's size.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "base/TextDecoding.h"
#include "lang/TextTable.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static kp::TextTable table;
  table.LoadDefaultTexts();
  table.ApplyLanguageText(kp::DecodeTextFile(std::string_view(reinterpret_cast<const char*>(data), size)));
  if (table.Size() != kp::TextTableSize) std::abort();
  return 0;
}
