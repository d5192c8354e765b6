/*
 * Checks the KNX write table as the program keeps it: its schema, saving it to and loading it from
 * the XML file, and validating it. The fixture holds a reset PointTable built from KnxWriteSchema,
 * the default texts that turn a RowError into a message, and a temporary folder; the helpers set,
 * read and patch whole rows as cells in column order. Saving stops at the first row with an empty
 * Source Address and validation also at one of only spaces, while loading resets the table and
 * fills it from the KNX_in_Write section alone.
 */
#include <gtest/gtest.h>

#include "knx/KnxAccess.h"
#include "lang/TextTable.h"
#include "support/TempDir.h"

namespace kp::test {
namespace {

using C = KnxColumn;
using Cells = std::vector<std::string>;

// A valid enabled row: group write of two bytes at position 0.
const Cells kValid = {"Y", "1.1.1", "1/2/3", "Write", "Low", "None", "N", "N", "N", "Y", "N", "", "0", "No", "2", "m"};

void SetRow(PointTable& table, std::size_t row, const Cells& cells) {
  for (std::size_t c = 0; c < cells.size(); ++c) table.SetCell(row, c, cells[c]);
}

// Reads every column, so rows compare whole, including cells a test never set.
Cells RowOf(const PointTable& table, std::size_t row) {
  Cells cells;
  for (std::size_t c = 0; c < table.ColumnCount(); ++c) cells.push_back(table.Cell(row, c));
  return cells;
}

// Takes the row by value and returns a patched copy, leaving kValid as it is.
Cells With(Cells cells, std::initializer_list<std::pair<std::size_t, const char*>> changes) {
  for (const auto& [column, text] : changes) cells[column] = text;
  return cells;
}

class KnxAccessTest : public testing::Test {
 protected:
  void SetUp() override { texts.LoadDefaultTexts(); }
  // Returns "ok" when the table passes, else the first error's message in the default texts, so
  // each case compares one string.
  std::string Validate() {
    const std::optional<RowError> error = ValidateKnxTable(table);
    return error ? error->Message(texts) : std::string("ok");
  }

  TextTable texts;
  PointTable table{KnxWriteSchema()};
  TempDir dir;
};

TEST_F(KnxAccessTest, SchemaHasTheSixteenColumnsInFileOrder) {
  const TableSchema& schema = KnxWriteSchema();
  // C::Count must equal the number of schema columns, whose attributes follow the file's order
  // below.
  ASSERT_EQ(schema.columns.size(), std::size_t{C::Count});
  std::vector<std::string> attributes;
  for (const ColumnSpec& column : schema.columns) attributes.push_back(column.attribute);
  EXPECT_EQ(attributes, (std::vector<std::string>{"Enable", "Source_Address", "Destination_Address", "APCI", "Priority",
                                                  "Format", "Extended", "ReTest", "On_Command", "On_Change", "On_Timer",
                                                  "Poll_Time", "Position", "Bit_Mode", "Length", "Mnemonic"}));
  EXPECT_EQ(schema.rows, 512U);
  // Position offers 0 to 1438, so 1439 items; Bit_Mode offers "No" and the bits 0 to 7.
  EXPECT_EQ(schema.columns[C::Position].items.size(), 1439U);
  EXPECT_EQ(schema.columns[C::Position].items.back(), "1438");
  EXPECT_EQ(schema.columns[C::BitMode].items, (std::vector<std::string>{"No", "0", "1", "2", "3", "4", "5", "6", "7"}));
  EXPECT_EQ(schema.columns[C::Format].items.size(), 10U);
}

TEST_F(KnxAccessTest, SavesTheRowsUpToTheFirstEmptySourceAddressUnchanged) {
  SetRow(table, 0, kValid);
  // A disabled row with a spaced address and an empty format is saved as it stands: saving neither
  // validates nor trims.
  SetRow(table, 1, With(kValid, {{C::Enable, "N"}, {C::SourceAddress, " 99.99.99 "}, {C::Format, ""}}));
  SetRow(table, 2, With(kValid, {{C::Mnemonic, " spaced \"name\" "}, {C::PollTime, ""}}));
  SetRow(table, 4, kValid);  // after the empty row 4: lost
  const auto file = dir / "KNX_SetAccess.xml";
  // SaveKnxAccess returns nullopt on success. Row 3 is empty, so saving stops there and row 4 is
  // not written.
  ASSERT_EQ(SaveKnxAccess(file, table), std::nullopt);
  const std::string row =
      "<row Enable=\"Y\" Source_Address=\"1.1.1\" Destination_Address=\"1/2/3\" APCI=\"Write\" Priority=\"Low\" "
      "Format=\"None\" Extended=\"N\" ReTest=\"N\" On_Command=\"N\" On_Change=\"Y\" On_Timer=\"N\" Poll_Time=\"\" "
      "Position=\"0\" Bit_Mode=\"No\" Length=\"2\" Mnemonic=\"m\"/>";
  const std::string text = ReadFile(file);
  // The read section is written empty, values keep their spaces, quotes become &quot; and the
  // version comment follows the root element.
  EXPECT_TRUE(text.starts_with("<BACnet_to_KNX><KNX_in_Read/><KNX_in_Write>" + row +
                               "<row Enable=\"N\" "
                               "Source_Address=\" 99.99.99 \" "))
      << text;
  EXPECT_TRUE(
      text.ends_with("Mnemonic=\" spaced &quot;name&quot; \"/></KNX_in_Write></BACnet_to_KNX>"
                     "<!--SW_VERSION = 1.009-->"))
      << text;

  PointTable back(KnxWriteSchema());
  const TableLoad load = LoadKnxAccess(file, back);
  ASSERT_TRUE(load.Ok());
  // rowsRead[1] is 3, the three rows written; row 4 reloads as a reset row, blank but for Enable
  // "Y", since loading resets the table first.
  EXPECT_EQ(load.rowsRead[1], 3U);
  for (std::size_t r = 0; r < 3; ++r) EXPECT_EQ(RowOf(back, r), RowOf(table, r)) << r;
  EXPECT_EQ(RowOf(back, 4), With(Cells(16), {{C::Enable, "Y"}}));
}

TEST_F(KnxAccessTest, AnEmptyTableSavesEmptySections) {
  EXPECT_EQ(Validate(), "ok");
  // An empty table passes and saves both sections as empty elements.
  ASSERT_EQ(SaveKnxAccess(dir / "k.xml", table), std::nullopt);
  EXPECT_EQ(ReadFile(dir / "k.xml"),
            "<BACnet_to_KNX><KNX_in_Read/><KNX_in_Write/></BACnet_to_KNX><!--SW_VERSION = 1.009-->");
}

TEST_F(KnxAccessTest, LoadingFillsDefaultsNormalisesPriorityAndIgnoresTheReadSection) {
  // Row 0 leaves out Enable, Priority, Format, On_Command and On_Timer, which load as "Y",
  // "Normal", "None", "N" and "N"; ReTest is present but empty and stays empty. Row 1 is an item
  // element, not row, and is read all the same.
  const auto file = WriteFile(
      dir / "KNX_SetAccess.xml",
      "<BACnet_to_KNX>\n  <KNX_in_Read><row Enable=\"Y\" Source_Address=\"9.9.9\"/></KNX_in_Read>\n"
      "  <KNX_in_Write>\n"
      "    <row Source_Address=\"1.1.1\" Destination_Address=\"1/1/1\" APCI=\"Read\" Extended=\"N\" ReTest=\"\" "
      "On_Change=\"N\" Poll_Time=\"\" Position=\"4\" Bit_Mode=\"No\" Length=\"1\" Mnemonic=\"\"/>\n"
      "    <item Enable=\"N\" Source_Address=\"1.1.2\" Destination_Address=\"1.1.3\" APCI=\"64\" Priority=\"HIGH\" "
      "Format=\"Swap16\" Extended=\"Y\" ReTest=\"Y\" On_Command=\"Y\" On_Change=\"Y\" On_Timer=\"Y\" Poll_Time=\"100\" "
      "Position=\"5\" Bit_Mode=\"3\" Length=\"9\" Mnemonic=\" x \"/>\n"
      "    <row Enable=\"Y\" Source_Address=\"1.1.4\" Destination_Address=\"1\" APCI=\"Write\" Priority=\"normal\" "
      "Format=\"None\" Extended=\"N\" ReTest=\"N\" On_Command=\"N\" On_Change=\"N\" On_Timer=\"N\" Poll_Time=\"\" "
      "Position=\"6\" Bit_Mode=\"No\" Length=\"1\" Mnemonic=\"\"/>\n"
      "  </KNX_in_Write>\n</BACnet_to_KNX>\n<!--SW_VERSION = 1.009-->");
  SetRow(table, 5, kValid);  // the table is reset before loading
  const TableLoad load = LoadKnxAccess(file, table);
  ASSERT_TRUE(load.Ok()) << load.error->Message();
  EXPECT_EQ(RowOf(table, 0),
            (Cells{"Y", "1.1.1", "1/1/1", "Read", "Normal", "None", "N", "", "N", "N", "N", "", "4", "No", "1", ""}));
  // Priority "HIGH" loads as "Normal"; the other cells are kept as written, including the spaces
  // of " x ".
  EXPECT_EQ(RowOf(table, 1), (Cells{"N", "1.1.2", "1.1.3", "64", "Normal", "Swap16", "Y", "Y", "Y", "Y", "Y", "100",
                                    "5", "3", "9", " x "}));
  EXPECT_EQ(table.Cell(2, C::Priority), "Normal");  // exact spelling only
  EXPECT_EQ(RowOf(table, 5), With(Cells(16), {{C::Enable, "Y"}}));
  EXPECT_EQ(table.UsedRows(), 3U);

  ASSERT_EQ(SaveKnxAccess(file, table), std::nullopt);  // the read section comes back empty
  EXPECT_TRUE(ReadFile(file).starts_with("<BACnet_to_KNX><KNX_in_Read/><KNX_in_Write><row "));
}

TEST_F(KnxAccessTest, LoadingFaultsNameFileRowAndAttributeAndKeepTheRowsRead) {
  const std::string good =
      "<row Source_Address=\"1.1.1\" Destination_Address=\"1/1/1\" APCI=\"Read\" Extended=\"N\" ReTest=\"N\" "
      "On_Change=\"N\" Poll_Time=\"\" Position=\"4\" Bit_Mode=\"No\" Length=\"1\" Mnemonic=\"\"/>";
  std::string lacking = good;
  // Cuts the 13 characters of Position="4" and its space, so the third row lacks a required
  // attribute.
  lacking.erase(lacking.find("Position=\"4\" "), 13);
  struct Case {
    std::string xml;
    std::size_t rowsKept;
    std::string fault;
  };
  // Each case gives the XML, the rows that stay loaded and the start of the fault message: rows
  // before a bad row stay, a missing write section keeps none, and a cut-off file reports the
  // parser's line and column.
  const Case cases[] = {
      {"<BACnet_to_KNX><KNX_in_Write>" + good + good + lacking + good + "</KNX_in_Write></BACnet_to_KNX>", 2,
       "row 3 of KNX_in_Write: the attribute \"Position\" is missing"},
      {"<BACnet_to_KNX><KNX_in_Read/></BACnet_to_KNX>", 0, "the element KNX_in_Write is missing"},
      {"<BACnet_to_KNX><KNX_in_Write>" + good + "<row", 0, "line 1, column "},
  };
  for (const Case& c : cases) {
    const auto file = WriteFile(dir / "KNX_SetAccess.xml", c.xml);
    const TableLoad load = LoadKnxAccess(file, table);
    ASSERT_FALSE(load.Ok());
    const std::string message = load.error->Message();
    EXPECT_TRUE(message.starts_with("Cannot load " + file.string() + ": " + c.fault)) << message;
    EXPECT_EQ(table.UsedRows(), c.rowsKept) << message;
    EXPECT_EQ(ReadFile(file), c.xml);  // loading never writes
  }
}

TEST_F(KnxAccessTest, ValidationReportsTheFirstFailingRuleOfTheFirstFailingEnabledRow) {
  struct Case {
    Cells row;
    std::string message;
  };
  // Traced limits: plain rows allow Length 1..14 bytes, Extended "y" allows 255, a bit mode 1..112
  // (14·8 bits), or 1..2040 with Extended. Position plus Length may reach 1439: 1425 + 14 passes,
  // 1426 + 14 = 1440 fails, 1425 with 15 fails the Length rule first, and 2 bits from bit 7 of
  // byte 1438 spill over. Poll Time is checked only when On_Timer is set. " Y " counts as enabled;
  // "n" and empty Enable skip the row.
  const Case cases[] = {
      {kValid, "ok"},
      {With(kValid, {{C::SourceAddress, "0.0.0"}, {C::DestinationAddress, " 0.0.0 "}}), "ok"},
      {With(kValid, {{C::SourceAddress, "16.1.1"}}),
       "Error row 1!! [KNX in Write] Source Address must be a valid KNX Address (Ex. 1.1.20)"},
      {With(kValid, {{C::SourceAddress, "1/1/1"}, {C::Format, ""}}),
       "Error row 1!! [KNX in Write] Source Address must be a valid KNX Address (Ex. 1.1.20)"},
      {With(kValid, {{C::DestinationAddress, "0/0/0"}}),
       "Error row 1!! [KNX in Write] Destination Address must be a valid KNX Address (Ex. 230.240)"},
      {With(kValid, {{C::DestinationAddress, ""}}),
       "Error row 1!! [KNX in Write] Destination Address must be a valid KNX Address (Ex. 230.240)"},
      {With(kValid, {{C::DestinationAddress, "1.1.256"}}),
       "Error row 1!! [KNX in Write] Destination Address must be a valid KNX Address (Ex. 1.1.20)"},
      {With(kValid, {{C::Apci, "write"}}), "ok"},
      {With(kValid, {{C::Apci, "1023"}}), "ok"},
      {With(kValid, {{C::Apci, "1024"}}),
       "Error row 1!! [KNX in Write] APCI must be between 0 and 1023 or use the value Read or Write"},
      {With(kValid, {{C::Apci, " Read"}}),
       "Error row 1!! [KNX in Write] APCI must be between 0 and 1023 or use the value Read or Write"},
      {With(kValid, {{C::Priority, "low"}}),
       "Error row 1!! [KNX in Write] Priority must be System or Urgent or Normal or Low"},
      {With(kValid, {{C::Format, " "}}), "Error row 1!! [KNX in Write] Format is not correct"},
      {With(kValid, {{C::OnTimer, "y"}, {C::PollTime, ""}}),
       "Error row 1!! [KNX in Write] Poll Time must be between 1 and 100000000"},
      {With(kValid, {{C::OnTimer, "Y"}, {C::PollTime, "100000001"}}),
       "Error row 1!! [KNX in Write] Poll Time must be between 1 and 100000000"},
      {With(kValid, {{C::OnTimer, "Y"}, {C::PollTime, "100000000"}}), "ok"},
      {With(kValid, {{C::OnTimer, "N"}, {C::PollTime, "junk"}}), "ok"},
      {With(kValid, {{C::Position, ""}}), "Error row 1!! [KNX in Write] Position must be between 0 and 1438"},
      {With(kValid, {{C::Position, "1439"}}), "Error row 1!! [KNX in Write] Position must be between 0 and 1438"},
      {With(kValid, {{C::BitMode, "8"}}), "Error row 1!! [KNX in Write] Bit Mode must be \"No\" or between 0 and 7"},
      {With(kValid, {{C::BitMode, "no"}}), "ok"},
      {With(kValid, {{C::BitMode, "3"}, {C::Extended, "Y"}, {C::Length, "2041"}}),
       "Error row 1!! [KNX in Write] Length must be between 1 and 2040"},
      {With(kValid, {{C::BitMode, "0"}, {C::Length, "113"}}),
       "Error row 1!! [KNX in Write] Length must be between 1 and 112"},
      {With(kValid, {{C::Extended, "y"}, {C::Length, "255"}}), "ok"},
      {With(kValid, {{C::Length, "0"}}), "Error row 1!! [KNX in Write] Length must be between 1 and 14"},
      {With(kValid, {{C::Position, "1425"}, {C::Length, "14"}}), "ok"},
      {With(kValid, {{C::Position, "1425"}, {C::Length, "15"}}),
       "Error row 1!! [KNX in Write] Length must be between 1 and 14"},
      {With(kValid, {{C::Position, "1426"}, {C::Length, "14"}}),
       "Error row 1!! [KNX in Write] Position plus Length must be minor or equal to 1439"},
      {With(kValid, {{C::Position, "1438"}, {C::BitMode, "7"}, {C::Length, "1"}}), "ok"},
      {With(kValid, {{C::Position, "1438"}, {C::BitMode, "7"}, {C::Length, "2"}}),
       "Error row 1!! [KNX in Write] Position plus Length must be minor or equal to 1439"},
      {With(kValid, {{C::Enable, " Y "}, {C::Format, ""}}), "Error row 1!! [KNX in Write] Format is not correct"},
      // "y" is enabled, as the compiler compiles it and the grid shows it ticked: it is checked.
      {With(kValid, {{C::Enable, "y"}, {C::SourceAddress, "bad"}}),
       "Error row 1!! [KNX in Write] Source Address must be a valid KNX Address (Ex. 1.1.20)"},
      {With(kValid, {{C::Enable, "n"}, {C::SourceAddress, "bad"}}), "ok"},
      {With(kValid, {{C::Enable, ""}, {C::Format, ""}}), "ok"},
  };
  // SetRow rewrites every cell of row 0, so no case leaks into the next.
  for (const Case& c : cases) {
    SetRow(table, 0, c.row);
    EXPECT_EQ(Validate(), c.message) << ::testing::PrintToString(c.row);
  }
}

TEST_F(KnxAccessTest, ValidationStopsAtTheFirstEmptySourceAddress) {
  // Rows 0 to 2 are valid and row 3 has an empty format, so validation fails on row 4.
  for (std::size_t r = 0; r < 3; ++r) SetRow(table, r, kValid);
  SetRow(table, 3, With(kValid, {{C::Format, ""}}));
  EXPECT_EQ(Validate(), "Error row 4!! [KNX in Write] Format is not correct");
  // A Source Address of only spaces counts as empty.
  table.SetCell(2, C::SourceAddress, "  ");
  EXPECT_EQ(Validate(), "ok");  // row 3 ends the table; row 4 is neither validated nor saved
  EXPECT_EQ(table.UsedRows(), 2U);
}

TEST_F(KnxAccessTest, RowByField) {
  SetRow(table, 7, kValid);
  // KnxRowAt copies one row into named fields, here read back from row 7.
  const KnxAccessRow row = KnxRowAt(table, 7);
  EXPECT_EQ(row.destinationAddress, "1/2/3");
  EXPECT_EQ(row.onChange, "Y");
  EXPECT_EQ(row.mnemonic, "m");
}

}  // namespace
}  // namespace kp::test
