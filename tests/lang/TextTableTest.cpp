/*
 * Checks that the text table starts with 2700 English entries and how language lines replace them.
 * Lines are written as "STR<index> = text" or as "ADD.<key> = text", and may be marked off by the
 * \xC2\xB6 marker. It also checks that the table's own language file loads back into the same
 * entries. LoadLanguage picks a .lng file by name from one or more folders and falls back to
 * English. It refuses names that point outside the folder and files that are too large. The
 * added-text catalogue is translated through ADD lines once a table is made current with
 * UseLanguageForAddedTexts.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "lang/AddedTexts.h"
#include "lang/TextTable.h"
#include "support/TempDir.h"

namespace kp {
namespace {

// Each test starts from a table that already holds the default English texts, so a language line
// only has to change what it names.
class TextTableTest : public testing::Test {
 protected:
  void SetUp() override { table.LoadDefaultTexts(); }
  TextTable table;
};

// Valid indices run from 0 to 2699. Asking for 2700 or a negative index returns an empty string
// instead of failing. Entries 46 and 2699 hold a single blank, which is not the same as an empty
// string.
TEST_F(TextTableTest, DefaultTableHoldsTheShippedEnglishTexts) {
  EXPECT_EQ(table.Size(), 2700);
  EXPECT_EQ(table.Text(0), "Begin");
  EXPECT_EQ(table.Text(9), "None Configuration Opened ");
  EXPECT_EQ(table.Text(11), "Opened Configuration of the Converter : ");
  EXPECT_EQ(table.Text(18), "Error! Project not Valid");
  EXPECT_EQ(table.Text(46), " ");
  EXPECT_EQ(table.Text(202), "List of Avaliable Configurations");
  EXPECT_EQ(table.Text(2151), "Are you sure to delete the Row number ");
  EXPECT_EQ(table.Text(2400), "Row Already used. Do you want to overwrite the values?");
  EXPECT_EQ(table.Text(2608), "!! Default Value must be between 0 and 255");
  EXPECT_EQ(table.Text(2699), " ");
  EXPECT_EQ(table.Text(2700), "");
  EXPECT_EQ(table.Text(-1), "");
  for (const int i : {103, 203, 2102}) EXPECT_EQ(table.Text(i), "OK") << i;
}

// Each case gives the line to apply, the index to read back and the text expected there. Where the
// line must be ignored, the expected text is the English default, such as "Step 3" for index 3.
// Blanks around the index and leading zeros are accepted. An index out of range is dropped, so
// line "STR2700" leaves entry 2699 at " " and "STR-1" leaves entry 0 at "Begin". An empty value or
// a value with only a /#/ remark keeps the default. The \xC2\xB6 markers keep blanks inside them,
// and a marked empty text is stored as empty. An index led by x or $ reads as hexadecimal: $A
// gives 10.
TEST_F(TextTableTest, LanguageLinesFollowTheFileRules) {
  struct Case {
    const char* line;
    int index;
    const char* text;
  };
  const Case cases[] = {
      {"STR5 = Schritt 5", 5, "Schritt 5"},
      {"STR 5 = Schritt 5", 5, "Schritt 5"},
      {"   STR0005 = Schritt 5   ", 5, "Schritt 5"},
      {"STR12=Text", 1, "Text"},  // the character before "=" is never part of the index
      {"STR2699 = Last", 2699, "Last"},
      {"STR2700 = Beyond", 2699, " "},
      {"STR-1 = Negative", 0, "Begin"},
      {"STR3 =", 3, "Step 3"},
      {"STR3 = /#/ only a comment", 3, "Step 3"},
      {"STR3 = Schritt 3 /#/ a remark", 3, "Schritt 3"},
      {"STR11 = \xC2\xB6"
       "Offen : \xC2\xB6",
       11, "Offen : "},
      {"STR11 = \xC2\xB6"
       "Zwei  \xC2\xB6 rest",
       11, "Zwei  "},
      {"STR11 = \xC2\xB6", 11, ""},
      {"STR11 = \xC2\xB6\xC2\xB6", 11, ""},
      {"str4 = lower case", 4, "Step 4"},
      {"xSTR4 = not at the start", 4, "Step 4"},
      {"STR4 Schritt without equals", 4, "Step 4"},
      {"STRfour = not a number", 4, "Step 4"},
      {"STRx4 = hexadecimal after x", 4, "hexadecimal after x"},
      {"STR$A = hexadecimal index", 10, "hexadecimal index"},
  };
  // A fresh table for each case keeps one case's line from changing what the next case reads. The
  // size check shows that no line, valid or not, adds or removes entries.
  for (const auto& c : cases) {
    TextTable t;
    t.LoadDefaultTexts();
    t.ApplyLanguageText(c.line);
    EXPECT_EQ(t.Text(c.index), c.text) << c.line;
    EXPECT_EQ(t.Size(), 2700) << c.line;
  }
}

// CRLF, a bare CR and LF all end a line. The ";" heading and the empty line change nothing. STR1
// is set twice, and the later "Schritt 1" replaces "Eins". Entry 3 is not named, so it keeps its
// English text.
TEST_F(TextTableTest, LaterLinesWinAndOtherEntriesKeepEnglish) {
  table.ApplyLanguageText("; heading\r\nSTR1 = Eins\r\n\r\nSTR1 = Schritt 1\rSTR2 = Schritt 2\n");
  EXPECT_EQ(table.Text(1), "Schritt 1");
  EXPECT_EQ(table.Text(2), "Schritt 2");
  EXPECT_EQ(table.Text(3), "Step 3");
}

// Each entry is written as STR and a four-digit index, then " = ", then the text between two
// \xC2\xB6 markers, so a lone blank such as entry 46 survives. The second table first has every
// entry overwritten with "changed". The comparison can therefore pass only if the file itself sets
// all 2700 entries back.
TEST_F(TextTableTest, ItsOwnLanguageFileReproducesTheTable) {
  const std::string file = table.ToLanguageFile();
  EXPECT_NE(file.find("STR0011 = \xC2\xB6Opened Configuration of the Converter : \xC2\xB6\n"), std::string::npos);
  EXPECT_NE(file.find("STR0046 = \xC2\xB6 \xC2\xB6\n"), std::string::npos);
  TextTable other;
  other.LoadDefaultTexts();
  for (int i = 0; i < 2700; ++i) other.ApplyLanguageText("STR" + std::to_string(i) + " = changed");
  other.ApplyLanguageText(file);
  for (int i = 0; i < 2700; ++i) ASSERT_EQ(other.Text(i), table.Text(i)) << i;
}

// LoadLanguage reads <folder>/<name>.lng. When that file is missing, it loads English, applies
// English.lng if present and rewrites name to "English". Each call starts again from the defaults:
// after English.lng is removed, entry 0 goes back from "Start" to "Begin". An empty name is
// handled like a missing one.
TEST(TextTableLanguage, ChosenFileElseEnglishFileElseDefaults) {
  test::TempDir dir;
  test::WriteFile(dir / "Deutsch.lng", "\xEF\xBB\xBFSTR0 = Anfang\n");
  test::WriteFile(dir / "English.lng", "STR0 = Start\n");
  TextTable table;

  std::string name = "Deutsch";
  table.LoadLanguage(dir.Path(), name);
  EXPECT_EQ(table.Text(0), "Anfang");
  EXPECT_EQ(name, "Deutsch");

  name = "Klingon";  // no such file: English, corrected by English.lng, and the name changes
  table.LoadLanguage(dir.Path(), name);
  EXPECT_EQ(table.Text(0), "Start");
  EXPECT_EQ(name, "English");

  name = "";
  std::filesystem::remove(dir / "English.lng");
  table.LoadLanguage(dir.Path(), name);
  EXPECT_EQ(table.Text(0), "Begin");
  EXPECT_EQ(name, "English");

  std::filesystem::create_directory(dir / "Folder.lng");  // not a file: treated as missing
  name = "Folder";
  table.LoadLanguage(dir.Path(), name);
  EXPECT_EQ(name, "English");
  // LoadLanguageFile reports a file that does not exist by returning false.
  EXPECT_FALSE(table.LoadLanguageFile(dir / "missing.lng"));
}

// A language name is a file name in the language folder; any name that would lead elsewhere is not followed:
// English is used and remembered.
TEST(TextTableLanguage, ANameThatLeavesTheLanguageFolderFallsBackToEnglish) {
  // Only the plain file name inside LANGUAGE is allowed. The bad names use a parent step, an
  // absolute path, a subfolder with either slash, a drive prefix or a control character. For each
  // one, LoadLanguage returns no message and the table keeps its defaults. There is no English.lng
  // in LANGUAGE, so entry 0 stays "Begin".
  test::TempDir dir;
  const auto languageDir = dir / "LANGUAGE";
  test::WriteFile(dir / "Outside.lng", "STR0 = Outside\n");
  test::WriteFile(dir / "LANGUAGE" / "sub" / "Deutsch.lng", "STR0 = Unterordner\n");
  test::WriteFile(dir / "LANGUAGE" / "Deutsch.lng", "STR0 = Anfang\n");
  for (const std::string& bad :
       {std::string("../Outside"), (dir / "Outside").string(), std::string("sub/Deutsch"), std::string("sub\\Deutsch"),
        std::string(".."), std::string("C:Outside"), std::string("Deutsch\n")}) {
    TextTable table;
    std::string name = bad;
    EXPECT_EQ(table.LoadLanguage(languageDir, name), std::nullopt) << bad;
    EXPECT_EQ(table.Text(0), "Begin") << bad;
    EXPECT_EQ(name, "English") << bad;
  }
  // Non-ASCII bytes, blanks and parentheses are all allowed in a language name.
  EXPECT_TRUE(IsLanguageName("Deutsch"));
  EXPECT_TRUE(IsLanguageName("Portugu\xC3\xAAs (Brasil)"));
}

// A file larger than a language file can be is refused unread with a message, and English stays.
TEST(TextTableLanguage, AnOversizedLanguageFileIsRefusedAndEnglishStays) {
  // The size check runs before the file is read. Growing the file by one byte past
  // kMaxLanguageFileSize makes LoadLanguage return the message below instead of nullopt. The
  // message shows the bound, 4194304 bytes, next to the actual 4194305. The trailing zero bytes do
  // not stop STR0 from being read once the file is exactly at the bound.
  test::TempDir dir;
  const auto file = test::WriteFile(dir / "Deutsch.lng", "STR0 = Anfang\n");
  std::filesystem::resize_file(file, kMaxLanguageFileSize + 1);  // followed by zero bytes, sparse
  TextTable table;
  std::string name = "Deutsch";
  const auto problem = table.LoadLanguage(dir.Path(), name);
  ASSERT_TRUE(problem.has_value());
  EXPECT_EQ(*problem, "The language file " + file.string() +
                          " is too large (4194305 bytes; a language file has at "
                          "most 4194304 bytes). The texts are shown in English.");
  EXPECT_EQ(table.Text(0), "Begin");
  EXPECT_EQ(name, "English");
  EXPECT_FALSE(table.LoadLanguageFile(file));

  std::filesystem::resize_file(file, kMaxLanguageFileSize);  // at the bound it is read
  name = "Deutsch";
  EXPECT_EQ(table.LoadLanguage(dir.Path(), name), std::nullopt);
  EXPECT_EQ(table.Text(0), "Anfang");
  EXPECT_EQ(name, "Deutsch");
}

// An installed program looks a language up in the user's folder first, then in the shipped one.
TEST(TextTableLanguage, TheUsersFolderComesBeforeTheShippedOne) {
  // The folders are searched in the order given, user first. Deutsch.lng is taken from the shipped
  // folder until the user folder has its own copy. For an unknown name, English.lng is still found
  // in the shipped folder.
  test::TempDir user;
  test::TempDir shipped;
  test::WriteFile(shipped / "Deutsch.lng", "STR0 = Anfang\n");
  test::WriteFile(shipped / "English.lng", "STR0 = Start\n");
  const std::vector<std::filesystem::path> dirs{user.Path(), shipped.Path()};
  TextTable table;
  std::string name = "Deutsch";
  table.LoadLanguage(dirs, name);
  EXPECT_EQ(table.Text(0), "Anfang");
  test::WriteFile(user / "Deutsch.lng", "STR0 = Eigener Anfang\n");
  table.LoadLanguage(dirs, name);
  EXPECT_EQ(table.Text(0), "Eigener Anfang");
  name = "Klingon";
  table.LoadLanguage(dirs, name);
  EXPECT_EQ(name, "English");
  EXPECT_EQ(table.Text(0), "Start");
}

// The length 28 is passed explicitly because the little-endian UTF-16 text holds zero bytes, which
// would end a C string early. Here each marker is the two bytes \xB6\0, and the blank between the
// markers is kept in "A ". The second file is single-byte Windows-1252 text, and each high byte
// comes back as a two-byte UTF-8 sequence.
TEST(TextTableLanguage, Utf16AndWindows1252FilesAreRead) {
  test::TempDir dir;
  const std::string utf16le(
      "\xFF\xFES\0T\0R\0"
      "0\0 \0=\0 \0\xB6\0"
      "A\0 \0\xB6\0\r\0\n\0",
      28);
  TextTable table;
  table.LoadDefaultTexts();
  ASSERT_TRUE(table.LoadLanguageFile(test::WriteFile(dir / "a.lng", utf16le)));
  EXPECT_EQ(table.Text(0), "A ");
  ASSERT_TRUE(table.LoadLanguageFile(test::WriteFile(dir / "b.lng",
                                                     "STR1 = Gr\xFC\xDF"
                                                     "e\r\n")));
  EXPECT_EQ(table.Text(1),
            "Gr\xC3\xBC\xC3\x9F"
            "e");
}

// Added texts are translated by "ADD.<key>" lines beside the STR lines, and never touch the 2700 entries.
TEST_F(TextTableTest, AddedTextLinesTranslateByKeyAndLeaveTheTableAlone) {
  // ADD lines keep their own translations by key, and a remark after the closing marker is
  // dropped. Unlike STR lines, a marked empty text, an empty key and a value with only a remark
  // all leave no translation, so AddedTranslation returns nullptr. LoadDefaultTexts clears the
  // added translations along with the STR entries.
  table.ApplyLanguageText(
      "ADD.ede.reading = \xC2\xB6gelesen als {} \xC2\xB6 /#/ comment\n"
      "ADD.empty = \xC2\xB6\xC2\xB6\nADD. = \xC2\xB6no key\xC2\xB6\nADD.only.comment = /#/ x\nSTR0 = Anfang\n");
  ASSERT_NE(table.AddedTranslation("ede.reading"), nullptr);
  EXPECT_EQ(*table.AddedTranslation("ede.reading"), "gelesen als {} ");
  EXPECT_EQ(table.AddedTranslation("empty"), nullptr);
  EXPECT_EQ(table.AddedTranslation(""), nullptr);
  EXPECT_EQ(table.AddedTranslation("only.comment"), nullptr);
  EXPECT_EQ(table.Text(0), "Anfang");
  EXPECT_EQ(table.Size(), 2700);
  table.LoadDefaultTexts();
  EXPECT_EQ(table.AddedTranslation("ede.reading"), nullptr);
}

// With no language table set, AddedText(id) returns the catalogue's English text. After every key
// gets an ADD line and the table is made current, each id returns "T:" followed by its key. The
// table is unset again at the end so the English texts come back.
TEST(AddedTextsTest, CatalogueKeysAreUniqueAndEveryEntryHasItsText) {
  std::set<std::string_view> keys;
  for (const AddedTextEntry& entry : AddedTextCatalogue()) {
    EXPECT_FALSE(entry.key.empty());
    EXPECT_FALSE(entry.english.empty()) << entry.key;
    EXPECT_TRUE(keys.insert(entry.key).second) << "key used twice: " << entry.key;
    EXPECT_EQ(AddedText(entry.id), entry.english);
  }
  TextTable translated;
  translated.LoadDefaultTexts();
  for (const AddedTextEntry& entry : AddedTextCatalogue()) {
    translated.ApplyLanguageText("ADD." + std::string(entry.key) + " = \xC2\xB6T:" + std::string(entry.key) +
                                 "\xC2\xB6");
  }
  UseLanguageForAddedTexts(&translated);
  for (const AddedTextEntry& entry : AddedTextCatalogue()) {
    EXPECT_EQ(AddedText(entry.id), "T:" + std::string(entry.key));
  }
  UseLanguageForAddedTexts(nullptr);
}

}  // namespace
}  // namespace kp
