// The CANopen EDS file: its sections in order, the PDO objects, the manufacturer objects from the SDO server
// table (merged by index, sub-indices sorted), the time stamp and the missing files.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "family/canopen/CanopenAccess.h"
#include "family/generators/Eds.h"
#include "family/generators/GeneratorTestSupport.h"
#include "family/generators/GeneratorTime.h"
#include "support/TempDir.h"

namespace kp::test {
namespace {

using Lines = std::vector<std::string>;

// The fixed time gives the expected stamp: 14:05 on 2020-07-13 becomes "02:05PM" and "07-13-2020".
constexpr LocalMinute kAt{2020, 7, 13, 14, 5};

// The first '\n' must come right after the first "\r\n", and the counts of '\n' and '\r' must
// match. Splitting on CR LF after the final line ending leaves the empty last element that the
// tail checks expect.
Lines EdsLines(const EdsInput& input) {
  const std::string text = EdsText(input, kAt);
  EXPECT_EQ(text.find('\n'), text.find("\r\n") + 1) << "lines end with CR LF";
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), std::count(text.begin(), text.end(), '\r'));
  return SplitLines(text, "\r\n");
}

void WritePdo(const TempDir& dir, const std::string& receive, const std::string& transmit) {
  WriteFile(dir / "CANopen_PDO_Access.xml", "<BACnet_Master_to_CANopen_PDO_Access><Receive_PDO>" + receive +
                                                "</Receive_PDO><Transmit_PDO>" + transmit +
                                                "</Transmit_PDO></BACnet_Master_to_CANopen_PDO_Access>");
}

void WriteSdo(const TempDir& dir, const std::string& read, const std::string& write) {
  WriteFile(dir / "CANopen_SDO_Server.xml", "<BACnet_Master_to_CANopen_SDO_Server><SDO_Read>" + read +
                                                "</SDO_Read><SDO_Write>" + write +
                                                "</SDO_Write></BACnet_Master_to_CANopen_SDO_Server>");
}

// Only COB-ID and Dimension vary. Every address and timing attribute is written as 0.
std::string PdoRow(const std::string& cobId, const std::string& dimension) {
  return R"(<Row COB-ID=")" + cobId + R"(" Dimension=")" + dimension +
         R"(" Address_B1="0" Address_B2="0" Address_B3="0" Address_B4="0" Address_B5="0" Address_B6="0" )"
         R"(Address_B7="0" Address_B8="0" TimeOut="0" Send_Time="0" On_Change="N" Mnemonic=""/>)";
}

std::string SdoRow(const std::string& index, const std::string& sub, const std::string& bytes) {
  return R"(<Row Index=")" + index + R"(" SubIndex=")" + sub + R"(" NByte=")" + bytes +
         R"(" Address_B1="0" Address_B2="0" Address_B3="0" Address_B4="0" Mnemonic=""/>)";
}

// An empty directory is not an error: ReadEdsInput succeeds, and the file has no PDOs, 8 optional
// objects and no manufacturer objects.
TEST(Eds, WithoutTablesTheFixedObjectsInOrder) {
  TempDir dir;
  const auto input = ReadEdsInput(dir.Path());
  ASSERT_TRUE(input.has_value());
  const Lines lines = EdsLines(*input);
  // The first 78 lines run from [FileInfo] to the header of object 1001.
  const Lines head(lines.begin(), lines.begin() + 78);
  const Lines expected{"[FileInfo]",
                       "FileName=BACnetMaster_CANopen.eds",
                       "FileVersion=1",
                       "FileRevision=0",
                       "EDSVersion=4.0",
                       "Description=Converter BACnet Master / CANopen",
                       "CreationTime=02:05PM",
                       "CreationDate=07-13-2020",
                       "CreatedBy=Quorvane",
                       "ModificationTime=02:05PM",
                       "ModificationDate=07-13-2020",
                       "ModifiedBy=Quorvane",
                       "",
                       "[DeviceInfo]",
                       "VendorName=Quorvane",
                       "VendorNumber=0x00",
                       "ProductName=Converter BACnet Master / CANopen",
                       "ProductNumber=219",
                       "RevisionNumber=0x0",
                       "OrderCode=GT40219",
                       "BaudRate_10=1",
                       "BaudRate_20=1",
                       "BaudRate_50=1",
                       "BaudRate_125=1",
                       "BaudRate_250=1",
                       "BaudRate_500=1",
                       "BaudRate_800=0",
                       "BaudRate_1000=1",
                       "DynamicChannelsSupported=0",
                       "GroupMessaging=0",
                       "LSS_Supported=0",
                       "Granularity=0",
                       "SimpleBootUpSlave=1",
                       "SimpleBootUpMaster=0",
                       "NrOfRXPDO=0",
                       "NrOfTXPDO=0",
                       "",
                       "[Comments]",
                       "Lines=0",
                       "",
                       "[DummyUsage]",
                       "Dummy0001=0",
                       "Dummy0002=0",
                       "Dummy0003=0",
                       "Dummy0004=0",
                       "Dummy0005=0",
                       "Dummy0006=0",
                       "Dummy0007=0",
                       "",
                       "[MandatoryObjects]",
                       "SupportedObjects=3",
                       "1=0x1000",
                       "2=0x1001",
                       "3=0x1018",
                       "",
                       "[OptionalObjects]",
                       "SupportedObjects=8",
                       "1=0x1005",
                       "2=0x1006",
                       "3=0x1008",
                       "4=0x1014",
                       "5=0x1016",
                       "6=0x1017",
                       "7=0x1029",
                       "8=0x1280",
                       "",
                       "[ManufacturerObjects]",
                       "SupportedObjects=0",
                       "",
                       "[1000]",
                       "ParameterName=Device Type",
                       "ObjectType=0x07",
                       "DataType=0x0007",
                       "AccessType=const",
                       "DefaultValue=0x000101A4",
                       "PDOMapping=0",
                       "",
                       "[1001]"};
  EXPECT_EQ(head, expected);
  EXPECT_EQ(Block(lines, "[1014]"), (Lines{"[1014]", "ParameterName=COB-ID EMCY", "ObjectType=0x07", "DataType=0x0007",
                                           "AccessType=ro", "DefaultValue=$NODEID+0x80", "PDOMapping=0"}));
  EXPECT_EQ(Block(lines, "[1018sub2]"), (Lines{"[1018sub2]", "ParameterName=Product Code", "ObjectType=0x07",
                                               "DataType=0x0007", "AccessType=ro", "PDOMapping=0"}));
  // The last fixed object has no empty line after it; the file ends with one empty line.
  const Lines tail(lines.end() - 7, lines.end());
  EXPECT_EQ(tail, (Lines{"[1280sub3]", "ParameterName=Node ID of the SDO Server", "ObjectType=0x07", "DataType=0x0005",
                         "AccessType=rw", "PDOMapping=0", ""}));
}

// One receive PDO adds three optional objects: communication 0x1400, mapping 0x1600 and
// application 0x7000, which gives 11.
TEST(Eds, OneReceivePdo) {
  TempDir dir;
  WritePdo(dir, PdoRow("0x201", "2"), "");
  const auto input = ReadEdsInput(dir.Path());
  ASSERT_TRUE(input.has_value());
  EXPECT_EQ(input->receive, (std::vector<EdsPdo>{{0x201, 2}}));
  const Lines lines = EdsLines(*input);
  EXPECT_TRUE(Contains(lines, "NrOfRXPDO=1"));
  EXPECT_TRUE(Contains(lines, "NrOfTXPDO=0"));
  EXPECT_EQ(Block(lines, "[OptionalObjects]"),
            (Lines{"[OptionalObjects]", "SupportedObjects=11", "1=0x1005", "2=0x1006", "3=0x1008", "4=0x1014",
                   "5=0x1016", "6=0x1017", "7=0x1029", "8=0x1280", "9=0x1400", "10=0x1600", "11=0x7000"}));
  EXPECT_EQ(Block(lines, "[1400]"),
            (Lines{"[1400]", "SubNumber=4", "ParameterName=Receive PDO Communication Parameter 1", "ObjectType=0x09"}));
  // The COB-ID default is written with eight hexadecimal digits, so 0x201 becomes 0x00000201.
  EXPECT_EQ(Block(lines, "[1400sub1]"),
            (Lines{"[1400sub1]", "ParameterName=COB-ID", "ObjectType=0x07", "DataType=0x0007", "AccessType=rw",
                   "DefaultValue=0x00000201", "PDOMapping=0"}));
  // SubNumber is the dimension plus one for the count entry: 2 + 1 = 3.
  EXPECT_EQ(Block(lines, "[1600]"),
            (Lines{"[1600]", "SubNumber=3", "ParameterName=Receive PDO Mapping Parameter", "ObjectType=0x09"}));
  EXPECT_EQ(Block(lines, "[1600sub0]"),
            (Lines{"[1600sub0]", "ParameterName=Number of Entries", "ObjectType=0x07", "DataType=0x0005",
                   "AccessType=ro", "DefaultValue=0x02", "PDOMapping=0"}));
  // In the CANopen mapping format, 0x70000108 maps object 0x7000, sub-index 01, with a length of
  // 0x08 bits.
  EXPECT_EQ(Block(lines, "[1600sub1]")[5], "DefaultValue=0x70000108");
  EXPECT_EQ(Block(lines, "[1600sub2]")[5], "DefaultValue=0x70000208");
  // Only as many mapping entries as the dimension are written, so there is no sub3 for a dimension
  // of 2.
  EXPECT_TRUE(Block(lines, "[1600sub3]").empty());
  EXPECT_EQ(Block(lines, "[7000]"), (Lines{"[7000]", "SubNumber=3", "ParameterName=RPDO1", "ObjectType=0x08"}));
  EXPECT_EQ(Block(lines, "[7000sub1]"), (Lines{"[7000sub1]", "ParameterName=b1", "ObjectType=0x07", "DataType=0x0005",
                                               "AccessType=rww", "DefaultValue=0x00", "PDOMapping=1"}));
  EXPECT_EQ(Block(lines, "[7000sub2]")[1], "ParameterName=b2");
  // Without a transmit PDO there is no 0x1800 object.
  EXPECT_TRUE(Block(lines, "[1800]").empty());
  // The PDO objects follow the fixed ones in the order communication, mapping, application.
  const auto at = [&lines](const char* header) { return std::ranges::find(lines, header) - lines.begin(); };
  EXPECT_LT(at("[1280sub3]"), at("[1400]"));
  EXPECT_LT(at("[1400sub3]"), at("[1600]"));
  EXPECT_LT(at("[1600sub2]"), at("[7000]"));
}

// One receive PDO and two transmit PDOs add 3 × 3 objects to the 8 fixed ones, which gives 17. The
// second transmit PDO uses 0x1801, 0x1A01 and 0x7051.
TEST(Eds, TransmitPdosAndTheirNames) {
  EdsInput input;
  input.receive = {{0x181, 8}};
  input.transmit = {{0x281, 1}, {0x282, 3}};
  const Lines lines = EdsLines(input);
  EXPECT_TRUE(Contains(lines, "SupportedObjects=17"));
  EXPECT_EQ(Block(lines, "[1801]")[2], "ParameterName=Transmit PDO Communication Parameter 2");
  EXPECT_EQ(Block(lines, "[1A01]"),
            (Lines{"[1A01]", "SubNumber=4", "ParameterName=Transmit PDO Mapping Parameter 2", "ObjectType=0x09"}));
  // Sub-index 3 of 0x7051 with 8 bits. With a dimension of 3, 0x1A01 has SubNumber 4.
  EXPECT_EQ(Block(lines, "[1A01sub3]")[5], "DefaultValue=0x70510308");
  EXPECT_EQ(Block(lines, "[7051]")[2], "ParameterName=TPDO2");
  // The count entry of a transmit application object is rw, while the receive one at 0x7000 is ro.
  EXPECT_EQ(Block(lines, "[7051sub0]")[4], "AccessType=rw");
  EXPECT_EQ(Block(lines, "[7051sub3]"), (Lines{"[7051sub3]", "ParameterName=m3", "ObjectType=0x07", "DataType=0x0005",
                                               "AccessType=rwr", "DefaultValue=0x00", "PDOMapping=1"}));
  EXPECT_EQ(Block(lines, "[7000sub8]")[1], "ParameterName=b8");
  EXPECT_EQ(Block(lines, "[7000sub0]")[4], "AccessType=ro");
}

// Rows from both the read and the write tables merge by index and are sorted by sub-index inside
// each index. Read rows carry true and write rows false.
TEST(Eds, SdoRowsMergedByIndexAndSorted) {
  TempDir dir;
  WriteSdo(dir, SdoRow("0x2000", "1", "2") + SdoRow("0x2100", "3", "1"),
           SdoRow("0x2000", "0", "4") + SdoRow("0x2100", "0x0A", "3"));
  const auto input = ReadEdsInput(dir.Path());
  ASSERT_TRUE(input.has_value());
  // Each entry holds the sub-index, the byte count, the read flag and the mnemonic.
  const std::vector<SdoIndex> expected{
      {0x2000, {{0, 4, false, ""}, {1, 2, true, ""}}},
      {0x2100, {{3, 1, true, ""}, {10, 3, false, ""}}},
  };
  EXPECT_EQ(input->sdo, expected);
  const Lines lines = EdsLines(*input);
  EXPECT_EQ(Block(lines, "[ManufacturerObjects]"),
            (Lines{"[ManufacturerObjects]", "SupportedObjects=2", "1=0x2000", "2=0x2100"}));
  // Sub-index 0 present: no generated one.
  EXPECT_EQ(Block(lines, "[2000]"), (Lines{"[2000]", "SubNumber=2", "ParameterName=App Vars", "ObjectType=0x9"}));
  // A write row is rw and a read row ro. The byte count picks the type and limits: 4 bytes give
  // 0x0007 and 32-bit limits, 2 give 0x0006, and 1 gives 0x0005.
  EXPECT_EQ(Block(lines, "[2000sub0]"), (Lines{"[2000sub0]", "ParameterName=Application Variable", "ObjectType=0x7",
                                               "DataType=0x0007", "LowLimit=0x00000000", "HighLimit=0xFFFFFFFF",
                                               "DefaultValue=0x00000000", "AccessType=rw", "PDOMapping=0"}));
  EXPECT_EQ(Block(lines, "[2000sub1]"),
            (Lines{"[2000sub1]", "ParameterName=Application Variable", "ObjectType=0x7", "DataType=0x0006",
                   "LowLimit=0x0000", "HighLimit=0xFFFF", "DefaultValue=0x0000", "AccessType=ro", "PDOMapping=0"}));
  // First sub-index not 0: a generated sub0 with the largest one; sub-index headers in hexadecimal.
  EXPECT_EQ(Block(lines, "[2100]"), (Lines{"[2100]", "SubNumber=3", "ParameterName=App Vars", "ObjectType=0x9"}));
  EXPECT_EQ(Block(lines, "[2100sub0]"),
            (Lines{"[2100sub0]", "ParameterName=Largest Sub-Index supported", "ObjectType=0x7", "DataType=0x0005",
                   "AccessType=ro", "DefaultValue=0x0A", "PDOMapping=0"}));
  EXPECT_EQ(Block(lines, "[2100sub3]")[3], "DataType=0x0005");
  // Sub-index headers use hexadecimal without a prefix, so 10 appears as "subA".
  EXPECT_EQ(Block(lines, "[2100subA]")[7], "AccessType=rw");
}

// With a single row at sub-index 3, the generated sub0 holds 0x03 and SubNumber is 1 + 1 = 2.
TEST(Eds, SingleSdoRowFromSubIndexThree) {
  EdsInput input;
  input.sdo = {{0x2100, {{3, 1, true, ""}}}};
  const Lines lines = EdsLines(input);
  EXPECT_EQ(Block(lines, "[2100]")[1], "SubNumber=2");
  EXPECT_EQ(Block(lines, "[2100sub0]")[5], "DefaultValue=0x03");
  const auto sub0 = std::ranges::find(lines, "[2100sub0]");
  ASSERT_NE(sub0, lines.end());
  // The sub0 block has 7 lines and then one empty line, so [2100sub3] follows eight lines after
  // its header.
  EXPECT_EQ(*(sub0 + 8), "[2100sub3]");
}

// "8192" and "$2000" are both 0x2000 and merge into one index. The sort is stable: sub-index 1
// comes first, then the two sub-index 2 rows in read-then-write order.
TEST(Eds, EqualSubIndicesKeepTheirOrder) {
  TempDir dir;
  WriteSdo(dir, SdoRow("8192", "2", "1") + SdoRow("8192", "1", "2"), SdoRow("$2000", "2", "4"));
  const auto input = ReadEdsInput(dir.Path());
  ASSERT_TRUE(input.has_value());
  ASSERT_EQ(input->sdo.size(), 1U);
  EXPECT_EQ(input->sdo[0].Sub_Indexs, (std::vector<SdoSubType>{{1, 2, true, ""}, {2, 1, true, ""}, {2, 4, false, ""}}));
}

TEST(Eds, TwelveHourTimeAndDate) {
  struct Case {
    int hour, minute;
    const char* text;
  };
  // The 12-hour clock: hour 12 is PM, hour 0 is 12 AM, and single-digit hours are padded with a
  // zero.
  for (const Case c : {Case{12, 30, "12:30PM"}, Case{0, 15, "12:15AM"}, Case{14, 5, "02:05PM"}, Case{11, 59, "11:59AM"},
                       Case{23, 0, "11:00PM"}, Case{1, 0, "01:00AM"}}) {
    EXPECT_EQ(TwelveHourTime({2020, 7, 13, c.hour, c.minute}), c.text);
  }
  EXPECT_EQ(MonthDayYear({2020, 7, 13, 0, 0}), "07-13-2020");
  EXPECT_EQ(ParseLocalMinute("2024-02-29 00:15"), (LocalMinute{2024, 2, 29, 0, 15}));
  // Parsing needs "YYYY-MM-DD HH:MM" with a two-digit hour below 24, a month up to 12 and a real
  // date, so 29 February passes only in a leap year. An empty string fails.
  for (const char* bad : {"2023-02-29 00:15", "2024-02-29 24:00", "2024-02-29 0:15", "2024-13-01 10:00", ""}) {
    EXPECT_FALSE(ParseLocalMinute(bad)) << bad;
  }
}

TEST(Eds, MissingAndBrokenFiles) {
  TempDir dir;
  WriteSdo(dir, SdoRow("0x2000", "0", "1"), "");
  auto input = ReadEdsInput(dir.Path());
  // A missing PDO file only means no PDOs are written.
  ASSERT_TRUE(input.has_value());  // no PDO file: no PDOs, the SDO objects still written
  EXPECT_TRUE(input->receive.empty());
  EXPECT_EQ(input->sdo.size(), 1U);
  // A truncated PDO file makes the whole read fail, and the error names the file.
  WriteFile(dir / "CANopen_PDO_Access.xml", "<BACnet_Master_to_CANopen_PDO_Access><Receive_PDO>");
  input = ReadEdsInput(dir.Path());
  ASSERT_FALSE(input.has_value());
  EXPECT_NE(input.error().find("CANopen_PDO_Access.xml"), std::string::npos) << input.error();
}

// Both tables hold 35 rows and only the first 30 of each are kept. The 30th receive object is
// 0x701D, so 0x701E does not exist.
TEST(Eds, HandEditedLongTablesStopAtThirtyPdos) {
  TempDir dir;
  std::string rows;
  for (int n = 0; n < 35; ++n) rows += PdoRow(std::to_string(0x200 + n), "1");
  WritePdo(dir, rows, rows);
  const auto input = ReadEdsInput(dir.Path());
  ASSERT_TRUE(input.has_value());
  EXPECT_EQ(input->receive.size(), 30U);
  EXPECT_EQ(input->transmit.size(), 30U);
  const Lines lines = EdsLines(*input);
  EXPECT_TRUE(Contains(lines, "NrOfRXPDO=30"));
  EXPECT_EQ(Block(lines, "[701Dsub1]")[1], "ParameterName=av1");
  EXPECT_EQ(Block(lines, "[706Dsub1]")[1], "ParameterName=cv1");
  EXPECT_TRUE(Block(lines, "[701E]").empty());
}

// An empty dimension gives 8, "$10" gives 16, "-3" gives 0, and 100000 is capped at
// kEdsMaxDimension. The COB-ID "x181" is read as 0x181, and "abc" is read as 0.
TEST(Eds, DimensionsByTheNumberRule) {
  TempDir dir;
  WritePdo(dir, PdoRow("x181", "") + PdoRow("abc", "$10") + PdoRow("0x183", "-3") + PdoRow("0x184", "100000"), "");
  const auto input = ReadEdsInput(dir.Path());
  ASSERT_TRUE(input.has_value());
  EXPECT_EQ(input->receive, (std::vector<EdsPdo>{{0x181, 8}, {0, 16}, {0x183, 0}, {0x184, kEdsMaxDimension}}));
}

}  // namespace
}  // namespace kp::test
