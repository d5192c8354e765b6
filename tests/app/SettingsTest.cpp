/*
 * Tests reading and writing the settings XML. A missing, malformed or oversized file yields every
 * default, and each value is read on its own from its group and element. Writing produces a fixed
 * element order that reads back equal. Each test writes into its own TempDir.
 */
#include <gtest/gtest.h>

#include "app/Settings.h"
#include "support/TempDir.h"

namespace kp {
namespace {

// Wraps a body in the root element the writer uses, although reading does not check the root's
// name.
std::string Doc(const std::string& body) { return "<Conf_Settings>" + body + "</Conf_Settings>"; }

TEST(Settings, MissingOrMalformedFileGivesEveryDefault) {
  test::TempDir dir;
  const Settings defaults;
  EXPECT_EQ(ReadSettings(dir / "Tessarin.xml"), defaults);
  EXPECT_EQ(defaults.lastIpAddress, "192.168.2.205");
  EXPECT_EQ(defaults.languageName, "English");
  EXPECT_FALSE(defaults.enableInternet || defaults.enableUpdate);
  // An empty file, an unclosed root, plain text and mismatched tags all count as malformed.
  for (const char* bad : {"", "<Conf_Settings><lastproj>", "not xml at all", "<a></b>"}) {
    EXPECT_EQ(ReadSettings(test::WriteFile(dir / "Tessarin.xml", bad)), defaults) << bad;
  }
}

// A settings file far beyond any real one is not read into memory: every default, as for a broken file.
TEST(Settings, AnOversizedFileIsNotReadAndGivesEveryDefault) {
  test::TempDir dir;
  const auto file = test::WriteFile(dir / "Tessarin.xml", Doc("<lastlang><language>Deutsch</language></lastlang>"));
  ASSERT_EQ(ReadSettings(file).languageName, "Deutsch");
  // The file is one byte past 64 MiB. Its content was shown to read correctly just before, so the
  // defaults here come from the size check and not from a broken document.
  std::filesystem::resize_file(file, std::uintmax_t{64} * 1024 * 1024 + 1);  // sparse: costs no disk
  EXPECT_EQ(ReadSettings(file), Settings{});
}

TEST(Settings, EachValueIsReadOnItsOwn) {
  struct Case {
    const char* name;
    std::string body;
    Settings expected;
  };
  // Each expected value starts from the defaults and changes only what its body sets, so anything
  // the body omits must keep its default.
  Settings partial;
  partial.projectName = "Plant A";
  partial.languageName = "German";
  Settings empties;
  empties.projectName = "";
  empties.lastIpAddress = "";
  empties.languageName = "";
  Settings flagsOn;
  flagsOn.enableInternet = true;
  flagsOn.enableUpdate = true;
  const Case cases[] = {
      {"no internet group",
       "<lastproj><projectname>Plant A</projectname></lastproj><lastlang><language>German</language></lastlang>",
       partial},
      {"empty elements give empty text",
       "<lastproj><projectname/></lastproj><lastipadd><ipaddress></ipaddress></lastipadd>"
       "<lastlang><language/></lastlang>",
       empties},
      {"flags on only for exactly 1",
       "<lastinternet><enable_internet>1</enable_internet><enable_update>1</enable_update></lastinternet>", flagsOn},
      {"true and blank-1 are off",
       "<lastinternet><enable_internet>true</enable_internet><enable_update> 1</enable_update></lastinternet>",
       Settings{}},
      {"value element under the wrong group is ignored", "<lastproj><ipaddress>1.2.3.4</ipaddress></lastproj>",
       Settings{}},
  };
  test::TempDir dir;
  for (const auto& c : cases) {
    EXPECT_EQ(ReadSettings(test::WriteFile(dir / "Tessarin.xml", Doc(c.body))), c.expected) << c.name;
  }
}

TEST(Settings, RootNameIsNotExaminedAndDeclarationIsAccepted) {
  test::TempDir dir;
  const auto file =
      test::WriteFile(dir / "Tessarin.xml",
                      "<?xml version=\"1.0\"?>\n<Other>\n <lastipadd>\n  <ipaddress>10.0.0.9</ipaddress>\n"
                      " </lastipadd>\n</Other>\n");
  EXPECT_EQ(ReadSettings(file).lastIpAddress, "10.0.0.9");
}

TEST(Settings, BlankEdeFolderIsReadAsEmpty) {
  test::TempDir dir;
  // The folder value sits in an element of the same name nested inside its group.
  const auto file =
      test::WriteFile(dir / "Tessarin.xml", Doc("<EDE_File_Path><EDE_File_Path>   </EDE_File_Path></EDE_File_Path>"));
  EXPECT_EQ(ReadSettings(file).edeFolder, "");
}

TEST(Settings, RoundTripKeepsEverySixValuesAndWritesTheFixedLayout) {
  test::TempDir dir;
  Settings settings;
  // Spaces at both ends and the XML special characters must survive the round trip unchanged.
  settings.projectName = " Plant <B> & C ";
  settings.lastIpAddress = "10.1.2.3";
  settings.languageName = "Italiano";
  settings.enableInternet = true;
  settings.enableUpdate = false;
  settings.edeFolder = "/home/user/ede files";
  settings.gaFolder = "/home/user/knx exports";
  const auto file = dir / "Tessarin.xml";
  ASSERT_EQ(WriteSettings(file, settings), std::nullopt);
  EXPECT_EQ(ReadSettings(file), settings);
  const std::string text = test::ReadFile(file);
  const char* order[] = {"<Conf_Settings>",     "<lastproj>",        "<projectname>",   "<lastipadd>",
                         "<ipaddress>",         "<lastlang>",        "<language>",      "<lastinternet>",
                         "<enable_internet>1<", "<enable_update>0<", "<EDE_File_Path>", "<EDE_File_Path>/home"};
  // Each tag is searched from just past the previous match, so the list checks order as well as
  // presence. The two EDE_File_Path entries are the group and the nested value.
  std::size_t at = 0;
  for (const char* tag : order) {
    const std::size_t found = text.find(tag, at);
    ASSERT_NE(found, std::string::npos) << tag << " in\n" << text;
    at = found + 1;
  }
  // The writer emits no XML declaration, even though the reader accepts one.
  EXPECT_EQ(text.find("<?xml"), std::string::npos);
}

TEST(Settings, WriteFailureIsReportedAndLeavesNoTemporaryFile) {
  test::TempDir dir;
  const auto missing = dir / "no-such-folder" / "Tessarin.xml";
  const auto error = WriteSettings(missing, Settings{});
  ASSERT_TRUE(error.has_value());
  EXPECT_NE(error->find("Tessarin.xml"), std::string::npos);
  // The test root stays empty, showing that the failed write left nothing behind.
  EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
}

}  // namespace
}  // namespace kp
