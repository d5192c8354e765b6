// Any bytes as the chosen language's file, loaded as start-up loads it: from the language folder, bounded in
// size, decoded by its byte-order mark. The table keeps its 2700 entries and the name stays a plain file name.
#include <cstdlib>

#include "FuzzFiles.h"
#include "lang/TextTable.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::error_code error;
  std::filesystem::create_directories(kp::fuzz::Folder() / "LANGUAGE", error);
  kp::fuzz::WriteInput("LANGUAGE/Deutsch.lng", kp::fuzz::Bytes(data, size));
  static kp::TextTable table;
  std::string name = "Deutsch";
  (void)table.LoadLanguage(kp::fuzz::Folder() / "LANGUAGE", name);
  if (table.Size() != kp::TextTableSize || name != "Deutsch") std::abort();
  (void)table.AddedTranslation("bank_pair_mismatch");
  // The input's first line as a language name: anything but a plain name falls back to English.
  const std::string_view bytes = kp::fuzz::Bytes(data, size);
  name = std::string(bytes.substr(0, bytes.find('\n')));
  const bool plain = kp::IsLanguageName(name);
  (void)table.LoadLanguage(kp::fuzz::Folder() / "LANGUAGE", name);
  if (!plain && name != "English") std::abort();
  return 0;
}
