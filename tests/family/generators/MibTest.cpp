// The SNMP MIB module: the fixed part in order, the value objects of the enabled trap rows, default names for
// empty descriptions, the trap lines, and the module without a trap file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "family/generators/GeneratorTestSupport.h"
#include "family/generators/Mib.h"
#include "support/TempDir.h"

namespace kp::test {
namespace {

using Lines = std::vector<std::string>;

// Builds a Row element; a null `enable` or `type` leaves that attribute out, so rows without
// Enable or Type can be tested.
std::string ReadRow(const char* enable, const char* type, const char* description) {
  std::string row = "<Row ";
  if (enable != nullptr) row += std::string("Enable=\"") + enable + "\" ";
  row += "Community_Name=\"public\" ";
  if (type != nullptr) row += std::string("Type=\"") + type + "\" ";
  return row + "Description=\"" + description + "\"/>";
}

// Writes SNMP_Trap.xml into `dir` with the read rows and the write rows inside their sections; an
// empty string leaves a section empty.
void WriteTraps(const TempDir& dir, const std::string& read, const std::string& write) {
  WriteFile(dir / "SNMP_Trap.xml", "<SNMP_Trap><SNMP_Trap_Read>" + read + "</SNMP_Trap_Read><SNMP_Trap_Write>" + write +
                                       "</SNMP_Trap_Write></SNMP_Trap>");
}

// The lines that open every module whatever the trap rows are; the eight bufferin block lines
// follow them directly.
const Lines kFixedHead{
    "GATEWAY DEFINITIONS ::= BEGIN",
    "IMPORTS",
    "       MODULE-IDENTITY,OBJECT-TYPE",
    "         FROM SNMPv2-SMI",
    "         DisplayString, TimeStamp",
    "         FROM SNMPv2-TC",
    "         enterprises",
    "         FROM RFC1155-SMI;",
    "",
    "identity MODULE-IDENTITY",
    "    LAST-UPDATED \"201701310000Z\"",
    "    ORGANIZATION \"www.quorvane.example\"",
    "    CONTACT-INFO",
    "\t \"Quorvane",
    "\t  Example Street 1",
    "\t  00000 Sampletown",
    "\t  info@quorvane.example\"",
    "    DESCRIPTION\t\"MIB objects for agent module \"",
    "    REVISION     \"201701310000Z\"",
    "    DESCRIPTION\t\"Corrected notification \"",
    "    REVISION     \"200202060000Z\"",
    "    DESCRIPTION\t\"First draft\"",
    "    ::= { quorvane 2 }",
    "quorvane          OBJECT IDENTIFIER ::= { enterprises 32473 }",
    "gateway OBJECT IDENTIFIER::= { quorvane 1 }",
    "application OBJECT IDENTIFIER::= { gateway 1 }",
    "data OBJECT IDENTIFIER::= { application 1 }",
    "hellostring OBJECT-TYPE SYNTAX OCTET STRING MAX-ACCESS read-only  STATUS current  DESCRIPTION \"\" ::= { data 1}",
    "countin  OBJECT-TYPE SYNTAX INTEGER       MAX-ACCESS read-only  STATUS current  DESCRIPTION \"\" ::= { data 2}",
    "countout  OBJECT-TYPE SYNTAX INTEGER       MAX-ACCESS read-write STATUS current  DESCRIPTION \"\" ::= { data 3}",
    "bufferin OBJECT IDENTIFIER::= { data 4 }"};

// The line of data block k of `tree` ("bufferin", "bufferout") with its access.
std::string BlockLine(const std::string& tree, int k, const std::string& access) {
  // For example, BlockLine("bufferin", 3, "read-only") gives "bufferinblk3 OBJECT-TYPE ...
  // DESCRIPTION "data block n.3" ::= { bufferin 3 }".
  const std::string n = std::to_string(k);
  return tree + "blk" + n + " OBJECT-TYPE SYNTAX OCTET STRING MAX-ACCESS " + access +
         " STATUS current DESCRIPTION \"data block n." + n + "\" ::= { " + tree + " " + n + " }";
}

// The lines after the eight blocks of `tree` up to the next tree or the end.
Lines After(const Lines& lines, const std::string& line, const std::string& end) {
  // Returns the lines after the first one equal to `line`, up to `end` or the last line; when
  // `line` is absent, one marker line naming it is returned so the failure shows what was not
  // found.
  const auto from = std::ranges::find(lines, line);
  if (from == lines.end()) return {"(missing) " + line};
  return {from + 1, std::find(from + 1, lines.end(), end)};
}

// A missing trap file is not a fault: the read gives two empty lists, and the module, written with
// LF only, has nothing under bufferinval and bufferoutval.
TEST(Mib, WithoutTrapFileTheFixedPartAndTrees) {
  TempDir dir;
  const auto values = ReadMibValues(dir.Path());
  ASSERT_TRUE(values.has_value());
  EXPECT_TRUE(values->read.empty() && values->write.empty());
  const std::string text = MibText(*values);
  EXPECT_EQ(text.find('\r'), std::string::npos);
  const Lines lines = SplitLines(text, "\n");
  ASSERT_GE(lines.size(), kFixedHead.size());
  EXPECT_EQ(Lines(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(kFixedHead.size())), kFixedHead);
  EXPECT_EQ(After(lines, " bufferinval OBJECT IDENTIFIER::= { bufferin 9 }", "(end)"), [] {
    Lines tail{"bufferout OBJECT IDENTIFIER::= { data 5 }"};
    for (int k = 1; k <= 8; ++k) tail.push_back(BlockLine("bufferout", k, "read-write"));
    tail.insert(tail.end(),
                {" bufferoutval OBJECT IDENTIFIER::= { bufferout 9 }", "traps OBJECT IDENTIFIER::= { application 2 }",
                 " trapsval OBJECT IDENTIFIER::= { traps 1 }", "END"});
    return tail;
  }());
  // The read-only bufferin blocks come straight after the fixed head.
  for (int k = 1; k <= 8; ++k) {
    EXPECT_EQ(lines[kFixedHead.size() + static_cast<std::size_t>(k) - 1], BlockLine("bufferin", k, "read-only"));
  }
}

TEST(Mib, EnabledRowsNumberedWithDefaultNamesAndTraps) {
  TempDir dir;
  // Disabled rows (N, no Enable, " Y") neither write a line nor advance the numbering.
  WriteTraps(dir,
             ReadRow("N", "Int", "off1") + ReadRow("Y", "Int", "temp1") + ReadRow(nullptr, "Int", "noenable") +
                 ReadRow(" Y", "Int", "blank") + ReadRow("y", "String", ""),
             ReadRow("Y", "int", "") + ReadRow("N", "Int", "off2") + ReadRow("Y", nullptr, "cmd"));
  const auto values = ReadMibValues(dir.Path());
  ASSERT_TRUE(values.has_value());
  // Enable is not trimmed but its letter case does not matter, so " Y" is off and "y" is on; Type
  // Int in either case sets the flag, while String or no Type leaves it false.
  EXPECT_EQ(values->read, (std::vector<MibValue>{{"temp1", true}, {"", false}}));
  EXPECT_EQ(values->write, (std::vector<MibValue>{{"", true}, {"cmd", false}}));
  const Lines lines = SplitLines(MibText(*values), "\n");
  // Each enabled value becomes an object numbered from 1: INTEGER when flagged and OCTET STRING
  // otherwise, read-only for read rows and read-write for write rows. It is named by its
  // description, or, when that is empty, by the parent name and number, as in bufferinval2.
  EXPECT_EQ(
      After(lines, " bufferinval OBJECT IDENTIFIER::= { bufferin 9 }", "bufferout OBJECT IDENTIFIER::= { data 5 }"),
      (Lines{"temp1 OBJECT-TYPE SYNTAX INTEGER MAX-ACCESS read-only STATUS current DESCRIPTION \"temp1\" ::= { "
             "bufferinval 1 }",
             "bufferinval2 OBJECT-TYPE SYNTAX OCTET STRING MAX-ACCESS read-only STATUS current DESCRIPTION \"\" ::= { "
             "bufferinval 2 }"}));
  EXPECT_EQ(After(lines, " bufferoutval OBJECT IDENTIFIER::= { bufferout 9 }",
                  "traps OBJECT IDENTIFIER::= { application 2 }"),
            (Lines{"bufferoutval1 OBJECT-TYPE SYNTAX INTEGER MAX-ACCESS read-write STATUS current DESCRIPTION \"\" ::= "
                   "{ bufferoutval 1 }",
                   "cmd OBJECT-TYPE SYNTAX OCTET STRING MAX-ACCESS read-write STATUS current DESCRIPTION \"cmd\" ::= { "
                   "bufferoutval 2 }"}));
  // The trap lines repeat only the read values, always named trapval plus the number, with the
  // description kept; END closes the module.
  EXPECT_EQ(After(lines, " trapsval OBJECT IDENTIFIER::= { traps 1 }", "(end)"),
            (Lines{"trapval1 OBJECT-TYPE SYNTAX INTEGER MAX-ACCESS read-only STATUS current DESCRIPTION \"temp1\" ::= "
                   "{ trapsval 1 }",
                   "trapval2 OBJECT-TYPE SYNTAX OCTET STRING MAX-ACCESS read-only STATUS current DESCRIPTION \"\" ::= "
                   "{ trapsval 2 }",
                   "END"}));
}

TEST(Mib, AtMost256ValuesAndBrokenFiles) {
  TempDir dir;
  std::string rows;
  for (int n = 0; n < 300; ++n) rows += ReadRow("Y", "Int", ("v" + std::to_string(n)).c_str());
  WriteTraps(dir, rows, "");
  const auto values = ReadMibValues(dir.Path());
  ASSERT_TRUE(values.has_value());
  // Of 300 enabled rows only the first kMibMaxValues are kept, the last of them being v255, so the
  // leading rows win.
  EXPECT_EQ(values->read.size(), kMibMaxValues);
  EXPECT_EQ(values->read.back().description, "v255");
  // A truncated file is an error whose text names SNMP_Trap.xml.
  WriteFile(dir / "SNMP_Trap.xml", "<SNMP_Trap><SNMP_Trap_Read>");
  const auto broken = ReadMibValues(dir.Path());
  ASSERT_FALSE(broken.has_value());
  EXPECT_NE(broken.error().find("SNMP_Trap.xml"), std::string::npos);
}

}  // namespace
}  // namespace kp::test
