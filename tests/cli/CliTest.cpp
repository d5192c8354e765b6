/*
 * Runs the program's texts command and checks its exit code, standard output and standard error.
 * RunKp does this in the test process, and one test runs the built binary through RunProcess. The
 * default listing must equal TextTable::ToLanguageFile after LoadDefaultTexts, and the --added
 * listing must equal AddedTextsAsLanguageFile, so the tests compare against the library's own
 * rendering. Language files written into a TempDir go back in through --language-file, and reading
 * that output again must give the same output. Expected exit codes are 0 on success, 1 for an
 * unreadable language file and 2 for a usage error.
 */
#include <gtest/gtest.h>

#include "lang/AddedTexts.h"
#include "lang/TextTable.h"
#include "support/CliRun.h"
#include "support/TempDir.h"

namespace kp {
namespace {

TEST(CliTexts, PrintsAllEntriesAsALanguageFile) {
  const test::CliResult run = test::RunKp({"texts"});
  ASSERT_EQ(run.code, 0) << run.err;
  EXPECT_TRUE(run.err.empty());
  // One known entry must appear exactly: the key, " = ", and the value wrapped in the \xC2\xB6
  // marker bytes with its trailing space kept, ending in a newline.
  EXPECT_NE(run.out.find("STR0011 = \xC2\xB6Opened Configuration of the Converter : \xC2\xB6\n"), std::string::npos);
  // Each entry is one newline-terminated line, so this count is the entry count and must change
  // whenever the default table grows or shrinks.
  EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 2700);
  TextTable defaults;
  defaults.LoadDefaultTexts();
  EXPECT_EQ(run.out, defaults.ToLanguageFile());
}

TEST(CliTexts, AppliesALanguageFileAndItsOutputReadsBackUnchanged) {
  test::TempDir dir;
  const auto file = test::WriteFile(dir / "de.lng", "STR0 = Anfang\nSTR0009 = \xC2\xB6Keine Konfiguration \xC2\xB6\n");
  const test::CliResult first = test::RunKp({"texts", "--language-file", file.string()});
  ASSERT_EQ(first.code, 0);
  // The literal is split after the marker because a hex escape keeps consuming hex digits, so
  // "\xB6Anfang" would read the "Af" into the escape.
  EXPECT_NE(first.out.find("STR0000 = \xC2\xB6"
                           "Anfang\xC2\xB6\n"),
            std::string::npos);
  EXPECT_NE(first.out.find("STR0009 = \xC2\xB6Keine Konfiguration \xC2\xB6\n"), std::string::npos);
  // Feeding the first output back in as a language file must reproduce it byte for byte, so output
  // and input formats agree.
  const auto again = test::WriteFile(dir / "again.lng", first.out);
  EXPECT_EQ(test::RunKp({"texts", "--language-file", again.string()}).out, first.out);
}

// The added texts come out as ADD lines a translator fills in; a translated file reads back unchanged.
TEST(CliTexts, AddedTextsAsALanguageFileForTranslators) {
  const test::CliResult english = test::RunKp({"texts", "--added"});
  ASSERT_EQ(english.code, 0) << english.err;
  EXPECT_EQ(english.out, AddedTextsAsLanguageFile());
  EXPECT_NE(english.out.find("ADD.update.line.succeeded = \xC2\xB6Update succeeded\xC2\xB6\n"), std::string::npos);
  // One line per catalogue entry, so a text added to AddedTextCatalogue without a rendered line
  // fails here.
  EXPECT_EQ(std::count(english.out.begin(), english.out.end(), '\n'),
            static_cast<std::ptrdiff_t>(AddedTextCatalogue().size()));

  test::TempDir dir;
  // Split for the same reason as above: "Aggiornamento" starts with a hex digit.
  const auto file = test::WriteFile(dir / "it.lng",
                                    "ADD.update.line.succeeded = \xC2\xB6"
                                    "Aggiornamento riuscito\xC2\xB6\n");
  const test::CliResult translated = test::RunKp({"texts", "--added", "--language-file", file.string()});
  ASSERT_EQ(translated.code, 0) << translated.err;
  EXPECT_NE(translated.out.find("ADD.update.line.succeeded = \xC2\xB6"
                                "Aggiornamento riuscito\xC2\xB6\n"),
            std::string::npos);
  const auto again = test::WriteFile(dir / "again.lng", translated.out);
  EXPECT_EQ(test::RunKp({"texts", "--added", "--language-file", again.string()}).out, translated.out);
}

TEST(CliTexts, UnreadableFileIsExitOne) {
  // A missing language file is exit 1, not a usage error. The path is named on stderr and nothing
  // is printed to stdout.
  const test::CliResult run = test::RunKp({"texts", "--language-file", "/no/such/file.lng"});
  EXPECT_EQ(run.code, 1);
  EXPECT_NE(run.err.find("/no/such/file.lng"), std::string::npos);
  EXPECT_TRUE(run.out.empty());
}

TEST(Cli, HelpVersionAndUsageErrors) {
  const test::CliResult version = test::RunKp({"--version"});
  EXPECT_EQ(version.code, 0);
  EXPECT_EQ(version.out, "1.009\n");
  const test::CliResult help = test::RunKp({"--help"});
  EXPECT_EQ(help.code, 0);
  EXPECT_NE(help.out.find("texts"), std::string::npos);
  // No arguments, an unknown command, an unknown option and an extra positional argument are all
  // usage errors: exit 2, the usage text on stderr, and stdout empty.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{}, {"frobnicate"}, {"texts", "--bogus"}, {"texts", "extra"}}) {
    const test::CliResult run = test::RunKp(args);
    EXPECT_EQ(run.code, 2);
    EXPECT_TRUE(run.out.empty());
    EXPECT_NE(run.err.find("Usage"), std::string::npos);
  }
}

TEST(Cli, TheInstalledProgramWritesTheTable) {
  // Runs the binary under KP_BIN_DIR as a separate process through a command line, so its entry
  // point and exit status are checked as well as the in-process path.
  const test::CliResult run = test::RunProcess(std::string(KP_BIN_DIR) + "/kp40318 texts");
  EXPECT_EQ(run.code, 0);
  EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 2700);
}

}  // namespace
}  // namespace kp
