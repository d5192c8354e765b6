// The language files and flags shipped in LANGUAGE: every line of a language file either is a comment or
// names an entry in the canonical form and really changes it, the key texts are translated, every language
// has its flag, and the build puts identical copies beside the executables.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <regex>

#include "base/TextDecoding.h"
#include "lang/TextTable.h"
#include "support/TempDir.h"

namespace kp::test {
namespace {

const std::filesystem::path kShipped = std::filesystem::path(KP_RESOURCES_DIR) / "LANGUAGE";
const std::filesystem::path kInstalled = std::filesystem::path(KP_BIN_DIR) / "LANGUAGE";
constexpr std::string_view kBom = "\xEF\xBB\xBF";

// The entries a file names, after checking each of its lines. Fails the test for any line that the loader
// would skip or read differently from what the translator wrote.
std::map<std::int32_t, std::string> CheckedEntries(const std::string& file) {
  const std::string bytes = ReadFile(kShipped / file);
  EXPECT_TRUE(bytes.starts_with(kBom)) << file << ": saved without a byte-order mark";
  const std::string text = DecodeTextFile(bytes);
  // "STR" + four digits + " = " + pilcrow + text + pilcrow; the text holds no pilcrow and no comment mark.
  const std::regex canonical("^STR([0-9]{4}) = \xC2\xB6((?:(?!\xC2\xB6)(?!/#/).)*)\xC2\xB6$");
  std::map<std::int32_t, std::string> entries;
  int lineNumber = 0;
  for (const std::string_view view : SplitLines(text)) {
    ++lineNumber;
    const std::string line(view);
    if (line.empty() || line.starts_with(';')) continue;
    std::smatch match;
    if (!std::regex_match(line, match, canonical)) {
      ADD_FAILURE() << file << ':' << lineNumber << ": not a comment and not a canonical entry: " << line;
      continue;
    }
    const std::int32_t index = std::stoi(match[1]);
    const std::string value = match[2];
    EXPECT_LT(index, TextTableSize) << file << ':' << lineNumber;
    EXPECT_FALSE(value.empty()) << file << ':' << lineNumber;
    EXPECT_FALSE(entries.contains(index)) << file << ':' << lineNumber << ": entry " << index << " named twice";
    // The loader, given this line alone, sets exactly this text.
    TextTable table;
    table.LoadDefaultTexts();
    table.ApplyLanguageText(line);
    EXPECT_EQ(table.Text(index), value) << file << ':' << lineNumber;
    entries[index] = value;
  }
  return entries;
}

TEST(ShippedLanguageFiles, EveryLineIsACommentOrAnEntryTheLoaderApplies) {
  for (const char* file : {"Deutsch.lng", "Italiano.lng", "English.lng"}) {
    SCOPED_TRACE(file);
    const auto entries = CheckedEntries(file);
    TextTable english;
    english.LoadDefaultTexts();
    TextTable loaded;
    loaded.LoadDefaultTexts();
    ASSERT_TRUE(loaded.LoadLanguageFile(kShipped / file));
    for (std::int32_t index = 0; index < TextTableSize; ++index) {
      const auto entry = entries.find(index);
      if (entry == entries.end()) {
        EXPECT_EQ(loaded.Text(index), english.Text(index)) << index;  // untranslated entries stay English
        continue;
      }
      EXPECT_EQ(loaded.Text(index), entry->second) << index;
      // Blanks at the ends of an English text join it to the parts composed around it; a translation
      // keeps them.
      const std::string& original = english.Text(index);
      EXPECT_TRUE(!original.starts_with(' ') || entry->second.starts_with(' ')) << index;
      EXPECT_TRUE(!original.ends_with(' ') || entry->second.ends_with(' ')) << index;
    }
  }
}

TEST(ShippedLanguageFiles, KeyTextsAreTranslated) {
  const struct {
    const char* file;
    std::int32_t index;
    const char* text;
  } cases[] = {
      {"Deutsch.lng", 9, "Keine Konfiguration geöffnet "},
      {"Deutsch.lng", 15, "Neue Konfiguration"},
      {"Deutsch.lng", 18, "Fehler! Projekt ungültig"},
      {"Deutsch.lng", 100, "Neue Konfiguration erstellen"},
      {"Deutsch.lng", 200, "Konfiguration öffnen"},
      {"Deutsch.lng", 300, "Software-Optionen"},
      {"Deutsch.lng", 317, " auf "},
      {"Deutsch.lng", 604, "Zeile löschen"},
      {"Deutsch.lng", 2100, "KNX-Zugriff einstellen"},
      {"Deutsch.lng", 2402, "Fehler!!! Kopieren Sie eine gültige Zeile, bevor Sie sie einfügen"},
      {"Italiano.lng", 9, "Nessuna configurazione aperta "},
      {"Italiano.lng", 15, "Nuova configurazione"},
      {"Italiano.lng", 18, "Errore! Progetto non valido"},
      {"Italiano.lng", 300, "Opzioni software"},
      {"Italiano.lng", 317, " a "},
      {"Italiano.lng", 604, "Elimina riga"},
      {"Italiano.lng", 2100, "Imposta accesso KNX"},
      {"Italiano.lng", 2400, "Riga già utilizzata. Sovrascrivere i valori?"},
  };
  for (const auto& c : cases) {
    TextTable table;
    table.LoadDefaultTexts();
    ASSERT_TRUE(table.LoadLanguageFile(kShipped / c.file)) << c.file;
    EXPECT_EQ(table.Text(c.index), c.text) << c.file << ' ' << c.index;
  }
  TextTable english;
  english.LoadDefaultTexts();
  const std::string defaults = english.ToLanguageFile();
  ASSERT_TRUE(english.LoadLanguageFile(kShipped / "English.lng"));
  EXPECT_EQ(english.ToLanguageFile(), defaults);  // English.lng only makes English selectable
}

TEST(ShippedLanguageFiles, EveryLanguageHasAFlagAndTheBuildInstallsIdenticalCopies) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(kShipped)) {
    names.push_back(entry.path().filename().string());
  }
  EXPECT_NE(std::find(names.begin(), names.end(), "DefaultFlag.bmp"), names.end());
  for (const std::string& name : names) {
    const std::string bytes = ReadFile(kShipped / name);
    if (name.ends_with(".lng")) {
      const std::string flag = name.substr(0, name.size() - 4) + ".bmp";
      EXPECT_NE(std::find(names.begin(), names.end(), flag), names.end()) << name << " has no flag";
    } else {
      ASSERT_TRUE(name.ends_with(".bmp")) << name;
      ASSERT_GE(bytes.size(), 54U) << name;
      EXPECT_EQ(bytes.substr(0, 2), "BM") << name;
    }
    EXPECT_EQ(ReadFile(kInstalled / name), bytes) << name << " is not installed in " << kInstalled;
  }
}

}  // namespace
}  // namespace kp::test
