/*
 * Builds the program's text table: a fixed-size vector of numbered entries, first filled with
 * single blanks and the default English texts. Lines of a language file then overwrite entries
 * ("STRnnnn"), while "ADD.<key>" lines fill a key map that AddedText consults. LoadLanguage resets
 * to the defaults, applies the chosen language from the first folder that holds it, and otherwise
 * falls back to English.lng. Files are read with a size bound, decoded and applied line by line.
 * ToLanguageFile writes the entries back in the same line form.
 */
#include "lang/TextTable.h"

#include <fmt/format.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <optional>

#include "base/AtomicFile.h"
#include "base/NumberRule.h"
#include "base/TextDecoding.h"
#include "lang/AddedTexts.h"
#include "lang/DefaultTexts.h"

namespace kp {
namespace {

constexpr std::string_view kPilcrow = "\xC2\xB6";  // U+00B6 in UTF-8
constexpr std::string_view kCommentMark = "/#/";

constexpr std::string_view kAddedPrefix = "ADD.";

// The text of a line's value part (after "="): up to a comment mark, without the enclosing pilcrows.
// Nothing when the part is blank or only a comment.
std::optional<std::string_view> LineValue(std::string_view afterEquals) {
  // For example, "  ¶Hi there¶ /#/ note" is cut at the comment mark to "¶Hi there¶"; the leading
  // pilcrow is dropped and the text is cut at the next one, giving "Hi there". Pilcrows keep outer
  // spaces, so "¶ a ¶" gives " a ". "¶¶" gives an empty value rather than nothing.
  std::string_view value = Trim(afterEquals);
  if (const std::size_t comment = value.find(kCommentMark); comment != std::string_view::npos) {
    value = Trim(value.substr(0, comment));
  }
  if (value.empty()) return std::nullopt;
  if (value.substr(0, kPilcrow.size()) == kPilcrow) value.remove_prefix(kPilcrow.size());
  if (const std::size_t pilcrow = value.find(kPilcrow); pilcrow != std::string_view::npos) {
    value = value.substr(0, pilcrow);
  }
  return value;
}

// Applies one line of a language file to `entries` (an "STRnnnn" line) or `added` (an "ADD.<key>" line);
// lines that address nothing are skipped.
void ApplyLine(std::string_view rawLine, std::vector<std::string>& entries,
               std::map<std::string, std::string, std::less<>>& added) {
  const std::string_view line = Trim(rawLine);
  const std::size_t equals = line.find('=');
  if (equals == std::string_view::npos) return;
  // For example, "ADD.memmap.close = ¶Fermer¶" stores "Fermer" under "memmap.close". A later line
  // for the same key replaces an earlier one, and an empty value is not stored, so the English
  // text stays.
  if (line.substr(0, kAddedPrefix.size()) == kAddedPrefix) {
    const std::string_view key = Trim(line.substr(kAddedPrefix.size(), equals - kAddedPrefix.size()));
    const auto value = LineValue(line.substr(equals + 1));
    if (!key.empty() && value && !value->empty()) added.insert_or_assign(std::string(key), std::string(*value));
    return;
  }
  if (line.substr(0, 3) != "STR") return;
  // The index runs from the fourth character up to the one before the separator that precedes "=".
  std::string_view indexField;
  // For example, in "STR0012 = ¶x¶" the "=" is at position 8, so the field is the four characters
  // "0012" and the space before "=" is left out.
  if (equals > 4) indexField = line.substr(3, equals - 4);
  const auto index = ParseNumber(Trim(indexField));
  // Non-numeric and out-of-range indices are skipped, and the entry keeps its previous text.
  if (!index || *index < 0 || *index >= TextTableSize) return;

  const auto value = LineValue(line.substr(equals + 1));
  if (!value) return;
  if (static_cast<std::size_t>(*index) < entries.size()) entries[static_cast<std::size_t>(*index)] = *value;
}

}  // namespace

// Indices the defaults do not list keep a single blank. Added translations are cleared so that
// none from a previously loaded language remain.
void TextTable::LoadDefaultTexts() {
  entries_.assign(static_cast<std::size_t>(TextTableSize), " ");
  added_.clear();
  for (const DefaultText& entry : DefaultTexts()) entries_[entry.index] = entry.text;
}

// The name becomes a file name inside the language folders; refusing separators, colons, control
// characters, "." and ".." keeps it from naming a file elsewhere.
bool IsLanguageName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  return std::none_of(name.begin(), name.end(), [](char c) {
    return c == '/' || c == '\\' || c == ':' || static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
  });
}

void TextTable::ApplyLanguageText(std::string_view utf8) {
  // Line by line, without a list of all lines: a file of many short lines costs no more than its text.
  ForEachLine(utf8, [this](std::string_view line) { ApplyLine(line, entries_, added_); });
}

std::optional<std::string> TextTable::ApplyLanguageFile(const std::filesystem::path& path) {
  // At most kMaxLanguageFileSize bytes are read; a larger file fails with EFBIG and is left
  // unapplied. The malloc'd buffer belongs to this function and is freed once it has been decoded.
  const Expected<FileBytes, int> bytes = ReadFileInto(path, std::malloc, std::free, kMaxLanguageFileSize);
  if (!bytes) {
    if (bytes.error() == EFBIG) {
      std::error_code error;
      return AddedText(Added::LanguageFileTooLarge, path.string(), std::filesystem::file_size(path, error),
                       kMaxLanguageFileSize);
    }
    return AddedText(Added::LanguageFileUnreadable, path.string());
  }
  const std::string text = DecodeTextFile(std::string_view(bytes->data, bytes->size));
  std::free(bytes->data);
  ApplyLanguageText(text);
  return std::nullopt;
}

bool TextTable::LoadLanguageFile(const std::filesystem::path& path) { return !ApplyLanguageFile(path); }

std::optional<std::string> TextTable::LoadLanguage(const std::filesystem::path& languageDir,
                                                   std::string& languageName) {
  return LoadLanguage(std::vector<std::filesystem::path>{languageDir}, languageName);
}

std::optional<std::string> TextTable::LoadLanguage(const std::vector<std::filesystem::path>& languageDirs,
                                                   std::string& languageName) {
  // Defaults come first, so any entry a language file does not set keeps its English default.
  LoadDefaultTexts();
  // The first folder holding "<name>.lng" as a regular file wins; a filesystem error counts as not
  // found.
  const auto find = [&](const std::string& name) -> std::filesystem::path {
    for (const std::filesystem::path& dir : languageDirs) {
      std::error_code error;
      const std::filesystem::path file = dir / (name + ".lng");
      if (std::filesystem::is_regular_file(file, error)) return file;
    }
    return {};
  };
  std::optional<std::string> problem;
  if (IsLanguageName(languageName)) {
    if (const std::filesystem::path chosen = find(languageName); !chosen.empty()) {
      problem = ApplyLanguageFile(chosen);
      if (!problem) return std::nullopt;  // a refused file was not applied at all
    }
  }
  // languageName is in-out: after any fallback the caller sees "English", even when no English.lng
  // exists and only the defaults remain.
  languageName = "English";
  if (const std::filesystem::path english = find(languageName); !english.empty()) {
    // The chosen language's problem is reported in preference to any problem with the English
    // file.
    if (auto englishProblem = ApplyLanguageFile(english); englishProblem && !problem) problem = englishProblem;
  }
  return problem;
}

const std::string& TextTable::Text(std::int32_t index) const {
  // Out-of-range indices get one shared empty string, so the returned reference always stays
  // valid.
  static const std::string kNone;
  if (index < 0 || index >= Size()) return kNone;
  return entries_[static_cast<std::size_t>(index)];
}

const std::string* TextTable::AddedTranslation(std::string_view key) const {
  const auto found = added_.find(key);
  return found == added_.end() ? nullptr : &found->second;
}

std::string TextTable::ToLanguageFile() const {
  std::string out;
  out.reserve(entries_.size() * 32);
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    // "{:04}" pads the index, so entry 12 becomes "STR0012 = ¶…¶", the form ApplyLine reads back;
    // a single-blank entry is written as "¶ ¶" and reads back as " ".
    out += fmt::format("STR{:04} = {}{}{}\n", i, kPilcrow, entries_[i], kPilcrow);
  }
  return out;
}

}  // namespace kp
