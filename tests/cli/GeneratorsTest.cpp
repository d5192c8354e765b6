// kp40318 eds, gsd and mib: the files the main window's generators write, from a configuration folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include "family/generators/Eds.h"
#include "family/generators/Gsd.h"
#include "family/generators/Mib.h"
#include "support/CliRun.h"
#include "support/TempDir.h"

namespace kp::test {
namespace {

// Shortens path-to-string conversion in the argument lists below.
std::string P(const std::filesystem::path& path) { return path.string(); }

TEST(CliGenerators, EdsStampedWithTheGivenTime) {
  TempDir dir;
  WriteFile(dir / "CANopen_PDO_Access.xml",
            R"(<BACnet_Master_to_CANopen_PDO_Access><Receive_PDO><Row COB-ID="0x201" Dimension="2"/></Receive_PDO>)"
            "</BACnet_Master_to_CANopen_PDO_Access>");
  // Covers an afternoon time and one just after midnight: 12:30 prints as 12:30PM and 00:15 as
  // 12:15AM, with dates month first. Lines end in CR LF.
  for (const auto& [at, time, date] : {std::tuple{"2020-07-13 12:30", "12:30PM", "07-13-2020"},
                                       std::tuple{"2021-01-02 00:15", "12:15AM", "01-02-2021"}}) {
    const CliResult run = RunKp({"eds", P(dir.Path()), P(dir / "out.eds"), "--at", at});
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(run.out, "");
    const std::string text = ReadFile(dir / "out.eds");
    EXPECT_NE(text.find(std::string("CreationTime=") + time + "\r\nCreationDate=" + date + "\r\n"), std::string::npos);
    EXPECT_NE(text.find(std::string("ModificationTime=") + time + "\r\nModificationDate=" + date + "\r\n"),
              std::string::npos);
    // The whole file must equal what EdsText builds from the same folder and parsed minute, so the
    // command adds nothing of its own.
    EXPECT_EQ(text, EdsText(*ReadEdsInput(dir.Path()), *ParseLocalMinute(at)));
  }
}

TEST(CliGenerators, EdsNowWithoutAt) {
  TempDir dir;
  // Without --at the current local minute is used. It is sampled before and after the run so the
  // test still passes if a minute boundary falls inside it.
  const LocalMinute before = LocalMinuteNow();
  const CliResult run = RunKp({"eds", P(dir.Path()), P(dir / "now.eds")});
  const LocalMinute after = LocalMinuteNow();
  ASSERT_EQ(run.code, 0) << run.err;
  const std::string text = ReadFile(dir / "now.eds");
  EXPECT_TRUE(text == EdsText({}, before) || text == EdsText({}, after));
}

TEST(CliGenerators, GsdNameRuleAndMissingParGen) {
  TempDir dir;
  // With no ParGen.xml the gsd command exits 1 with the window's message and writes no file, so
  // the folder stays empty.
  CliResult run = RunKp({"gsd", P(dir.Path()), P(dir / "station")});
  EXPECT_EQ(run.code, 1);
  EXPECT_EQ(run.err, "Error! Please set the Set Communication Parameter before to create the GSD file\n");
  EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));

  WriteFile(dir / "ParGen.xml",
            "<Par_Gen><PROFIBUS_Slave_NB_IN>64</PROFIBUS_Slave_NB_IN><PROFIBUS_Slave_NB_OUT>130"
            "</PROFIBUS_Slave_NB_OUT></Par_Gen>");
  run = RunKp({"gsd", P(dir.Path()), P(dir / "station")});
  ASSERT_EQ(run.code, 0) << run.err;
  // GsdText gets the output count 130 first and the input count 64 second, the reverse of the
  // order in the XML. The extension .gsd is added to the bare name "station".
  EXPECT_EQ(ReadFile(dir / "station.gsd"), GsdText({130, 64}));
  run = RunKp({"gsd", P(dir.Path()), P(dir / "Station2.GSD")});
  ASSERT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(ReadFile(dir / "Station2.GSD"), GsdText({130, 64}));
  EXPECT_FALSE(std::filesystem::exists(dir / "Station2.GSD.gsd"));
}

TEST(CliGenerators, MibFromTheEnabledRows) {
  TempDir dir;
  // A folder without SNMP_Trap.xml still writes a file, the same as MibText with no rows.
  CliResult run = RunKp({"mib", P(dir.Path()), P(dir / "empty.mib")});
  ASSERT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(ReadFile(dir / "empty.mib"), MibText({}));
  WriteFile(
      dir / "SNMP_Trap.xml",
      R"(<SNMP_Trap><SNMP_Trap_Read><Row Enable="Y" Community_Name="public" Type="Int" Description="temp1"/>)"
      R"(<Row Enable="N" Community_Name="public" Type="Int" Description="off"/>)"
      R"(<Row Enable="Y" Community_Name="public" Type="String" Description=""/></SNMP_Trap_Read><SNMP_Trap_Write/>)"
      "</SNMP_Trap>");
  run = RunKp({"mib", P(dir.Path()), P(dir / "agent.mib")});
  ASSERT_EQ(run.code, 0) << run.err;
  // Only the two rows with Enable="Y" are taken, in order, including the one with an empty
  // description. The Int row gives true and the String row false.
  EXPECT_EQ(ReadFile(dir / "agent.mib"), MibText({{{"temp1", true}, {"", false}}, {}}));
}

TEST(CliGenerators, UnusableArgumentsAndFilesExitWithTwo) {
  TempDir dir;
  WriteFile(dir / "broken" / "CANopen_PDO_Access.xml", "<BACnet_Master_to_CANopen_PDO_Access>");
  WriteFile(dir / "broken" / "SNMP_Trap.xml", "<SNMP_Trap><SNMP_Trap_Read>");
  WriteFile(dir / "broken" / "ParGen.xml", "<Par_Gen>");
  WriteFile(dir / "long" / "ParGen.xml", "<Par_Gen><PROFIBUS_Slave_NB_IN>70000</PROFIBUS_Slave_NB_IN></Par_Gen>");
  const std::string out = P(dir / "out" / "file");
  // Missing arguments, a folder that does not exist, --at without a time, an impossible date,
  // truncated XML for each generator, an input count of 70000, and mib without an output path:
  // each must exit 2 with a message on stderr.
  const std::vector<std::vector<std::string>> cases = {
      {"eds"},
      {"eds", P(dir.Path())},
      {"eds", P(dir / "nowhere"), out},
      {"eds", P(dir.Path()), out, "--at", "2020-07-13"},
      {"eds", P(dir.Path()), out, "--at", "2020-02-30 10:00"},
      {"eds", P(dir / "broken"), out},
      {"gsd", P(dir / "broken"), out},
      {"gsd", P(dir / "long"), out},
      {"gsd", P(dir / "nowhere"), out},
      {"mib", P(dir / "broken"), out},
      {"mib", P(dir.Path())},
  };
  for (const auto& args : cases) {
    const CliResult run = RunKp(args);
    // The index 1 % size is 0 for the one-argument case, so the failure label never reads past the
    // vector.
    EXPECT_EQ(run.code, 2) << args[0] << " " << args.size() << " " << args[1 % args.size()];
    EXPECT_NE(run.err, "");
  }
  // No refused case may create the output folder. The next command depends on it still being
  // absent.
  EXPECT_FALSE(std::filesystem::exists(dir / "out"));
  // A file that cannot be written: exit 1.
  const CliResult run = RunKp({"mib", P(dir.Path()), P(dir / "out" / "x.mib")});
  EXPECT_EQ(run.code, 1);
  EXPECT_NE(run.err, "");
}

}  // namespace
}  // namespace kp::test
