#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kp {

// Number of entries of the text table; valid indices are 0 to TextTableSize - 1.
inline constexpr std::int32_t TextTableSize = 2700;

// The largest language file that is read. A complete translation is a few hundred kilobytes; the bound keeps
// a file that is no language file from filling the memory.
inline constexpr std::uintmax_t kMaxLanguageFileSize = std::uintmax_t{4} * 1024 * 1024;

// True when `name` names a file in the language folder: not empty, not "." or "..", and without a path
// separator ("/" or "\"), a drive colon or a control character, so that it cannot lead out of the folder.
bool IsLanguageName(std::string_view name);

// Every user-visible text, by index. Windows and messages ask the table for entry n; a language file
// overlays any subset of the default English entries.
class TextTable {
 public:
  // Clears the table and appends the 2700 default English entries in index order.
  void LoadDefaultTexts();

  // Overlays the entries named by a language file. False when the file cannot be read or is larger than
  // kMaxLanguageFileSize (the table is then left as it was).
  bool LoadLanguageFile(const std::filesystem::path& path);
  // The same, with the reason for the user when the file was not applied (nothing when it was).
  std::optional<std::string> ApplyLanguageFile(const std::filesystem::path& path);

  // Overlays the entries named by the lines of an already decoded (UTF-8) language file.
  void ApplyLanguageText(std::string_view utf8);

  // LoadDefaultTexts, then `languageDir`/`languageName`.lng. When that file does not exist, or the name is
  // not a plain file name (IsLanguageName), or the file cannot be used, the language becomes "English"
  // (written back into `languageName`) and English.lng is applied if it is there. Returns the message for the
  // user when a language file was there but could not be used (too large, unreadable), else nothing.
  std::optional<std::string> LoadLanguage(const std::filesystem::path& languageDir, std::string& languageName);
  // The same over several language folders, looked up in order (the user's folder before the installed one).
  std::optional<std::string> LoadLanguage(const std::vector<std::filesystem::path>& languageDirs,
                                          std::string& languageName);

  // The entry at `index`; an index outside the table gives the empty text.
  const std::string& Text(std::int32_t index) const;

  std::int32_t Size() const { return static_cast<std::int32_t>(entries_.size()); }

  // The translation a language file gave to the added text `key` (its "ADD.<key>" line), or nullptr.
  const std::string* AddedTranslation(std::string_view key) const;

  // The table as a language file that reproduces it: one line "STRnnnn = ¶text¶" per entry, LF endings.
  std::string ToLanguageFile() const;

 private:
  std::vector<std::string> entries_;
  std::map<std::string, std::string, std::less<>> added_;
};

}  // namespace kp
