// The PROFIBUS GSD file: the lengths from ParGen.xml (which element gives which), the modules of at most 64
// bytes, the boxed header and title blocks with their widths, CR LF, and the name rule.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "family/generators/GeneratorTestSupport.h"
#include "family/generators/Gsd.h"
#include "support/TempDir.h"

namespace kp::test {
namespace {

using Lines = std::vector<std::string>;

// Besides splitting, checks that the text has as many LF as CR characters and ends with CR LF;
// because it ends with the separator, SplitLines leaves no partial last line and each blank line
// comes out as an empty string.
Lines GsdLines(const GsdLengths& lengths) {
  const std::string text = GsdText(lengths);
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), std::count(text.begin(), text.end(), '\r'));
  EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
  return SplitLines(text, "\r\n");
}

// The lines from `first` on up to (without) `end`.
Lines Between(const Lines& lines, const std::string& first, const std::string& end) {
  // An absent `first` gives an empty list and an absent `end` runs to the last line, so "(end)",
  // which no line equals, means "to the end of the file".
  const auto from = std::ranges::find(lines, first);
  return {from, std::find(from, lines.end(), end)};
}

// Keeps only the lines that open a module or define a slot, in file order.
Lines ModuleLines(const Lines& lines) {
  Lines modules;
  for (const std::string& line : lines) {
    if (line.starts_with("Module=") || line.starts_with("Slot(")) modules.push_back(line);
  }
  return modules;
}

// The "=" keeps a key from matching a longer key with the same start; "(missing)" makes an absent
// key fail with a readable value instead of an empty string.
std::string Value(const Lines& lines, const std::string& key) {
  for (const std::string& line : lines) {
    if (line.starts_with(key + "=")) return line.substr(key.size() + 1);
  }
  return "(missing)";
}

// Input bytes become DI modules and output bytes DO modules of at most 64 bytes, numbered PORT1
// onward across both, each with one slot; the second byte after the name is the length less one.
// For {130, 64} the input splits into 64, 64 and 2 (0x3F, 0x3F, 0x01) and the output into 64
// (0x3F), so there are four modules and Max_Data_Len is 130 + 64 = 194. For {-5, 65} there is no
// input module, the output splits into 64 and 1, and Max_Data_Len is -5 + 65 = 60.
TEST(Gsd, ModulesOfAtMost64Bytes) {
  struct Case {
    GsdLengths lengths;
    Lines modules;
    const char* maxModule;
    const char* maxData;
  };
  const Case cases[] = {
      {{10, 0}, {"Module=\"DI  (PORT1)    \" 0x42,0x09,0x00,0x01", "Slot(1) = \"Slot 1\" 1 1"}, "1", "10"},
      {{130, 64},
       {"Module=\"DI  (PORT1)    \" 0x42,0x3F,0x00,0x01", "Module=\"DI  (PORT2)    \" 0x42,0x3F,0x00,0x02",
        "Module=\"DI  (PORT3)    \" 0x42,0x01,0x00,0x03", "Module=\"DO  (PORT4)    \" 0x82,0x3F,0x00,0x04",
        "Slot(1) = \"Slot 1\" 1 1", "Slot(2) = \"Slot 2\" 2 2", "Slot(3) = \"Slot 3\" 3 3", "Slot(4) = \"Slot 4\" 4 4"},
       "4",
       "194"},
      {{0, 0}, {}, "0", "0"},
      {{-5, 65},
       {"Module=\"DO  (PORT1)    \" 0x82,0x3F,0x00,0x01", "Module=\"DO  (PORT2)    \" 0x82,0x00,0x00,0x02",
        "Slot(1) = \"Slot 1\" 1 1", "Slot(2) = \"Slot 2\" 2 2"},
       "2",
       "60"},
  };
  for (const Case& c : cases) {
    const Lines lines = GsdLines(c.lengths);
    EXPECT_EQ(ModuleLines(lines), c.modules) << c.lengths.input << "/" << c.lengths.output;
    EXPECT_EQ(Value(lines, "Max_Module"), c.maxModule);
    EXPECT_EQ(Value(lines, "Max_Input_Len"), std::to_string(c.lengths.input));
    EXPECT_EQ(Value(lines, "Max_Output_Len"), std::to_string(c.lengths.output));
    EXPECT_EQ(Value(lines, "Max_Data_Len"), c.maxData);
  }
  // A module block is its header, a line "1", EndModule and three empty lines before
  // SlotDefinition; the slot block then ends the file with two empty lines.
  const Lines one = GsdLines({10, 0});
  EXPECT_EQ(Between(one, "Module=\"DI  (PORT1)    \" 0x42,0x09,0x00,0x01", "SlotDefinition"),
            (Lines{"Module=\"DI  (PORT1)    \" 0x42,0x09,0x00,0x01", "1", "EndModule", "", "", ""}));
  EXPECT_EQ(Between(one, "SlotDefinition", "(end)"),
            (Lines{"SlotDefinition", "Slot(1) = \"Slot 1\" 1 1", "EndSlotDefinition", "", ""}));
  // With no modules the title and its closing rule are still written, then four empty lines and an
  // empty SlotDefinition block; ";==== Module-Definition-List " has 29 characters, so padding to
  // 79 adds 50 '='.
  const Lines none = GsdLines({0, 0});
  std::string title = ";==== Module-Definition-List ";
  title.resize(79, '=');
  EXPECT_EQ(Between(none, title, "(end)"),
            (Lines{title, ";" + std::string(78, '='), "", "", "", "", "SlotDefinition", "EndSlotDefinition", "", ""}));
}

TEST(Gsd, HeaderAndTitleBlocks) {
  const Lines lines = GsdLines({10, 0});
  ASSERT_GT(lines.size(), 30U);
  EXPECT_EQ(lines[0], ";");
  EXPECT_EQ(lines[1], ";******************* BACnet Master / PROFIBUS Slave - Converter *********************");
  EXPECT_EQ(lines[4], ";* Vendor:   Quorvane                                                               *");
  EXPECT_EQ(lines[14], ";* Function:       BACnet Master / PROFIBUS Slave - Converter                       *");
  EXPECT_EQ(lines[17], ";* Order Number : GT40217-A1                                                        *");
  EXPECT_EQ(lines[20], ";" + std::string(84, '*'));
  // Elements 1 to 20 form the box: each is 85 characters wide, opens with ';' and closes with '*',
  // and element 20 is ';' followed by 84 '*'.
  for (std::size_t k = 1; k <= 20; ++k) {
    EXPECT_EQ(lines[k].size(), 85U) << k;
    EXPECT_TRUE(lines[k].starts_with(";") && lines[k].ends_with("*")) << k;
  }
  EXPECT_EQ((Lines(lines.begin() + 21, lines.begin() + 26)), (Lines{"", "", "#Profibus_DP", "", ""}));
  // Each title between two rules of its width.
  struct Title {
    const char* name;
    std::size_t width;
  };
  // Each title is ";==== name " padded with '=' to width + 1 characters, between two rules of ';'
  // plus width '=', and followed by an empty line; "Supported baudrates" at width 78 gives a
  // 79-character line. Only the first line equal to the title is checked.
  for (const Title t :
       {Title{"Prm-Text-Def-List", 84}, Title{"Ext-User-Prm-Data-Def-List", 85}, Title{"General DP Keywords", 85},
        Title{"Supported baudrates", 78}, Title{"Slave specific values", 78}, Title{"User-Prm-Data", 78},
        Title{"Modulstatus", 78}, Title{"Module-Definition-List", 78}}) {
    const std::string rule = ";" + std::string(t.width, '=');
    std::string title = std::string(";==== ") + t.name + " ";
    title.resize(t.width + 1, '=');
    const auto at = std::ranges::find(lines, title);
    ASSERT_NE(at, lines.end()) << t.name;
    EXPECT_EQ(*(at - 1), rule) << t.name;
    EXPECT_EQ(*(at + 1), rule) << t.name;
    EXPECT_EQ(*(at + 2), "") << t.name;
  }
  EXPECT_EQ(lines[26], ";" + std::string(84, '='));
  // With "" as the end, each Between call reads one block up to its blank line. The PrmText block
  // numbered 3 is the one named by Prm_Text_Ref=3, and its five texts match the range 1-5 of that
  // Unsigned8 entry.
  EXPECT_EQ(Between(lines, "PrmText  = 3", ""),
            (Lines{"PrmText  = 3", "Text(1)  = \"10\"", "Text(2)  = \"20\"", "Text(3)  = \"30\"", "Text(4)  = \"40\"",
                   "Text(5)  = \"50\"", "EndPrmText"}));
  EXPECT_EQ(
      Between(lines, "ExtUserPrmData=5 \"Counter timebase (ms)\"", ""),
      (Lines{"ExtUserPrmData=5 \"Counter timebase (ms)\"", "Unsigned8 1 1-5", "Prm_Text_Ref=3", "EndExtUserPrmData"}));
  EXPECT_EQ(Between(lines, "GSD_Revision = 5", ""),
            (Lines{"GSD_Revision = 5", "Vendor_Name = \"Quorvane\"", "Model_Name = \"GT40217\"", "Revision = \"1.00\"",
                   "Ident_Number = 0x4217", "Protocol_Ident = 0", "Station_Type = 0", "FMS_supp = 0",
                   "Hardware_Release = \"V1.00\"", "Software_Release = \"V1.00\"", "Redundancy = 0",
                   "Repeater_Ctrl_Sig = 2", "24V_Pins = 0"}));
  EXPECT_EQ(Between(lines, "OrderNumber=\"GT40217\"", "")[1], "Slave_Family = 9@Quorvane@GT40217");
  EXPECT_EQ(Value(lines, "MaxTsdr_12M"), "95");
  EXPECT_EQ(Between(lines, "Unit_Diag_Area = 26 - 27", "")[1], "Value(1)= \"Slot 2: Module error\"");
}

TEST(Gsd, LengthsFromParGen) {
  TempDir dir;
  // With no ParGen.xml the read fails with NoParGen instead of giving zero lengths.
  EXPECT_EQ(ReadGsdLengths(dir.Path()).error().fault, GsdReadFault::NoParGen);
  // The master reads what the converter sends out (NB_OUT) and writes what it takes in (NB_IN).
  WriteFile(dir / "ParGen.xml",
            "<Par_Gen><PROFIBUS_Slave_NB_IN>0x40</PROFIBUS_Slave_NB_IN><PROFIBUS_Slave_NB_OUT>130"
            "</PROFIBUS_Slave_NB_OUT></Par_Gen><!-- 1.0 -->");
  // The 130 from NB_OUT becomes the input length, and NB_IN's 0x40 is read as hex and becomes the
  // output length 64; the comment after the root does not disturb the read.
  EXPECT_EQ(ReadGsdLengths(dir.Path()), (GsdLengths{130, 64}));
  WriteFile(dir / "ParGen.xml", "<Par_Gen><PROFIBUS_Slave_NB_IN>many</PROFIBUS_Slave_NB_IN></Par_Gen>");
  // A value that is not a number and a missing element both read as 0 without a fault; only XML
  // that does not parse is Unreadable.
  EXPECT_EQ(ReadGsdLengths(dir.Path()), (GsdLengths{0, 0}));
  WriteFile(dir / "ParGen.xml", "<Par_Gen><PROFIBUS_Slave_NB_IN>10</Par_Gen>");
  EXPECT_EQ(ReadGsdLengths(dir.Path()).error().fault, GsdReadFault::Unreadable);
  WriteFile(dir / "ParGen.xml", "<Par_Gen><PROFIBUS_Slave_NB_OUT>2000000000</PROFIBUS_Slave_NB_OUT></Par_Gen>");
  const auto tooLong = ReadGsdLengths(dir.Path());
  ASSERT_FALSE(tooLong.has_value());
  // 2000000000 bytes is a TooLong fault, and the message takes the input length first (2000000000)
  // and the output length second (0).
  EXPECT_EQ(tooLong.error().fault, GsdReadFault::TooLong);
  EXPECT_EQ(tooLong.error().message, GsdTooLongMessage(2000000000, 0));
}

// ".gsd" is added unless the name already ends with it in any letter case: "a.gsd.txt" and the
// bare "gsd" get it, and "/p/x." keeps its dot, which leaves two dots.
TEST(Gsd, FileNameRule) {
  const std::pair<const char*, const char*> cases[] = {
      {"Station.GSD", "Station.GSD"}, {"station", "station.gsd"}, {"a.gsd", "a.gsd"},     {"a.GsD", "a.GsD"},
      {"a.gsd.txt", "a.gsd.txt.gsd"}, {"gsd", "gsd.gsd"},         {"/p/x.", "/p/x..gsd"},
  };
  for (const auto& [chosen, saved] : cases) EXPECT_EQ(GsdFileName(chosen), saved) << chosen;
}

}  // namespace
}  // namespace kp::test
