/*
 * Runs the `validate` command on a temporary configuration folder holding DMX, Modbus and SNMP
 * files, and compares its exit code, standard output and standard error. Each test writes files
 * into the fixture's folder and then calls Validate, which checks the whole folder, so files from
 * earlier steps are checked again. Exit 0 means every file passed. Exit 1 means one or more files
 * failed, with one message line per failing file on standard output. Exit 2 means a file could not
 * be loaded. The last test calls OneLineMessage directly.
 */
#include <gtest/gtest.h>

#include "cli/CheckDmx.h"
#include "support/CliRun.h"
#include "support/TempDir.h"

namespace kp {
namespace {

// validate checks the DMX, Modbus and SNMP files that a configuration holds, each with its window's rules.
class CliValidateFamilyTables : public testing::Test {
 protected:
  // Passes the folder, not a single file, so each call checks every file the test has written so
  // far.
  test::CliResult Validate() { return test::RunKp({"validate", dir.Path().string()}); }

  test::TempDir dir;
};

// One Modbus read row whose values all pass; it is the base row that the tests build on.
constexpr const char* kModbusRead =
    R"(<row Slave_ID="1" Type="Holding Register" Address="0" NPoint="1" PollTime="1000" MaxError="3" Position="0" )"
    R"(Bit="0" Mnemonic=""/>)";
// One enabled SNMP read row with the description "level"; copies of it build the
// duplicate-description case.
constexpr const char* kSnmpRead =
    R"(<row Enable="Y" Community_Name="Public" Type="Int" On_Change="N" On_Command="N" On_Timer="N" Time="" )"
    R"(Position="0" Bit="0" NumBits="8" Description="level" IP_Address="10.0.0.1" Conversion="None" Mnemonic=""/>)";

TEST_F(CliValidateFamilyTables, EachFilePresentIsCheckedWithItsWindowsRules) {
  // First pass: every value lies inside its window's range, so validate exits 0 and prints
  // nothing.
  test::WriteFile(dir / "DMX_Default_Values.xml",
                  R"(<DMX_Default_Values><Row Default_Value="1"/><Row Default_Value="255"/></DMX_Default_Values>)");
  test::WriteFile(dir / "Modbus_Master_Access.xml", std::string("<BACnet_Master_to_Modbus_Master><Modbus_Read>") +
                                                        kModbusRead + "</Modbus_Read><Modbus_Write/>" +
                                                        "</BACnet_Master_to_Modbus_Master>");
  test::WriteFile(dir / "SNMP_Trap.xml", std::string("<SNMP_Trap><SNMP_Trap_Read>") + kSnmpRead +
                                             "</SNMP_Trap_Read><SNMP_Trap_Write/></SNMP_Trap>");
  test::CliResult run = Validate();
  EXPECT_EQ(run.code, 0) << run.out << run.err;
  EXPECT_EQ(run.out, "");

  // 256 is one past the DMX maximum of 255, so the second row fails; Modbus_Master_Access.xml from
  // the first pass stays in the folder and still passes.
  test::WriteFile(dir / "DMX_Default_Values.xml",
                  R"(<DMX_Default_Values><Row Default_Value="1"/><Row Default_Value="256"/></DMX_Default_Values>)");
  // Position 1440 is one past 1439, and the row sits in the write section, so the message is
  // tagged [Modbus Write].
  test::WriteFile(dir / "Modbus_TCP_Master_Access.xml",
                  R"(<BACnet_Master_to_Modbus_TCP_Master><Modbus_Read/><Modbus_Write><row IP_Address="10.0.0.1" )"
                  R"(Port="502" Slave_ID="1" Type="Coil Status" Address="0" NPoint="1" PollTime="0" OnChange="N" )"
                  R"(MaxError="0" Position="1440" Bit="0" Mnemonic=""/></Modbus_Write>)"
                  R"(</BACnet_Master_to_Modbus_TCP_Master>)");
  // The second read row is disabled and not checked; the third repeats the description of the first.
  std::string snmp = kSnmpRead;
  std::string disabled = snmp;
  // Replaces the 10 characters of Enable="Y" so that this copy differs from the base row only in
  // being disabled.
  disabled.replace(disabled.find("Enable=\"Y\""), 10, "Enable=\"N\"");
  std::string duplicate = snmp;
  test::WriteFile(dir / "SNMP_Trap.xml", "<SNMP_Trap><SNMP_Trap_Read>" + snmp + disabled + duplicate +
                                             "</SNMP_Trap_Read><SNMP_Trap_Write/></SNMP_Trap>");
  run = Validate();
  // Each failing file prints one line, in the order DMX, Modbus TCP, SNMP; a failed check is exit
  // 1 and writes nothing to standard error.
  EXPECT_EQ(run.code, 1);
  EXPECT_EQ(run.out,
            "DMX_Default_Values.xml: Error row 2!! Default Value must be between 0 and 255\n"
            "Modbus_TCP_Master_Access.xml: Error row 1!! [Modbus Write] Position must be between 0 and 1439\n"
            "SNMP_Trap.xml: Error!! The Descriptions must be all differents\n");
  EXPECT_EQ(run.err, "");
}

TEST_F(CliValidateFamilyTables, TheChannelCountOfParGenSizesTheDmxTable) {
  // Three rows in the file, two channels: the failing third row is not loaded, as in the window.
  test::WriteFile(dir / "ParGen.xml", "<Par_Gen><DMX_Num_Channels>2</DMX_Num_Channels></Par_Gen>");
  test::WriteFile(dir / "DMX_Default_Values.xml",
                  R"(<DMX_Default_Values><Row/><Row/><Row Default_Value="x"/></DMX_Default_Values>)");
  const test::CliResult run = Validate();
  EXPECT_EQ(run.out, "");
  // The note counts 3 rows in the file minus the 2 channels, giving 1, and it goes to standard
  // error, so standard output stays empty.
  EXPECT_EQ(run.err,
            "kp40318: DMX_Default_Values.xml: 1 rows beyond the table's 2 rows are not loaded (the window's OK would "
            "drop them)\n");
}

TEST_F(CliValidateFamilyTables, TablesEndAtTheirFirstRowWithoutKeyAndBrokenFilesAreUnreadable) {
  // After the valid first row, the second row has a blank Slave_ID and the third has Slave_ID 0,
  // and all their other fields are empty; validate still exits 0, so neither row is checked as
  // data.
  test::WriteFile(dir / "Modbus_Master_Access.xml",
                  std::string("<BACnet_Master_to_Modbus_Master><Modbus_Read>") + kModbusRead +
                      R"(<row Slave_ID=" " Type="" Address="" NPoint="" PollTime="" MaxError="" Position="" Bit="" )"
                      R"(Mnemonic=""/>)" +
                      R"(<row Slave_ID="0" Type="" Address="" NPoint="" PollTime="" MaxError="" Position="" Bit="" )"
                      R"(Mnemonic=""/>)" +
                      "</Modbus_Read><Modbus_Write/></BACnet_Master_to_Modbus_Master>");
  EXPECT_EQ(Validate().code, 0);

  // The element is never closed, so the file cannot be parsed: exit 2, and standard error names
  // the file after "Cannot load".
  test::WriteFile(dir / "SNMP_Trap.xml", "<SNMP_Trap><SNMP_Trap_Read>");
  const test::CliResult run = Validate();
  EXPECT_EQ(run.code, 2);
  EXPECT_NE(run.err.find("Cannot load " + (dir / "SNMP_Trap.xml").string()), std::string::npos) << run.err;
}

// A "\r\n" pair counts as one break, while a lone "\n" or "\r" each count as one; "a\n\nb"
// therefore gives two blanks.
TEST(OneLineMessage, EachLineBreakOfAMessageBecomesOneBlank) {
  const struct {
    const char* text;
    const char* line;
  } cases[] = {{"a\r\nb", "a b"}, {"a\nb\rc", "a b c"}, {"a\n\nb", "a  b"}, {"plain", "plain"}, {"", ""}};
  for (const auto& c : cases) {
    // Only the text member of the result is compared; the outcome and the third member play no
    // part in the check.
    EXPECT_EQ(cli::OneLineMessage({cli::FileCheck::Outcome::Failed, c.text, {}}).text, c.line);
  }
}

}  // namespace
}  // namespace kp
