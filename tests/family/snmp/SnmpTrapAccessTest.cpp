/*
 * Tests the SNMP trap checks over a read table and a write table, the row numbers their messages
 * use, and loading and saving the SNMP trap file. kRead and kWrite are enabled rows that pass
 * every rule. Each rule case starts from one of them, overwrites some cells with a Change, and
 * compares the first error message with an empty string for a pass. Tables holds a new pair of
 * tables and runs ValidateSnmpTrapAccess on both together. The checks also produce the failing
 * table index and the shown row, which the window would select.
 */
#include <gtest/gtest.h>

#include "family/snmp/SnmpTrapAccess.h"
#include "lang/TextTable.h"
#include "support/TempDir.h"

namespace kp::test {
namespace {

using Cells = std::vector<std::string>;
using R = SnmpReadColumn;
using W = SnmpWriteColumn;
using Change = std::vector<std::pair<std::size_t, std::string>>;

// Cells in SnmpReadColumn order: enabled, Int type, on-timer off, bit 0, 8 bits, a lowercase
// description, a valid IP address and a conversion; every rule passes.
const Cells kRead = {"Y", "Public", "Int", "N", "N", "N", "", "0", "0", "8", "temp1", "192.168.1.10", "None", "m"};
// A String row with 16 bytes at bit 0, the largest byte count a String allows, so it passes too.
const Cells kWrite = {"Y", "Private", "String", "0", "0", "16", "cmd1", "None", "m"};

const TextTable& Texts() {
  // Loaded once on first use and shared by every test, since loading the texts is the same each
  // time.
  static const TextTable texts = [] {
    TextTable t;
    t.LoadDefaultTexts();
    return t;
  }();
  return texts;
}

struct Tables {
  // A default-built table's rows count as reset rows; these are enabled yet pass the checks, so an
  // untouched table adds no failure.
  PointTable read{SnmpReadSchema()};
  PointTable write{SnmpWriteSchema()};

  // The base cells go in first and the changes after them, so a change always wins over kRead or
  // kWrite.
  static void Set(PointTable& table, std::size_t row, const Cells& cells, const Change& change = {}) {
    for (std::size_t c = 0; c < cells.size(); ++c) table.SetCell(row, c, cells[c]);
    for (const auto& [column, text] : change) table.SetCell(row, column, text);
  }
  // conversionShown tells the checks whether the Conversion column is visible; by default it is
  // not, and Conversion goes unchecked.
  std::optional<TableFailure> Failure(bool conversionShown = false) const {
    return ValidateSnmpTrapAccess(read, write, conversionShown);
  }
  std::string Message(bool conversionShown = false) const {
    const std::optional<TableFailure> failure = Failure(conversionShown);
    // An empty string means no failure, which the passing cases compare against.
    return failure ? failure->error.Message(Texts()) : std::string{};
  }
};

constexpr const char* kReadCommunity =
    R"(Error row 1!! [SNMP Read] Community Name is not correct (allowed characters are "a".."z", "A".."Z" and "0".."9"))";
constexpr const char* kReadDescription =
    R"(Error row 1!! [SNMP Read] Description is not correct (allowed characters are "a".."z", "A".."Z" and "0".."9"). )"
    "First character must be a letter and must be lowercase";

// The cases show the rules. Time (1 to 1000000000) is checked only when On Timer is "Y" or "y".
// Start Bit may be any value for Int but must be 0 otherwise. Int allows 1 to 32 bits and any
// other type 1 to 16 bytes, with "int" counting as Int. A description may be empty; otherwise it
// must start with a lowercase letter and hold only letters and digits. The IP address must match
// exactly, with no spaces. A row whose Enable is anything but "Y", even " Y", is skipped.
TEST(SnmpRules, EachRuleOfAnEnabledRowAtItsBoundaries) {
  // write picks the table; change lists the column and text pairs to overwrite; message is the
  // expected first error, or "" for a pass.
  const struct {
    bool write;
    Change change;
    const char* message;
  } cases[] = {
      {false, {}, ""},
      {true, {}, ""},
      {false, {{R::CommunityName, "Pub-lic"}}, kReadCommunity},
      {false, {{R::CommunityName, " Public"}}, kReadCommunity},
      {true,
       {{W::CommunityName, "a b"}},
       R"(Error row 1!! [SNMP Write] Community Name is not correct (allowed characters are "a".."z", "A".."Z" and "0".."9"))"},
      {false, {{R::Type, " "}}, "Error row 1!! [SNMP Read] Type must be selected"},
      {true, {{W::Type, ""}}, "Error row 1!! [SNMP Write] Type must be selected"},
      {false, {{R::OnTimer, "N"}, {R::Time, "x"}}, ""},
      {false, {{R::OnTimer, "Y"}, {R::Time, "1"}}, ""},
      {false, {{R::OnTimer, "y"}, {R::Time, "1000000000"}}, ""},
      {false,
       {{R::OnTimer, "Y"}, {R::Time, "0"}},
       "Error row 1!! [SNMP Read] Time must be between 1 and 1000000000 ms"},
      {false,
       {{R::OnTimer, "Y"}, {R::Time, "1000000001"}},
       "Error row 1!! [SNMP Read] Time must be between 1 and 1000000000 ms"},
      {false, {{R::Position, ""}}, "Error row 1!! [SNMP Read] Position must be selected"},
      {true, {{W::Position, " "}}, "Error row 1!! [SNMP Write] Position must be selected"},
      {false, {{R::Bit, ""}}, "Error row 1!! [SNMP Read] Start Bit must be selected"},
      {true, {{W::Bit, ""}}, "Error row 1!! [SNMP Write] Start Bit must be selected"},
      {false, {{R::Bit, "5"}}, ""},  // any start bit for Int
      {false, {{R::Type, "String"}, {R::Bit, "3"}}, "Error row 1!! [SNMP Read] Start Bit must be 0 if Type is String"},
      {true, {{W::Bit, "1"}}, "Error row 1!! [SNMP Write] Start Bit must be 0 if Type is String"},
      {false, {{R::NumBits, "32"}}, ""},
      {false, {{R::Type, "int"}, {R::NumBits, "1"}}, ""},
      {false, {{R::NumBits, "33"}}, "Error row 1!! [SNMP Read] Num Bits/Bytes must be between 1 and 32 bits"},
      {false, {{R::NumBits, "0"}}, "Error row 1!! [SNMP Read] Num Bits/Bytes must be between 1 and 32 bits"},
      {true,
       {{W::Type, "Int"}, {W::NumBits, "33"}},
       "Error row 1!! [SNMP Write] Num Bits/Bytes must be between 1 and 32 bits"},
      {false,
       {{R::Type, "String"}, {R::NumBits, "17"}},
       "Error row 1!! [SNMP Read] Num Bits/Bytes must be between 1 and 16 bytes"},
      {false, {{R::Type, "String"}, {R::NumBits, "16"}}, ""},
      // Any type other than Int counts as String.
      {false,
       {{R::Type, "Float"}, {R::NumBits, "20"}},
       "Error row 1!! [SNMP Read] Num Bits/Bytes must be between 1 and 16 bytes"},
      {true, {{W::NumBits, "0"}}, "Error row 1!! [SNMP Write] Num Bits/Bytes must be between 1 and 16 bytes"},
      {false, {{R::Description, ""}}, ""},
      {false, {{R::Description, "a9Z"}}, ""},
      {false, {{R::Description, "Temp"}}, kReadDescription},
      {false, {{R::Description, "9temp"}}, kReadDescription},
      {false, {{R::Description, "te_mp"}}, kReadDescription},
      {true,
       {{W::Description, "Cmd"}},
       R"(Error row 1!! [SNMP Write] Descrtiption is not correct (allowed characters are "a".."z", "A".."Z" and "0".."9"). )"
       "First character must be a letter and must be lowercase"},
      {false, {{R::IpAddress, "0.0.0.0"}}, ""},
      {false,
       {{R::IpAddress, ""}},
       "Error row 1!! [SNMP Read] IP Address must be a valid TCP IP Address (Ex. 192.168.1.125)"},
      {false,
       {{R::IpAddress, "192.168.1.10 "}},
       "Error row 1!! [SNMP Read] IP Address must be a valid TCP IP Address (Ex. 192.168.1.125)"},
      {false, {{R::Conversion, ""}}, ""},  // the column is hidden
      {true, {{W::Conversion, ""}}, ""},
      // A disabled row is not checked at all.
      {false, {{R::Enable, "N"}, {R::Type, ""}, {R::IpAddress, "x"}}, ""},
      {true, {{W::Enable, " Y"}, {W::Type, ""}}, ""},
  };
  for (const auto& c : cases) {
    // A new pair of tables for each case, so earlier cases leave nothing behind.
    Tables tables;
    if (c.write) {
      Tables::Set(tables.write, 0, kWrite, c.change);
    } else {
      Tables::Set(tables.read, 0, kRead, c.change);
    }
    std::string what = c.write ? "write" : "read";
    // Builds a label such as read [2]=" " so a failing case can be told apart in the test output.
    for (const auto& [column, text] : c.change) what += " [" + std::to_string(column) + "]=\"" + text + "\"";
    EXPECT_EQ(tables.Message(), c.message) << what;
  }
}

TEST(SnmpRules, TheConversionIsCheckedOnlyWhileItsColumnIsShown) {
  Tables tables;
  // An empty Conversion fails only when the column is shown.
  Tables::Set(tables.write, 0, kWrite, {{W::Conversion, ""}});
  EXPECT_EQ(tables.Message(false), "");
  EXPECT_EQ(tables.Message(true), "Error row 1!! [SNMP Write] Conversion must be selected");
}

TEST(SnmpRules, MessagesNameTheRowByItsNumberAmongTheEnabledRows) {
  Tables tables;
  // Rows 0 and 2 are disabled, so row 3 is the second enabled row: its message says "row 2", while
  // shownRow 3 is its 0-based index in the read table (table 0).
  Tables::Set(tables.read, 0, kRead, {{R::Enable, "N"}, {R::Description, ""}});
  Tables::Set(tables.read, 1, kRead, {{R::Description, "a"}});
  Tables::Set(tables.read, 2, kRead, {{R::Enable, "N"}, {R::Type, ""}});
  Tables::Set(tables.read, 3, kRead, {{R::Description, "b"}, {R::Position, ""}});
  const std::optional<TableFailure> failure = tables.Failure();
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->table, 0u);
  EXPECT_EQ(failure->error.Message(Texts()), "Error row 2!! [SNMP Read] Position must be selected");
  EXPECT_EQ(failure->shownRow, 3u);

  // SnmpRowNumber gives nothing for a disabled row and the 1-based count among enabled rows
  // otherwise. Row 255 is the 256th row, less the two disabled rows, so it gets 254.
  const std::vector<std::optional<std::size_t>> numbers{SnmpRowNumber(tables.read, 0), SnmpRowNumber(tables.read, 1),
                                                        SnmpRowNumber(tables.read, 2), SnmpRowNumber(tables.read, 3),
                                                        SnmpRowNumber(tables.read, 4), SnmpRowNumber(tables.read, 255)};
  // Rows past the table's end are enabled as reset, and numbered too.
  EXPECT_EQ(numbers, (std::vector<std::optional<std::size_t>>{std::nullopt, 1, std::nullopt, 2, 3, 254}));
}

TEST(SnmpRules, DescriptionsOfTheRowsCheckedMustDifferOverBothTables) {
  {
    // The clash is reported at the second occurrence: write table (1), row 1.
    Tables tables;  // the same description in a read and a write row
    Tables::Set(tables.read, 0, kRead, {{R::Description, "level"}});
    Tables::Set(tables.write, 0, kWrite);
    Tables::Set(tables.write, 1, kWrite, {{W::Description, "level"}});
    const std::optional<TableFailure> failure = tables.Failure();
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->error.Message(Texts()), "Error!! The Descriptions must be all differents");
    EXPECT_EQ(failure->table, 1u);
    EXPECT_EQ(failure->shownRow, 1u);
  }
  {
    // An empty description passes its own rule, but two empty ones still count as equal.
    Tables tables;  // two empty descriptions pass their rule, not the uniqueness
    Tables::Set(tables.read, 0, kRead, {{R::Description, ""}});
    Tables::Set(tables.read, 1, kRead, {{R::Description, ""}});
    EXPECT_EQ(tables.Message(), "Error!! The Descriptions must be all differents");
  }
  {
    // Read row 1 is disabled and write row 2 lies past the table's end, so neither "temp1" is
    // collected; "temP1" is kept apart from read row 0's "temp1", so the comparison is
    // case-sensitive.
    Tables tables;  // a disabled row's description, and one after the table's end, are not collected
    Tables::Set(tables.read, 0, kRead);
    Tables::Set(tables.read, 1, kRead, {{R::Enable, "N"}});
    Tables::Set(tables.write, 0, kWrite, {{W::Description, "temP1"}});  // letter case differs
    Tables::Set(tables.write, 2, kWrite, {{W::Description, "temp1"}});
    EXPECT_EQ(tables.Message(), "");
  }
  {
    // The two read rows share "temp1", yet the write row's Type failure is reported, so the
    // per-row rules of both tables run before the uniqueness check.
    Tables tables;  // a failing row comes first
    Tables::Set(tables.read, 0, kRead);
    Tables::Set(tables.read, 1, kRead);
    Tables::Set(tables.write, 0, kWrite, {{W::Type, ""}});
    EXPECT_EQ(tables.Message(), "Error row 1!! [SNMP Write] Type must be selected");
  }
}

TEST(SnmpFile, LoadingFillsMissingSwitchesAndConversionAndSavingWritesEveryAttributeInOrder) {
  TempDir dir;
  // The read row has only a community name and a type, and the write row only Enable and a
  // community name, so every other attribute must be filled in by loading.
  WriteFile(dir / kSnmpFileName,
            R"(<SNMP_Trap><SNMP_Trap_Read><row Community_Name="Public" Type="Int"/></SNMP_Trap_Read>)"
            R"(<SNMP_Trap_Write><row Enable="N" Community_Name="Private"/></SNMP_Trap_Write></SNMP_Trap>)");
  Tables tables;
  // One document binds both tables to one file, read first and write second, in the order the
  // binding expects.
  TableDocument document(SnmpTrapBinding(), {&tables.read, &tables.write});
  ASSERT_TRUE(document.Load(dir / kSnmpFileName).Ok());
  Cells read;
  for (std::size_t c = 0; c < R::Count; ++c) read.push_back(tables.read.Cell(0, c));
  // Missing switches load as "Y" for Enable and "N" for the three triggers, and a missing
  // Conversion loads as "None"; every other missing attribute stays empty.
  EXPECT_EQ(read, (Cells{"Y", "Public", "Int", "N", "N", "N", "", "", "", "", "", "", "None", ""}));
  Cells write;
  for (std::size_t c = 0; c < W::Count; ++c) write.push_back(tables.write.Cell(0, c));
  // An Enable given in the file ("N") is kept instead of the default.
  EXPECT_EQ(write, (Cells{"N", "Private", "", "", "", "", "", "None", ""}));
  EXPECT_EQ(tables.read.Cell(1, R::Enable), "Y");  // a reset row

  // A mnemonic with quotes and a trailing space shows that saving escapes quotes as &quot; and
  // does not trim.
  Tables::Set(tables.read, 0, kRead, {{R::Mnemonic, "a \"b\" "}});
  // Save returns no error on success. The file holds every attribute of each used row in column
  // order, even empty ones, and ends with an SW_VERSION comment.
  ASSERT_EQ(document.Save(dir / kSnmpFileName), std::nullopt);
  EXPECT_EQ(ReadFile(dir / kSnmpFileName),
            R"(<SNMP_Trap><SNMP_Trap_Read><row Enable="Y" Community_Name="Public" Type="Int" On_Change="N" )"
            R"(On_Command="N" On_Timer="N" Time="" Position="0" Bit="0" NumBits="8" Description="temp1" )"
            R"(IP_Address="192.168.1.10" Conversion="None" Mnemonic="a &quot;b&quot; "/></SNMP_Trap_Read>)"
            R"(<SNMP_Trap_Write><row Enable="N" Community_Name="Private" Type="" Position="" Bit="" NumBits="" )"
            R"(Description="" Conversion="None" Mnemonic=""/></SNMP_Trap_Write></SNMP_Trap><!--SW_VERSION = 1.009-->)");
}

}  // namespace
}  // namespace kp::test
