/*
 * Tests the BACnet master access tables. It covers the fixed lists of the read and write schemas
 * and the name lookups behind them, which properties each object type accepts and the byte count
 * shown for them, saving and loading the XML file, how the BACnet type picks the key column, and
 * the validation of rows and destinations with their exact messages. Rows start from the shared
 * sample rows and change single cells through With(); SetRow writes them into a table. Validation
 * stops at the first fault it finds. It renders that fault through a TextTable loaded with the
 * default texts.
 */
#include <gtest/gtest.h>

#include "bacnet/BacnetAccess.h"
#include "bacnet/BacnetFixtures.h"
#include "lang/TextTable.h"
#include "params/ParGen.h"
#include "support/TempDir.h"

namespace kp::test {
namespace {

using R = BacnetReadColumn;
using W = BacnetWriteColumn;
// The sample rows pass validation as they are (see ValidReadAndWriteRowsPass), so each case
// changes only the cells it tests.
const Cells& kRead = kBacnetReadRow;
const Cells& kWrite = kBacnetWriteRow;

// Lists attribute names in column order, the order the file writes them in.
std::vector<std::string> Attributes(const TableSchema& schema) {
  std::vector<std::string> names;
  for (const ColumnSpec& column : schema.columns) names.push_back(column.attribute);
  return names;
}

class BacnetAccessTest : public testing::Test {
 protected:
  // Messages are rendered from these texts, so the expected strings below depend on the default
  // texts being loaded.
  void SetUp() override { texts.LoadDefaultTexts(); }
  // Returns "ok" when no fault is found; otherwise the first fault's message, rendered through the
  // loaded texts.
  std::string Validate() {
    const std::optional<RowError> error = ValidateBacnetAccess(tables);
    return error ? error->Message(texts) : std::string("ok");
  }
  std::string ValidateRead(const Cells& cells) {
    // Starts from a fresh table of the same BACnet type, so only row 0 holds the given cells. A
    // type set by the test just before the call is kept.
    tables = BacnetAccessTable(tables.BacnetType());
    SetRow(tables.read, 0, cells);
    return Validate();
  }
  std::string ValidateWrite(const Cells& cells) {
    tables = BacnetAccessTable(tables.BacnetType());
    SetRow(tables.write, 0, cells);
    return Validate();
  }

  TextTable texts;
  // Default-constructed. With this default type the address is the key: the save test's write row
  // has a mnemonic but no address and counts as empty.
  BacnetAccessTable tables;
  TempDir dir;
};

// ---- Vocabulary -------------------------------------------------------------------------------------------

TEST(BacnetVocabulary, ListsShowTheNamesInTheirOrder) {
  // The list order is not the code order. Accumulator, code 23, comes first, and Analog Input,
  // code 0, comes fifth.
  EXPECT_EQ(BacnetReadSchema().columns[R::ObjectType].items,
            (Cells{"Accumulator", "Multi-State Input", "Multi-State Output", "Multi-State Value", "Analog Input",
                   "Analog Output", "Analog Value", "Binary Input", "Binary Output", "Binary Value", "Integer Value",
                   "Large Analog Value", "Positive Integer Value", "Life Safety Point", "Life Safety Zone"}));
  // The write list leaves out the input types, Accumulator and the life safety types.
  EXPECT_EQ(BacnetWriteSchema().columns[W::ObjectType].items,
            (Cells{"Multi-State Output", "Multi-State Value", "Analog Output", "Analog Value", "Binary Output",
                   "Binary Value", "Integer Value", "Large Analog Value", "Positive Integer Value"}));
  EXPECT_EQ(
      BacnetReadSchema().columns[R::Property].items,
      (Cells{"Present Value (85)", "Object Identifier (75)", "Units (117)", "Scale (187)", "PreScale (185)",
             "Polarity (84)", "Event State (36)", "Status Flags (111)", "Object Type (79)", "Number of States (74)"}));
  EXPECT_EQ(BacnetWriteSchema().columns[W::Property].items, (Cells{"Present Value (85)"}));
  EXPECT_EQ(BacnetWriteSchema().columns[W::DataType].items,
            (Cells{"Null", "Boolean", "Unsigned Int", "Signed Int", "Real", "Double", "Octet String",
                   "Character String", "Bit String", "Enumerated", "Date", "Time", "Object ID"}));
  // Both schemas share the same destination length, position and start bit lists, but at different
  // column numbers, so the indices are picked per schema.
  for (const TableSchema* schema : {&BacnetReadSchema(), &BacnetWriteSchema()}) {
    const std::size_t length =
        schema == &BacnetReadSchema() ? std::size_t{R::DestinationLength} : std::size_t{W::DestinationLength};
    const std::size_t position = schema == &BacnetReadSchema() ? std::size_t{R::Position} : std::size_t{W::Position};
    EXPECT_EQ(schema->columns[length].items, (Cells{"1", "2", "6", "M1", "M2", "M3", "M4", "M5", "M6", "M7", "M8"}));
    // The position list runs from "0" to "1439", 1440 entries; the start bit list follows in the
    // next column.
    EXPECT_EQ(schema->columns[position].items.size(), 1440U);
    EXPECT_EQ(schema->columns[position].items.back(), "1439");
    EXPECT_EQ(schema->columns[position + 1].items, (Cells{"0", "1", "2", "3", "4", "5", "6", "7"}));
  }
}

TEST(BacnetVocabulary, NamesMatchWithoutCaseAndBlanks) {
  struct Case {
    const char* text;
    std::int32_t objectType;  // -1: no object type name
  };
  // Matching trims the ends and ignores case, but inner blanks must match exactly: "Analog  Input"
  // with two spaces finds nothing. Numbers are not object type names.
  for (const Case& c : std::vector<Case>{{"Analog Input", 0},
                                         {"  multi-state value ", 19},
                                         {"POSITIVE INTEGER VALUE", 48},
                                         {"Life Safety Zone", 22},
                                         {"Accumulator", 23},
                                         {"Analog  Input", -1},
                                         {"200", -1},
                                         {"", -1}}) {
    const BacnetObjectType* type = FindBacnetObjectType(c.text);
    EXPECT_EQ(type != nullptr ? type->code : -1, c.objectType) << c.text;
  }
  // A property name matches only in its full form with the code in brackets.
  EXPECT_EQ(FindBacnetProperty(" present value (85)")->code, 85);
  EXPECT_EQ(FindBacnetProperty("Number of States (74)")->code, 74);
  EXPECT_EQ(FindBacnetProperty("Present Value"), nullptr);
  EXPECT_EQ(FindBacnetDataType("octet STRING ")->code, 6);
  // A lookup by code returns the entry with that BACnet code; code 8 has none in the list.
  EXPECT_EQ(FindBacnetObjectTypeByCode(46)->name, std::string("Large Analog Value"));
  EXPECT_EQ(FindBacnetObjectTypeByCode(8), nullptr);
  // VendorObjectType accepts trimmed numbers from 128 to 1023; 127 and 1024 fall outside.
  EXPECT_EQ(VendorObjectType(" 128 "), 128);
  EXPECT_EQ(VendorObjectType("1023"), 1023);
  EXPECT_EQ(VendorObjectType("127"), std::nullopt);
  EXPECT_EQ(VendorObjectType("1024"), std::nullopt);
}

TEST(BacnetVocabulary, DataTypesCarryTheirLargestNByte) {
  // Fixed-size types give their byte size, the string types 255, Bit String 120. An empty or
  // unknown name also gives 255, the widest bound.
  const std::vector<std::pair<const char*, int>> cases = {
      {"Null", 0},   {"Boolean", 1},        {"Unsigned Int", 4},       {"Signed Int", 4},   {"Real", 4},
      {"Double", 8}, {"Octet String", 255}, {"Character String", 255}, {"Bit String", 120}, {"Enumerated", 4},
      {"Date", 4},   {"Time", 4},           {"Object ID", 4},          {" real ", 4},       {"", 255},
      {"Float", 255}};
  for (const auto& [name, largest] : cases) EXPECT_EQ(LargestNByte(name), largest) << name;
}

// Which property the read table accepts for which object type, and the byte count its hint shows.
TEST(BacnetVocabulary, ReadPropertiesByObjectTypeWithTheirHint) {
  struct Case {
    const char* objectType;
    const char* property;
    bool accepted;
    int hint;  // -1: none
  };
  // Some accepted pairs have no hint (-1), for example Present Value on Analog Value. Plain
  // numbers from 512 to 4184303 are accepted as vendor properties without a hint; 511 and 4184304
  // are not. An empty object type still accepts Object Type (79), again without a hint.
  const std::vector<Case> cases = {
      {"Analog Input", "Present Value (85)", true, 4},
      {"Binary Input", "Present Value (85)", true, 1},
      {"Large Analog Value", "Present Value (85)", true, 8},
      {"Multi-State Output", "Present Value (85)", true, 4},
      {"Multi-State Value", "Present Value (85)", true, -1},
      {"Analog Value", "Present Value (85)", true, -1},
      {"Binary Value", "Present Value (85)", true, -1},
      {"Life Safety Point", "Present Value (85)", true, -1},
      {"300", "Present Value (85)", true, -1},
      {"Accumulator", "Object Identifier (75)", true, 4},
      {"Analog Input", "Units (117)", true, 4},
      {"300", "Units (117)", true, 4},
      {"Binary Output", "Units (117)", false, -1},
      {"Multi-State Input", "Units (117)", false, -1},
      {"Accumulator", "Scale (187)", true, 1},
      {"Accumulator", "PreScale (185)", true, 5},
      {"Analog Input", "Scale (187)", false, -1},
      {"Binary Value", "Polarity (84)", true, 1},
      {"Analog Output", "Polarity (84)", false, -1},
      {"Life Safety Zone", "Event State (36)", true, 4},
      {"Integer Value", "Status Flags (111)", true, 1},
      {"Analog Input", "Object Type (79)", true, 2},
      {"Multi-State Value", "Number of States (74)", true, 4},
      {"Binary Input", "Number of States (74)", false, -1},
      {"Analog Input", "512", true, -1},
      {"Analog Input", "4184303", true, -1},
      {"Analog Input", "4184304", false, -1},
      {"Analog Input", "511", false, -1},
      {"analog input ", " present value (85)", true, 4},
      {"", "Object Type (79)", true, -1},
      {"Analog Input", "", false, -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ReadPropertyAccepted(c.objectType, c.property), c.accepted) << c.objectType << " / " << c.property;
    EXPECT_EQ(ReadPropertyBytes(c.objectType, c.property).value_or(-1), c.hint) << c.objectType << " / " << c.property;
  }
  // The write table accepts only Present Value or a plain vendor property number.
  EXPECT_TRUE(WritePropertyAccepted("Present Value (85)"));
  EXPECT_TRUE(WritePropertyAccepted("600"));
  EXPECT_FALSE(WritePropertyAccepted("Object Identifier (75)"));
}

// ---- File -------------------------------------------------------------------------------------------------

TEST_F(BacnetAccessTest, SchemasDeclareEveryAttributeInFileOrder) {
  // Read rows have 15 attributes and write rows 19, matching Cells(15) and Cells(19) below.
  EXPECT_EQ(Attributes(BacnetReadSchema()),
            (Cells{"Enable", "IP_Address_Slave_ID", "Object_Type", "Instance", "Property", "NumByte",
                   "Enable_Destination", "Destination_Network", "Destination_Length", "Destination_Address", "PollTime",
                   "MaxError", "Position", "StartBit", "Mnemonic"}));
  EXPECT_EQ(Attributes(BacnetWriteSchema()),
            (Cells{"Enable", "IP_Address_Slave_ID", "Object_Type", "Data_Type", "Instance", "Property", "Priority",
                   "NumByte", "Enable_Destination", "Destination_Network", "Destination_Length", "Destination_Address",
                   "OnChange", "OnTimer", "PollTime", "MaxError", "Position", "StartBit", "Mnemonic"}));
  // Both tables always hold 512 rows.
  EXPECT_EQ(tables.read.RowCount(), 512U);
  EXPECT_EQ(tables.write.RowCount(), 512U);
  // An unused row is empty except for Enable, which defaults to "Y", down to the last row, 511.
  EXPECT_EQ(RowOf(tables.read, 511), With(Cells(15), {{R::Enable, "Y"}}));
  EXPECT_EQ(RowOf(tables.write, 0), With(Cells(19), {{W::Enable, "Y"}}));
}

TEST_F(BacnetAccessTest, SavesRowsUpToTheFirstEmptyKeyWithEveryAttribute) {
  // Row 3 stays empty, so its empty key ends the saved rows. Row 4 is not written even though it
  // holds a full row.
  SetRow(tables.read, 0, kRead);
  // Saving does not validate: a disabled row with a bad instance is written as it stands.
  SetRow(tables.read, 1, With(kRead, {{R::Enable, "N"}, {R::Instance, "not checked"}}));
  // Cells are saved verbatim, blanks and case included.
  SetRow(tables.read, 2, With(kRead, {{R::ObjectType, "  analog input "}}));
  SetRow(tables.read, 4, kRead);  // behind the empty key of row 4: dropped
  tables.write.SetCell(0, W::Mnemonic, "no address: the table is empty");
  const auto file = dir / "BACnet_Master_Access.xml";
  ASSERT_EQ(SaveBacnetAccess(file, tables), std::nullopt);
  // The expected first row shows the attribute order and empty strings for unused cells.
  const std::string row =
      "<row Enable=\"Y\" IP_Address_Slave_ID=\"192.168.1.20\" Object_Type=\"Analog Input\" Instance=\"3\" "
      "Property=\"Present Value (85)\" NumByte=\"4\" Enable_Destination=\"N\" Destination_Network=\"\" "
      "Destination_Length=\"\" Destination_Address=\"\" PollTime=\"1000\" MaxError=\"0\" Position=\"0\" "
      "StartBit=\"0\" Mnemonic=\"Temp - Room 1\"/>";
  const std::string text = ReadFile(file);
  // rfind with position 0 can only match at the start, so this checks that the file begins with
  // the root, the read section and this row.
  EXPECT_EQ(text.rfind("<BACnet_Master_Access><BACnet_Read>" + row, 0), 0U) << text;
  EXPECT_NE(text.find("Object_Type=\"  analog input \""), std::string::npos);
  // With no keyed row the write section is written as an empty element. A comment with the
  // software version follows the root element.
  EXPECT_NE(text.find("</BACnet_Read><BACnet_Write/></BACnet_Master_Access><!--SW_VERSION = 1.009-->"),
            std::string::npos)
      << text;

  BacnetAccessTable loaded;
  const TableLoad load = LoadBacnetAccess(file, loaded);
  ASSERT_TRUE(load.Ok());
  // rowsRead gives one count per table: three read rows, no write rows.
  EXPECT_EQ(load.rowsRead, (std::vector<std::size_t>{3, 0}));
  for (std::size_t r = 0; r < 3; ++r) EXPECT_EQ(RowOf(loaded.read, r), RowOf(tables.read, r));
  // Row 4 was never saved, so the freshly constructed table keeps its default row there.
  EXPECT_EQ(RowOf(loaded.read, 4), With(Cells(15), {{R::Enable, "Y"}}));
  EXPECT_EQ(RowOf(loaded.write, 0), With(Cells(19), {{W::Enable, "Y"}}));
}

TEST_F(BacnetAccessTest, MissingAttributesTakeTheirDefaults) {
  // Attributes absent from a row take their defaults: Enable "Y", the Y/N flags "N", all other
  // cells empty.
  const auto file = WriteFile(dir / "BACnet_Master_Access.xml",
                              "<BACnet_Master_Access><BACnet_Read><row IP_Address_Slave_ID=\"5\"/></BACnet_Read>"
                              "<BACnet_Write><row IP_Address_Slave_ID=\"6\" PollTime=\"9\"/><row/></BACnet_Write>"
                              "</BACnet_Master_Access>");
  ASSERT_TRUE(LoadBacnetAccess(file, tables).Ok());
  EXPECT_EQ(RowOf(tables.read, 0), With(Cells(15), {{R::Enable, "Y"}, {R::Address, "5"}, {R::EnableDestination, "N"}}));
  EXPECT_EQ(RowOf(tables.write, 0), With(Cells(19), {{W::Enable, "Y"},
                                                     {W::Address, "6"},
                                                     {W::EnableDestination, "N"},
                                                     {W::OnChange, "N"},
                                                     {W::OnTimer, "N"},
                                                     {W::PollTime, "9"}}));
  // A row without any attribute is loaded too; its empty key ends the table.
  EXPECT_EQ(tables.write.UsedRows(), 1U);
}

TEST_F(BacnetAccessTest, MissingFileIsEmptyAndMissingSectionIsAFault) {
  SetRow(tables.read, 0, kRead);
  // A missing file is not a fault: found is false, Ok() holds, and the table is cleared. The row
  // set just before is gone.
  const TableLoad none = LoadBacnetAccess(dir / "none.xml", tables);
  EXPECT_FALSE(none.found);
  EXPECT_TRUE(none.Ok());
  EXPECT_EQ(tables.read.UsedRows(), 0U);

  const auto file = WriteFile(dir / "half.xml",
                              "<BACnet_Master_Access><BACnet_Read><row IP_Address_Slave_ID=\"1\"/></BACnet_Read>"
                              "</BACnet_Master_Access>");
  // A missing write section is a fault, and its message names the section.
  const TableLoad half = LoadBacnetAccess(file, tables);
  ASSERT_FALSE(half.Ok());
  EXPECT_NE(half.error->Message().find("BACnet_Write"), std::string::npos);
  EXPECT_EQ(tables.read.Cell(0, R::Address), "1");  // the rows read before the fault stay

  // An unterminated document is a fault as well.
  const auto broken = WriteFile(dir / "broken.xml", "<BACnet_Master_Access><BACnet_Read>");
  EXPECT_FALSE(LoadBacnetAccess(broken, tables).Ok());
}

TEST_F(BacnetAccessTest, TheKeyColumnFollowsTheBacnetType) {
  // IP and MS/TP types key on the address column; any other value, negative included, keys on the
  // object type.
  for (int type : {kBacnetIp, kBacnetMstp, 2, -1}) {
    BacnetAccessTable t(type);
    SetRow(t.read, 0, With(kRead, {{R::Address, ""}}));
    // A blank object type counts as empty, so a table keyed on it ends before row 0.
    SetRow(t.write, 0, With(kWrite, {{W::ObjectType, " "}}));
    const bool addressKey = type == kBacnetIp || type == kBacnetMstp;
    EXPECT_EQ(t.read.UsedRows(), addressKey ? 0U : 1U) << type;
    EXPECT_EQ(t.write.UsedRows(), addressKey ? 1U : 0U) << type;
  }
}

TEST_F(BacnetAccessTest, ReadsTheBacnetTypeFromTheParameters) {
  // A missing file gives no type, like a file without the element at the end.
  EXPECT_EQ(ReadBacnetType(dir / "ParGen.xml"), std::nullopt);
  CommParameters params;
  params.bacnetType = kBacnetMstp;
  ASSERT_EQ(SaveParGen(dir / "ParGen.xml", params), std::nullopt);
  EXPECT_EQ(ReadBacnetType(dir / "ParGen.xml"), 1);
  WriteFile(dir / "ParGen.xml", "<Par_Gen><BACnet_Master_Type>x</BACnet_Master_Type></Par_Gen>");
  // A non-numeric value reads as 0; a number such as 7 is returned as it stands.
  EXPECT_EQ(ReadBacnetType(dir / "ParGen.xml"), 0);
  WriteFile(dir / "ParGen.xml", "<Par_Gen><BACnet_Master_Type>7</BACnet_Master_Type></Par_Gen>");
  EXPECT_EQ(ReadBacnetType(dir / "ParGen.xml"), 7);
  WriteFile(dir / "ParGen.xml", "<Par_Gen><KNX_TYPE>0</KNX_TYPE></Par_Gen>");
  EXPECT_EQ(ReadBacnetType(dir / "ParGen.xml"), std::nullopt);
}

// ---- Validation -------------------------------------------------------------------------------------------

TEST_F(BacnetAccessTest, ValidReadAndWriteRowsPass) {
  SetRow(tables.read, 0, kRead);
  SetRow(tables.write, 0, kWrite);
  SetRow(tables.write, 1, With(kWrite, {{W::ObjectType, "multi-state value"}, {W::DataType, "unsigned int"}}));
  // Vendor object type 500 and vendor property 600 pass. With property 600, NByte is bounded by
  // the data type: 1 fits Boolean, 200 fits Octet String's 255.
  SetRow(tables.write, 2, With(kWrite, {{W::ObjectType, "500"}, {W::DataType, "Date"}}));
  SetRow(tables.write, 3, With(kWrite, {{W::Property, "600"}, {W::DataType, "Boolean"}, {W::NumByte, "1"}}));
  SetRow(tables.write, 4, With(kWrite, {{W::DataType, "Octet String"}, {W::Property, "600"}, {W::NumByte, "200"}}));
  EXPECT_EQ(Validate(), "ok");
}

TEST_F(BacnetAccessTest, ReadRulesInTheirOrder) {
  struct Case {
    Cells cells;
    std::string message;  // after "Error in Read, row 1"
  };
  // Each case breaks one cell, or two to show which check comes first. For example, an IP fault
  // wins over a bad object type, and a bad instance wins over a bad property.
  const std::vector<Case> cases = {
      {With(kRead, {{R::Address, "192.168.1"}}), "!! IP Address is not correct"},
      {With(kRead, {{R::Address, "192.168.1.256"}, {R::ObjectType, "bad"}}), "!! IP Address is not correct"},
      {With(kRead, {{R::ObjectType, "Device"}, {R::Instance, "x"}}),
       "!! Object Type is not correct. Select one from the list"},
      {With(kRead, {{R::ObjectType, "127"}}), "!! Object Type is not correct. Select one from the list"},
      {With(kRead, {{R::Instance, "-1"}, {R::Property, "x"}}), "!! Instance must be between 0 and 4294967295"},
      {With(kRead, {{R::Instance, ""}}), "!! Instance must be between 0 and 4294967295"},
      {With(kRead, {{R::Property, "Polarity (84)"}, {R::NumByte, "256"}}),
       "!! Property is not correct. Select one from the list"},
      {With(kRead, {{R::NumByte, "256"}, {R::PollTime, "x"}}), "!! NByte must be between 0 and 255"},
      {With(kRead, {{R::PollTime, "100000001"}}), "!! Poll Time must be between 0 and 100000000 ms"},
      {With(kRead, {{R::PollTime, ""}}), "!! Poll Time must be between 0 and 100000000 ms"},
      {With(kRead, {{R::MaxError, "65536"}}), "!! Max Err must be between 0 and 655535"},
      {With(kRead, {{R::EnableDestination, "y"}, {R::PollTime, "x"}}),
       "!! Destination Network must be between 1 and 65535"},
  };
  // Messages start with the table and the row number counted from one.
  for (const Case& c : cases) EXPECT_EQ(ValidateRead(c.cells), "Error in Read, row 1" + c.message);
  // Vendor-specific numbers, limits and names in any case pass.
  for (const Cells& cells : {With(kRead, {{R::ObjectType, "1023"}, {R::Property, "4184303"}}),
                             With(kRead, {{R::Instance, "0"}, {R::NumByte, "255"}, {R::MaxError, "65535"}}),
                             With(kRead, {{R::PollTime, "100000000"}, {R::Instance, "2147483647"}}),
                             With(kRead, {{R::ObjectType, " BINARY input"}, {R::Property, "polarity (84) "}})}) {
    // Vendor limits (1023, 4184303), the field limits themselves and names in mixed case all pass.
    EXPECT_EQ(ValidateRead(cells), "ok") << cells[R::ObjectType];
  }
}

TEST_F(BacnetAccessTest, WriteRulesInTheirOrder) {
  struct Case {
    Cells cells;
    std::string message;  // after "Error in Write, row 1"
  };
  // The write object type must come from the write list. The expected data type depends on it:
  // Real for Analog Value, Enumerated for Binary Output, Signed Int for Integer Value, Double for
  // Large Analog Value and Unsigned Int for Positive Integer Value. Life Safety Point gets a
  // message without an expected type.
  const std::vector<Case> cases = {
      {With(kWrite, {{W::Address, "a.b.c.d"}}), "!! IP Address is not correct"},
      {With(kWrite, {{W::ObjectType, "Analog Input"}}), "!! Object Type is not correct. Select one from the list"},
      {With(kWrite, {{W::ObjectType, "Accumulator"}}), "!! Object Type is not correct. Select one from the list"},
      {With(kWrite, {{W::Instance, "4294967296"}}), "!! Instance must be between 0 and 4294967295"},
      {With(kWrite, {{W::Property, "Object Identifier (75)"}}), "!! Property is not correct. Select one from the list"},
      {With(kWrite, {{W::Property, "511"}}), "!! Property is not correct. Select one from the list"},
      {With(kWrite, {{W::ObjectType, "Analog Value"}, {W::DataType, "Unsigned Int"}}),
       "!! Data Type is not correct. Aspected Data Type is Real"},
      {With(kWrite, {{W::ObjectType, "Binary Output"}, {W::DataType, "Real"}}),
       "!! Data Type is not correct. Aspected Data Type is Enumerated"},
      {With(kWrite, {{W::ObjectType, "Integer Value"}, {W::DataType, ""}}),
       "!! Data Type is not correct. Aspected Data Type is Signed Int"},
      {With(kWrite, {{W::ObjectType, "Large Analog Value"}, {W::DataType, "Real"}}),
       "!! Data Type is not correct. Aspected Data Type is Double"},
      {With(kWrite, {{W::ObjectType, "Positive Integer Value"}, {W::DataType, "Real"}}),
       "!! Data Type is not correct. Aspected Data Type is Unsigned Int"},
      {With(kWrite, {{W::ObjectType, "Life Safety Point"}, {W::DataType, "Enumerated"}}),
       "!! Data Type is not correct"},
      {With(kWrite, {{W::Priority, "17"}}), "!! Priority must be between 0 and 16"},
      {With(kWrite, {{W::NumByte, "5"}}), "!! NByte must be between 0 and 4"},
      {With(kWrite, {{W::DataType, "Null"}, {W::Property, "600"}, {W::NumByte, "1"}}),
       "!! NByte must be between 0 and 0"},
      {With(kWrite, {{W::DataType, "Whatever"}, {W::Property, "600"}, {W::NumByte, "256"}}),
       "!! NByte must be between 0 and 255"},
      {With(kWrite, {{W::EnableDestination, "Y"}, {W::DestinationNetwork, "0"}}),
       "!! Destination Network must be between 1 and 65535"},
      {With(kWrite, {{W::OnTimer, "Y"}}), "!! Poll Time must be between 0 and 100000000"},
      {With(kWrite, {{W::OnTimer, " y "}, {W::PollTime, "100000001"}}), "!! Poll Time must be between 0 and 100000000"},
      {With(kWrite, {{W::MaxError, "-1"}}), "!! Max Err must be between 0 and 655535"},
  };
  for (const Case& c : cases) EXPECT_EQ(ValidateWrite(c.cells), "Error in Write, row 1" + c.message);
  // An empty poll time with OnTimer "N" passes, as do 0 with OnTimer "Y" and priority 16.
  for (const Cells& cells :
       {With(kWrite, {{W::Property, "600"}, {W::DataType, "Boolean"}, {W::NumByte, "1"}}),
        With(kWrite, {{W::ObjectType, "Life Safety Zone"}, {W::Property, "600"}}),
        With(kWrite, {{W::OnTimer, "N"}, {W::PollTime, ""}}), With(kWrite, {{W::OnTimer, "Y"}, {W::PollTime, "0"}}),
        With(kWrite, {{W::Priority, "16"}, {W::DataType, "real"}})}) {
    EXPECT_EQ(ValidateWrite(cells), "ok") << cells[W::ObjectType] << " " << cells[W::Property];
  }
}

TEST_F(BacnetAccessTest, DisabledRowsAndRowsBehindTheEndAreNotChecked) {
  // Rows with Enable "N" or empty are skipped. The empty key at index 2 ends the read table, so
  // the bad row at index 3 is never reached.
  SetRow(tables.read, 0, With(kRead, {{R::Enable, "N"}, {R::Address, "bad"}}));
  SetRow(tables.read, 1, kRead);
  SetRow(tables.read, 3, With(kRead, {{R::Instance, "bad"}}));  // behind the empty row 3
  SetRow(tables.write, 0, With(kWrite, {{W::Enable, ""}, {W::Instance, "bad"}}));
  EXPECT_EQ(Validate(), "ok");
  SetRow(tables.write, 1, With(kWrite, {{W::MaxError, "x"}}));
  // The fault is in index 1, reported as row 2.
  EXPECT_EQ(Validate(), "Error in Write, row 2!! Max Err must be between 0 and 655535");
  // The read table comes first.
  SetRow(tables.read, 2, With(kRead, {{R::MaxError, "x"}}));
  // The read table is checked before the write table, so its fault is reported even though the
  // write fault remains.
  EXPECT_EQ(Validate(), "Error in Read, row 3!! Max Err must be between 0 and 655535");
}

TEST_F(BacnetAccessTest, AddressRulesFollowTheBacnetType) {
  // For MS/TP the address is a slave ID from 0 to 254, trimmed; an IP address fails there.
  tables = BacnetAccessTable(kBacnetMstp);
  EXPECT_EQ(ValidateRead(With(kRead, {{R::Address, "255"}})),
            "Error in Read, row 1!! Slave ID must be between 0 and 254");
  EXPECT_EQ(ValidateRead(With(kRead, {{R::Address, " 0 "}})), "ok");
  EXPECT_EQ(ValidateRead(With(kRead, {{R::Address, "254"}})), "ok");
  EXPECT_EQ(ValidateWrite(With(kWrite, {{W::Address, "192.168.1.20"}})),
            "Error in Write, row 1!! Slave ID must be between 0 and 254");
  tables = BacnetAccessTable(kBacnetIp);
  EXPECT_EQ(ValidateRead(With(kRead, {{R::Address, " 10.0.0.1 "}})), "ok");
  EXPECT_EQ(ValidateWrite(With(kWrite, {{W::Address, "5"}})), "Error in Write, row 1!! IP Address is not correct");
  // Another type: no address check, and Object Type is the key.
  tables = BacnetAccessTable(3);
  // With a type that is neither IP nor MS/TP the address is not checked at all, and Object Type
  // becomes the key.
  EXPECT_EQ(ValidateRead(With(kRead, {{R::Address, ""}})), "ok");
  EXPECT_EQ(ValidateRead(With(kRead, {{R::Address, ""}, {R::Instance, "x"}})),
            "Error in Read, row 1!! Instance must be between 0 and 4294967295");
}

// Every destination form, for the read table (first index) and the write table.
TEST(BacnetDestination, EveryFormAndItsMessages) {
  struct Case {
    const char* network;
    const char* length;
    const char* address;
    std::int32_t read;  // 0: passes
  };
  // The network is checked first and must be 1 to 65535. Length 1 takes one byte 0..255 and length
  // 2 a number 1..65535. Length 6 takes an IPv4 address and port, with blanks allowed around the
  // colon. Other numeric lengths fail. M1 to M8 take a comma list of exactly that many bytes:
  // more, fewer, or an empty or non-numeric element each have their own message. Any other length
  // name fails as well.
  const std::vector<Case> cases = {
      {"1", "1", "0", 0},
      {"65535", "1", "255", 0},
      {"0", "1", "0", 670},
      {"65536", "1", "0", 670},
      {"", "1", "0", 670},
      {"5", "1", "256", 672},
      {"5", "1", "", 672},
      {"5", "2", "1", 0},
      {"5", "2", "65535", 0},
      {"5", "2", "0", 673},
      {"5", "2", "65536", 673},
      {"5", "6", "192.168.0.15:47808", 0},
      {"5", "6", "  192.168.0.15 : 47808 ", 0},
      {"5", "6", "192.168.0.15", 674},
      {"5", "6", "192.168.0.256:1", 674},
      {"5", "6", "192.168.0.15:65536", 674},
      {"5", "3", "1", 671},
      {"5", "0", "1", 671},
      {"5", "M1", "7", 0},
      {"5", " m3 ", "1, 2 ,3", 0},
      {"5", "M8", "1,2,3,4,5,6,7,255", 0},
      {"5", "M2", "10,20,30", 684},
      {"5", "M2", "10", 688},
      {"5", "M2", "10,256", 682},
      {"5", "M2", "10,,20", 682},
      {"5", "M2", "10,20,", 682},
      {"5", "M2", "x,20", 682},
      {"5", "M3", "", 688},
      {"5", "M3", "   ", 688},
      {"5", "M9", "1", 686},
      {"5", "M0", "", 686},
      {"5", "M", "1", 686},
      {"5", "", "1", 686},
      {"5", "K1", "1", 686},
  };
  // The write table's messages follow the read table's: 670..674 -> 675..679, 682..689 -> the next odd one.
  const auto writeIndex = [](std::int32_t read) { return read <= 674 ? read + 5 : read + 1; };
  for (const Case& c : cases) {
    const auto read = ValidateBacnetDestination(c.network, c.length, c.address, false);
    const auto write = ValidateBacnetDestination(c.network, c.length, c.address, true);
    EXPECT_EQ(read ? read->text.index : 0, c.read) << c.length << " " << c.address;
    EXPECT_EQ(write ? write->text.index : 0, c.read == 0 ? 0 : writeIndex(c.read)) << c.length << " " << c.address;
  }
}

TEST_F(BacnetAccessTest, DestinationIsCheckedOnlyWhenEnabled) {
  // " y " enables the destination, and M2 with three bytes gives the too-many message.
  const Cells routed = With(kRead, {{R::EnableDestination, " y "},
                                    {R::DestinationNetwork, "5"},
                                    {R::DestinationLength, "M2"},
                                    {R::DestinationAddress, "10,20,30"}});
  EXPECT_EQ(ValidateRead(routed), "Error in Read, row 1!! Destination Address has too many bytes");
  // With the destination disabled, the same bad destination cells are not checked.
  EXPECT_EQ(ValidateRead(With(routed, {{R::EnableDestination, "N"}})), "ok");
  const Cells written = With(kWrite, {{W::EnableDestination, "Y"},
                                      {W::DestinationNetwork, "5"},
                                      {W::DestinationLength, "M2"},
                                      {W::DestinationAddress, ""}});
  // An empty address under M2 gives the too-few message, with the write table's own text.
  EXPECT_EQ(ValidateWrite(written), "Error in Write, row 1!! Destination Address has too few bytes");
}

}  // namespace
}  // namespace kp::test
