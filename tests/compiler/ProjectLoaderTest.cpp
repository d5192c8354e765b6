// The three loaders: which file value lands in which field, with which conversion and fall-back.
#include <gtest/gtest.h>

#include <algorithm>

#include "compiler/CompilerFixture.h"

namespace kp::test {
namespace {

// ---------------------------------------------------------------- communication parameters

using Parameters = CompilerFixture;

// Without ParGen.xml the compile still succeeds and the reset values stay. Bytes 96 to 99 carry
// the constant 16 in their third byte, as in the checksum test. Bytes 444 to 451 hold the bank 2
// address twice, each copy's bytes adding up to 157.
TEST_F(Parameters, MissingFileKeepsTheResetValuesAndStoresTheConstants) {
  CompileOk();
  EXPECT_EQ(state->bankType, 0);
  EXPECT_EQ(Bank1Bytes(96, 4), (Bytes{0x00, 0x00, 0x10, 0x00}));
  EXPECT_EQ(Bank1Bytes(52, 2), (Bytes{0x10, 0x27}));
  EXPECT_EQ(Bank1Bytes(444, 8), (Bytes{0x00, 0x98, 0x05, 0x00, 0x00, 0x98, 0x05, 0x00}));
  // The reset IP address, subnet mask and gateway stay in place. The port, the KNX address and the
  // device name bytes all stay zero.
  EXPECT_EQ(Bank1Bytes(40, 12), (Bytes{192, 168, 0, 10, 255, 255, 255, 0, 255, 255, 255, 255}));
  EXPECT_EQ(state->config.BacnetUdpPort, 0);
  EXPECT_EQ(state->config.KnxIndividualAddress, 0);
  EXPECT_EQ(Bank1Bytes(80, 16), Bytes(16, 0));
}

// Only the exact text "0" or a missing element switches the gateway off, which fills it with 0xFF.
// " 0", "1" and "" all keep it on.
TEST_F(Parameters, GatewayIsUsedUnlessTheSwitchIsExactly0OrMissing) {
  const struct {
    const char* enable;  // nullptr: element missing
    Bytes gateway;
  } cases[] = {{"1", {0x0A, 0x00, 0x00, 0xFE}},
               {"0", {0xFF, 0xFF, 0xFF, 0xFF}},
               {" 0", {0x0A, 0x00, 0x00, 0xFE}},
               {"", {0x0A, 0x00, 0x00, 0xFE}},
               {nullptr, {0xFF, 0xFF, 0xFF, 0xFF}}};
  for (const auto& c : cases) {
    Attributes elements = {{"BACnet_Master_GAT1", "10"},
                           {"BACnet_Master_GAT2", "0"},
                           {"BACnet_Master_GAT3", "0"},
                           {"BACnet_Master_GAT4", "254"}};
    if (c.enable) elements.emplace_back("BACnet_Master_EN_GAT", c.enable);
    WriteParGen(dir.Path(), elements);
    CompileOk();
    EXPECT_EQ(Bank1Bytes(48, 4), c.gateway) << (c.enable ? c.enable : "(missing)");
  }
  // Gateway parts missing or unreadable take 192.168.0.1 part by part.
  WriteParGen(dir.Path(), {{"BACnet_Master_EN_GAT", "1"}, {"BACnet_Master_GAT2", "x"}, {"BACnet_Master_GAT4", "300"}});
  CompileOk();
  EXPECT_EQ(Bank1Bytes(48, 4), (Bytes{192, 168, 0, 44}));
}

// Type 1 (MS/TP) takes the serial MAC address, the serial device instance and the serial device
// name, and its polling timeout is 0. Type 0 takes the IP device instance, timeout and name, and
// leaves the MAC address at 0. Max Master and the UDP port are stored either way.
TEST_F(Parameters, BacnetIpAndMstpTakeTheirOwnFields) {
  const Attributes both = {{"BACnet_Master_Ser_MAC_Address", "5"},     {"BACnet_Master_Ser_Dev_Instance", "1234"},
                           {"BACnet_Master_Dev_Instance", "999"},      {"BACnet_Master_TimeOut_Polling", "2500"},
                           {"BACnet_Master_IP_Device_Name", "ipname"}, {"BACnet_Master_Ser_Device_Name", "sername"},
                           {"BACnet_Master_Ser_Max_Master", "127"},    {"BACnet_Master_Port", "47809"}};
  WriteParGen(dir.Path(), With(both, {{"BACnet_Master_Type", "1"}}));
  CompileOk();
  EXPECT_EQ(state->bankType, 1);
  EXPECT_EQ(state->config.MstpMacAddress, 5);
  EXPECT_EQ(state->config.DeviceInstance, 1234U);
  EXPECT_EQ(state->config.PollingTimeout, 0U);
  EXPECT_EQ(state->config.MstpMaxMaster, 127);
  EXPECT_EQ(state->config.BacnetUdpPort, 47809);
  // The name is padded with zeros to the 16 bytes of the field.
  EXPECT_EQ(Bank1Bytes(80, 16), (Bytes{'s', 'e', 'r', 'n', 'a', 'm', 'e', 0, 0, 0, 0, 0, 0, 0, 0, 0}));

  WriteParGen(dir.Path(), With(both, {{"BACnet_Master_Type", "0"}}));
  CompileOk();
  EXPECT_EQ(state->config.MstpMacAddress, 0);
  EXPECT_EQ(state->config.DeviceInstance, 999U);
  EXPECT_EQ(state->config.PollingTimeout, 2500U);
  EXPECT_EQ(state->config.MstpMaxMaster, 127);
  EXPECT_EQ(Bank1Bytes(80, 7), (Bytes{'i', 'p', 'n', 'a', 'm', 'e', 0}));
}

// Index 7 gives 0x01C200 = 115200 and index 0 gives 0x04B0 = 1200. An index out of range,
// negative, empty or missing falls back to 9600. The same value is stored at both 12 and 400.
TEST_F(Parameters, BaudRateIndexGoesToBothBaudFields) {
  const struct {
    const char* index;  // nullptr: element missing
    Bytes rate;
  } cases[] = {{"7", {0x00, 0xC2, 0x01, 0x00}}, {"9", {0x80, 0x25, 0x00, 0x00}}, {"-1", {0x80, 0x25, 0x00, 0x00}},
               {"0", {0xB0, 0x04, 0x00, 0x00}}, {"", {0x80, 0x25, 0x00, 0x00}},  {nullptr, {0x80, 0x25, 0x00, 0x00}}};
  for (const auto& c : cases) {
    WriteParGen(dir.Path(), c.index ? Attributes{{"BACnet_Master_Ser_Baud", c.index}} : Attributes{});
    CompileOk();
    EXPECT_EQ(Bank1Bytes(12, 4), c.rate) << (c.index ? c.index : "(missing)");
    EXPECT_EQ(Bank1Bytes(400, 4), c.rate) << (c.index ? c.index : "(missing)");
  }
}

// 258 = 0x0102 fills the two-byte field at 18 as 0x02, 0x01. The copy at 424 keeps only the low
// byte, 0x02.
TEST_F(Parameters, ParityAndItsLowByteCopy) {
  WriteParGen(dir.Path(), {{"BACnet_Master_Ser_Par", "258"}});
  CompileOk();
  EXPECT_EQ(Bank1Bytes(18, 2), (Bytes{0x02, 0x01}));
  EXPECT_EQ(Bank1Bytes(424, 1), (Bytes{0x02}));
  EXPECT_EQ(Bank1Bytes(430, 1), (Bytes{0x00}));
  EXPECT_EQ(Bank1Bytes(436, 8), Bytes(8, 8));
}

// A long name keeps 15 characters and a terminating zero. The UTF-8 "é" is stored as the single
// byte 0xE9. An empty name gives all zeros, while a missing element gives the default name.
TEST_F(Parameters, DeviceName) {
  const struct {
    const char* name;  // nullptr: element missing
    Bytes bytes;
  } cases[] = {
      {"abcdefghijklmnopqrst", {'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'j', 'k', 'l', 'm', 'n', 'o', 0}},
      {"Zo\xC3\xA9", {0x5A, 0x6F, 0xE9, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"", Bytes(16, 0)},
      {nullptr, {'d', 'e', 'v', 'i', 'c', 'e', 'n', 'a', 'm', 'e', '1', 0, 0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    WriteParGen(dir.Path(), c.name ? Attributes{{"BACnet_Master_IP_Device_Name", c.name}} : Attributes{});
    CompileOk();
    EXPECT_EQ(Bank1Bytes(80, 16), c.bytes) << (c.name ? c.name : "(missing)");
  }
}

TEST_F(Parameters, AFileInAWindowsCodePageOrUtf16CompilesWithItsCharacters) {
  // "Café €": the euro sign is U+20AC, of which the device name keeps the low byte, whatever the file's encoding.
  const Bytes expected = {'C', 'a', 'f', 0xE9, ' ', 0xAC, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  const std::string head = "<Par_Gen><BACnet_Master_IP_Device_Name>";
  const std::string tail = "</BACnet_Master_IP_Device_Name></Par_Gen>";
  // UTF-16 LE is built as the byte-order mark FF FE followed by each ASCII character and a zero
  // byte. The euro sign, which has no single-byte form here, is inserted afterwards.
  std::string utf16 = "\xFF\xFE";
  for (const char c : head + "Caf\xE9 " + tail) {
    utf16 += c;
    utf16 += '\0';
  }
  // The insert point skips the two-byte mark, then the head and the five characters "Café ", each
  // of them two bytes, so the bytes AC 20 land just before the tail.
  utf16.insert(2 + 2 * (head.size() + 5), "\xAC\x20");
  const std::pair<const char*, std::string> files[] = {
      {"UTF-8", head + "Caf\xC3\xA9 \xE2\x82\xAC" + tail},
      {"Windows-1252", head + "Caf\xE9 \x80" + tail},
      {"UTF-16 LE", utf16},
  };
  for (const auto& [encoding, bytes] : files) {
    WriteFile(dir / "ParGen.xml", bytes);
    CompileOk();
    EXPECT_EQ(Bank1Bytes(80, 16), expected) << encoding;
  }
}

TEST_F(Parameters, KnxIndividualAddress) {
  const struct {
    const char* text;  // nullptr: element missing
    std::uint16_t value;
  } cases[] = {{"1.1.200", 0x11C8}, {"", 0x1114}, {nullptr, 0x11C8}, {"15.15.255", 0xFFFF}};
  for (const auto& c : cases) {
    WriteParGen(dir.Path(), c.text ? Attributes{{"KNX_ID_DEV", c.text}} : Attributes{});
    CompileOk();
    EXPECT_EQ(state->config.KnxIndividualAddress, c.value) << (c.text ? c.text : "(missing)");
    // The image holds the same value little-endian at 462.
    EXPECT_EQ(Bank1Bytes(462, 2), (Bytes{static_cast<std::uint8_t>(c.value), static_cast<std::uint8_t>(c.value >> 8)}));
  }
}

// A declaration, a comment and a root element of any name are all accepted, and elements are found
// by name whatever their order. 1.2.3 packs to 0x1203.
TEST_F(Parameters, FileWithADeclarationAndOtherElementOrderIsRead) {
  WriteFile(dir / "ParGen.xml",
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- hand edited -->\n<Settings>\n"
            "  <KNX_ID_DEV>1.2.3</KNX_ID_DEV>\n  <BACnet_Master_Type>1</BACnet_Master_Type>\n"
            "  <BACnet_Master_Type>0</BACnet_Master_Type>\n</Settings>\n");
  CompileOk();
  EXPECT_EQ(state->bankType, 1) << "the first element of a name counts";
  EXPECT_EQ(state->config.KnxIndividualAddress, 0x1203);
}

// The type is the number as written, so −1 is kept. Text that cannot be read and empty text give
// 0. The compile still succeeds, and the result carries the type.
TEST_F(Parameters, BankTypeIsTheNumberAsWritten) {
  const std::pair<const char*, BankType> cases[] = {{"1", 1}, {"2", 2}, {"3", 3}, {"-1", -1}, {"abc", 0}, {"", 0}};
  for (const auto& [text, type] : cases) {
    WriteParGen(dir.Path(), {{"BACnet_Master_Type", text}});
    const CompileResult result = Compile();
    EXPECT_TRUE(result.has_value());
    EXPECT_EQ(result->bankType, type) << text;
    EXPECT_EQ(state->bankType, type) << text;
  }
}

// ---------------------------------------------------------------- BACnet points

using BacnetPoints = CompilerFixture;

// The device address comes first with its last part leading. Then come service 0x0C, the byte
// count 4, the IP type flag 0x02, property 85 (0x55) and the default poll time 1000 (0xE8, 0x03).
// The entry ends with the float 1.0.
TEST_F(BacnetPoints, ReadRowBecomesTheDocumentedEntry) {
  WriteBacnetAccess(dir.Path(), {BacnetReadRow()}, {});
  CompileOk();
  EXPECT_EQ(state->config.BacnetPointCount, 1U);
  EXPECT_EQ(BacnetEntryBytes(0),
            (Bytes{0x14, 0x01, 0xA8, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x0C, 0x00, 0x00, 0x04, 0x02, 0x00, 0x00, 0x00,
                   0x55, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xE8, 0x03, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00,
                   0x01, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80, 0x3F}));
}

// Service 0x0F, data type 4 for Real, priority 8, and flags 0x12, which are the IP type 0x02 plus
// write-on-change 0x10. MaxError 513 appears little-endian as 0x01, 0x02, and the poll time is 0
// because OnTimer is "N".
TEST_F(BacnetPoints, WriteRowCarriesDataTypePriorityAndOnChange) {
  WriteBacnetAccess(dir.Path(), {}, {BacnetWriteRow({{"MaxError", "513"}, {"StartBit", "2"}})});
  CompileOk();
  EXPECT_EQ(BacnetEntryBytes(0),
            (Bytes{0x15, 0x01, 0xA8, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x0F, 0x04, 0x08, 0x04, 0x12, 0x02, 0x00, 0x00,
                   0x55, 0x00, 0x02, 0x00, 0x01, 0x02, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00, 0x07, 0x00, 0x00, 0x00,
                   0x01, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80, 0x3F}));
}

// A read row falls back to 1000 for an empty, missing or unreadable PollTime, but keeps an
// explicit 0. A write row gets 0 while its timer is off. With the timer on, including the
// lower-case "y ", an empty PollTime gives 1000 but a missing one gives 0.
TEST_F(BacnetPoints, PollTimeOfReadAndWriteRows) {
  const struct {
    bool write;
    Attributes changes;
    const char* removed;
    std::uint32_t pollTime;
  } cases[] = {
      {false, {{"PollTime", ""}}, nullptr, 1000},
      {false, {}, "PollTime", 1000},
      {false, {{"PollTime", "abc"}}, nullptr, 1000},
      {false, {{"PollTime", "0"}}, nullptr, 0},
      {true, {{"OnTimer", "N"}, {"PollTime", "500"}}, nullptr, 0},
      {true, {{"OnTimer", "y "}, {"PollTime", ""}}, nullptr, 1000},
      {true, {{"OnTimer", "Y"}, {"PollTime", "250"}}, nullptr, 250},
      {true, {{"OnTimer", "Y"}}, "PollTime", 0},
  };
  for (const auto& c : cases) {
    Attributes row = c.write ? BacnetWriteRow(c.changes) : BacnetReadRow(c.changes);
    if (c.removed) row = Without(row, c.removed);
    const std::vector<Attributes> none;
    const std::vector<Attributes> one{row};
    WriteBacnetAccess(dir.Path(), c.write ? none : one, c.write ? one : none);
    CompileOk();
    // &c - cases is the index of the failing case.
    EXPECT_EQ(state->bacnet[0].BacnetPollTime, c.pollTime) << (c.write ? "write " : "read ") << &c - cases;
  }
}

// Property 70000 is cut to 16 bits (70000 − 65536 = 4464) and NumByte 260 to one byte (260 − 256 =
// 4). The object type 200 fits as it is.
TEST_F(BacnetPoints, NumbersAreCutToTheirFieldWidth) {
  WriteBacnetAccess(dir.Path(), {BacnetReadRow({{"Property", "70000"}, {"Object_Type", "200"}, {"NumByte", "260"}})},
                    {});
  CompileOk();
  EXPECT_EQ(state->bacnet[0].BacnetPropertyId, 4464);
  EXPECT_EQ(state->bacnet[0].BacnetObjectType, 200);
  EXPECT_EQ(state->bacnet[0].BacnetByteCount, 4);
}

// "N" and " n " switch a row off, while an empty or missing Enable keeps it. So instances 1 to 3
// come from read rows, with service 12, and 4 to 5 from write rows, with service 15. The empty
// address of the last row leaves zeros.
TEST_F(BacnetPoints, RowsNotSwitchedOffAreCompiledInOrderReadRowsFirst) {
  WriteBacnetAccess(
      dir.Path(),
      {BacnetReadRow({{"Enable", "N"}}), BacnetReadRow({{"Enable", " n "}}), BacnetReadRow({{"Instance", "1"}}),
       BacnetReadRow({{"Enable", ""}, {"Instance", "2"}}), Without(BacnetReadRow({{"Instance", "3"}}), "Enable")},
      {BacnetWriteRow({{"Instance", "4"}}), BacnetWriteRow({{"Enable", "N"}}),
       BacnetWriteRow({{"Instance", "5"}, {"IP_Address_Slave_ID", ""}})});
  CompileOk();
  ASSERT_EQ(state->config.BacnetPointCount, 5U);
  for (std::uint32_t i = 0; i < 5; ++i) {
    EXPECT_EQ(state->bacnet[i].BacnetInstance, i + 1);
    EXPECT_EQ(state->bacnet[i].BacnetService, i < 3 ? 12 : 15) << i;
  }
  EXPECT_EQ(state->bacnet[4].BacnetDeviceAddress, (std::array<std::uint8_t, 8>{}));
  // The count of 5 lands at bank 1 offset 260. Bank 2 is the 10240-byte KNX part plus 48 bytes for
  // each entry.
  EXPECT_EQ(Bank1Bytes(260, 4), (Bytes{5, 0, 0, 0}));
  EXPECT_EQ(Bank2().size(), 10240U + 5 * 48);
}

// Type 0 stores the dotted IP address with its last part leading and flag 0x02. Type 1 stores the
// address as one byte, so 300 becomes 0x2C, with flag 0x04. Type 2 stores no address byte and sets
// flag 0x08. Type 5 gets neither an address nor a type flag. Write entries add 0x10 each time.
TEST_F(BacnetPoints, AddressAndTypeFlagFollowTheBankType) {
  const struct {
    const char* type;
    const char* address;
    std::uint8_t firstByte;
    std::uint8_t flags;
  } cases[] = {{"0", "192.168.1.20", 0x14, 0x02},
               {"1", "12", 0x0C, 0x04},
               {"1", "300", 0x2C, 0x04},
               {"2", "12", 0x00, 0x08},
               {"5", "12", 0x00, 0x00}};
  for (const auto& c : cases) {
    WriteParGen(dir.Path(), {{"BACnet_Master_Type", c.type}});
    WriteBacnetAccess(dir.Path(), {BacnetReadRow({{"IP_Address_Slave_ID", c.address}})},
                      {BacnetWriteRow({{"IP_Address_Slave_ID", c.address}})});
    CompileOk();
    EXPECT_EQ(state->bacnet[0].BacnetDeviceAddress[0], c.firstByte) << c.type << ' ' << c.address;
    EXPECT_EQ(state->bacnet[0].BacnetFlags, c.flags) << c.type;
    EXPECT_EQ(state->bacnet[1].BacnetFlags, c.flags | 0x10) << c.type;
  }
}

TEST_F(BacnetPoints, DestinationFieldsAreCompiledWhetherRoutedOrNot) {
  WriteBacnetAccess(
      dir.Path(),
      {BacnetReadRow({{"Enable_Destination", " y"},
                      {"Destination_Network", "5"},
                      {"Destination_Length", "6"},
                      {"Destination_Address", "10.0.0.5:47808"}}),
       BacnetReadRow({{"Destination_Network", "7"}, {"Destination_Length", "2"}, {"Destination_Address", "1000"}})},
      {});
  CompileOk();
  EXPECT_EQ(Slice(BacnetEntryBytes(0), 14, 1), (Bytes{0x02}));
  EXPECT_EQ(Slice(BacnetEntryBytes(0), 32, 12),
            (Bytes{0x05, 0x00, 0x06, 0x0A, 0x00, 0x00, 0x05, 0xBA, 0xC0, 0x00, 0x00, 0x00}));
  EXPECT_EQ(Slice(BacnetEntryBytes(1), 14, 1), (Bytes{0x00}));
  EXPECT_EQ(Slice(BacnetEntryBytes(1), 32, 6), (Bytes{0x07, 0x00, 0x02, 0x03, 0xE8, 0x00}));
}

// Only 8 of the 12 values are stored, so the float 1.0 at the end stays intact. The row is still
// compiled, and only it is counted in destinationRows.
TEST_F(BacnetPoints, MoreThanEightDestinationValuesNeverReachBeyondTheAddressBytes) {
  WriteBacnetAccess(
      dir.Path(),
      {BacnetReadRow({{"Destination_Length", "M8"}, {"Destination_Address", "1,2,3,4,5,6,7,8,9,10,11,12"}}),
       BacnetReadRow({{"Destination_Length", "M3"}, {"Destination_Address", "1,2,3"}})},
      {});
  CompileOk();
  EXPECT_EQ(Slice(BacnetEntryBytes(0), 34, 14), (Bytes{0x08, 1, 2, 3, 4, 5, 6, 7, 8, 0x00, 0x00, 0x00, 0x80, 0x3F}));
  EXPECT_EQ(state->leftOut.destinationRows, 1U);
  EXPECT_EQ(state->leftOut.bacnetRows, 0U);
}

// One read row is switched off, which leaves 599 read entries at 0 to 598. Write rows start at
// 599, and only 1024 − 599 = 425 of them fit, so 175 are left out. The last entry therefore holds
// write instance 424.
TEST_F(BacnetPoints, RowsBeyondTheTablesCapacityAreLeftOutAndCounted) {
  std::vector<Attributes> read(600, BacnetReadRow());
  std::vector<Attributes> write;
  for (int i = 0; i < 600; ++i) write.push_back(BacnetWriteRow({{"Instance", std::to_string(i)}}));
  read[10] = BacnetReadRow({{"Enable", "N"}});  // switched off: neither compiled nor counted
  WriteBacnetAccess(dir.Path(), read, write);
  CompileOk();
  EXPECT_EQ(state->config.BacnetPointCount, 1024U);
  EXPECT_EQ(state->leftOut.bacnetRows, 599U + 600 - 1024);
  EXPECT_EQ(state->bacnet[598].BacnetService, 12);
  EXPECT_EQ(state->bacnet[599].BacnetInstance, 0U);
  EXPECT_EQ(state->bacnet[1023].BacnetInstance, 1023U - 599);
  EXPECT_EQ(Bank2().size(), 10240U + 1024 * 48);
}

// Empty sections compile to no entries, yet the BACnet table address is still stored.
TEST_F(BacnetPoints, EmptySectionsAreFine) {
  WriteBacnetAccess(dir.Path(), {}, {});
  CompileOk();
  EXPECT_EQ(state->config.BacnetPointCount, 0U);
  EXPECT_EQ(state->config.BacnetTableAddress, 0x5C000U);
}

// ---------------------------------------------------------------- KNX points

using KnxPoints = CompilerFixture;

// Bytes 8 to 10 hold priority 3, length 2 and flags 0x21, which are group 0x20 plus on-change
// 0x01. Source 0x110A sits at 14, destination 0x0801 at 16 and position 5 at 18, each
// little-endian. The count lands at bank 1 offset 456.
TEST_F(KnxPoints, RowBecomesTheDocumentedEntry) {
  WriteKnxAccess(dir.Path(), {KnxRow()});
  CompileOk();
  EXPECT_EQ(state->config.KnxPointCount, 1U);
  EXPECT_EQ(KnxEntryBytes(0), (Bytes{0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x03, 0x02,
                                     0x21, 0x00, 0x80, 0x00, 0x0A, 0x11, 0x01, 0x08, 0x05, 0x00}));
  EXPECT_EQ(Bank1Bytes(456, 4), (Bytes{1, 0, 0, 0}));
}

// "y " and " Y" compile, and so does a row with no Enable. An empty Enable, "N" and "Yes" switch
// the row off, unlike the BACnet rows, where empty counts as on. Entry 3 stays zero.
TEST_F(KnxPoints, EnableSwitch) {
  WriteKnxAccess(dir.Path(), {KnxRow({{"Enable", "y "}, {"Length", "1"}}), KnxRow({{"Enable", ""}}),
                              Without(KnxRow({{"Length", "3"}}), "Enable"), KnxRow({{"Enable", "N"}}),
                              KnxRow({{"Enable", "Yes"}}), KnxRow({{"Enable", " Y"}, {"Length", "4"}})});
  CompileOk();
  ASSERT_EQ(state->config.KnxPointCount, 3U);
  EXPECT_EQ(state->knx[0].KnxLength, 1);
  EXPECT_EQ(state->knx[1].KnxLength, 3);
  EXPECT_EQ(state->knx[2].KnxLength, 4);
  EXPECT_EQ(KnxEntryBytes(3), Bytes(20, 0));
}

TEST_F(KnxPoints, EveryRequiredAttributeIsNeededInACompiledRow) {
  for (const char* name : {"Source_Address", "Destination_Address", "APCI", "Priority", "Extended", "ReTest",
                           "On_Change", "Position", "Bit_Mode", "Length"}) {
    // Row 2 lacks the attribute, so the compile stops with the file, the section, the 1-based row
    // and the attribute named in the error, and leaves both images empty.
    WriteKnxAccess(dir.Path(), {KnxRow(), Without(KnxRow(), name)});
    const CompileResult result = Compile();
    ASSERT_FALSE(result.has_value()) << name;
    EXPECT_EQ(result.error().file, dir / "KNX_SetAccess.xml");
    EXPECT_EQ(result.error().section, "KNX_in_Write");
    EXPECT_EQ(result.error().row, 2U);
    EXPECT_EQ(result.error().kind, LoadFault::MissingAttribute);
    EXPECT_EQ(result.error().attribute, name);
    EXPECT_NE(result.error().Message().find(name), std::string::npos) << CompileErrorMessage(result.error());
    EXPECT_TRUE(Bank1Image(*state).empty());
    EXPECT_TRUE(Bank2Image(*state).empty());

    // A switched-off row is not checked for required attributes.
    WriteKnxAccess(dir.Path(), {KnxRow(), Without(KnxRow({{"Enable", "N"}}), name)});
    EXPECT_TRUE(Compile().has_value()) << name << " in a row that is switched off";
  }
  // These attributes may be missing from a compiled row.
  for (const char* name : {"Enable", "On_Command", "On_Timer", "Poll_Time", "Format", "Mnemonic"}) {
    WriteKnxAccess(dir.Path(), {Without(KnxRow(), name)});
    EXPECT_TRUE(Compile().has_value()) << name;
    EXPECT_EQ(state->config.KnxPointCount, 1U) << name;
  }
}

TEST_F(KnxPoints, DestinationFormsAndTheGroupFlag) {
  const struct {
    const char* destination;
    std::uint16_t value;
    bool group;
  } cases[] = {{"1/2/3", 0x0A03, true}, {"1/300", 0x092C, true}, {"1.1.5", 0x1105, false}, {"4660", 4660, true}};
  for (const auto& c : cases) {
    WriteKnxAccess(dir.Path(), {KnxRow({{"Destination_Address", c.destination}})});
    CompileOk();
    EXPECT_EQ(state->knx[0].KnxDestinationAddress, c.value) << c.destination;
    EXPECT_EQ((state->knx[0].KnxFlags & 0x0020) != 0, c.group) << c.destination;
  }
}

TEST_F(KnxPoints, PositionFlagsAndTimer) {
  const struct {
    Attributes changes;
    const char* removed;
    std::uint16_t position;
    std::uint16_t flags;
    std::uint32_t pollTime;
  } cases[] = {
      {{{"Bit_Mode", "3"}, {"Position", "10"}}, nullptr, 83, 0x0061, 0},
      {{{"Bit_Mode", "no"}, {"Position", "10"}}, nullptr, 10, 0x0021, 0},
      {{{"Bit_Mode", "No "}, {"Position", "10"}}, nullptr, 80, 0x0061, 0},  // not "NO": bit mode, bit 0
      {{{"Position", "9000"}, {"Bit_Mode", "7"}}, nullptr, static_cast<std::uint16_t>(9000 * 8 + 7), 0x0061, 0},
      {{{"On_Timer", "Y"}, {"Poll_Time", ""}}, nullptr, 5, 0x0021, 1000},
      {{{"On_Timer", "y"}, {"Poll_Time", "250"}}, nullptr, 5, 0x0021, 250},
      {{{"On_Timer", " Y"}, {"Poll_Time", "250"}}, nullptr, 5, 0x0021, 0},
      {{{"On_Timer", "Y"}}, "Poll_Time", 5, 0x0021, 0},
      {{{"Extended", "y"}, {"ReTest", "Y"}, {"On_Command", "Y"}, {"Format", "Swap32"}}, nullptr, 5, 0x203B, 0},
      {{{"On_Change", "Y "}, {"Format", "float16 to int * 10"}, {"Destination_Address", "1.1.1"}},
       nullptr,
       5,
       0x8000,
       0},
  };
  for (const auto& c : cases) {
    Attributes row = KnxRow(c.changes);
    if (c.removed) row = Without(row, c.removed);
    WriteKnxAccess(dir.Path(), {row});
    CompileOk();
    EXPECT_EQ(state->knx[0].KnxPosition, c.position) << &c - cases;
    EXPECT_EQ(state->knx[0].KnxFlags, c.flags) << &c - cases;
    EXPECT_EQ(state->knx[0].KnxPollTime, c.pollTime) << &c - cases;
  }
}

// APCI "64" is kept as a number and "read" gives 0. Priority ignores case. An empty Length gives
// 1, and 255 is kept.
TEST_F(KnxPoints, ServicePriorityAndLengthCodes) {
  WriteKnxAccess(dir.Path(), {KnxRow({{"APCI", "64"}, {"Priority", "HIGH"}, {"Length", ""}}),
                              KnxRow({{"APCI", "read"}, {"Priority", "system"}, {"Length", "255"}})});
  CompileOk();
  EXPECT_EQ(state->knx[0].KnxApci, 64);
  EXPECT_EQ(state->knx[0].KnxPriority, 2);
  EXPECT_EQ(state->knx[0].KnxLength, 1);
  EXPECT_EQ(state->knx[1].KnxApci, 0);
  EXPECT_EQ(state->knx[1].KnxPriority, 0);
  EXPECT_EQ(state->knx[1].KnxLength, 255);
}

// The text node and the row in KNX_in_Read are ignored.
TEST_F(KnxPoints, OnlyTheWriteSectionIsCompiled) {
  WriteFile(
      dir / "KNX_SetAccess.xml",
      "<BACnet_to_KNX><KNX_in_Read><row Enable=\"Y\"/></KNX_in_Read><KNX_in_Write>text<other "
      "Source_Address=\"1.1.1\" Destination_Address=\"1/1/1\" APCI=\"Write\" Priority=\"Low\" Extended=\"N\" "
      "ReTest=\"N\" On_Change=\"N\" Position=\"1\" Bit_Mode=\"NO\" Length=\"1\"/></KNX_in_Write></BACnet_to_KNX>");
  CompileOk();
  EXPECT_EQ(state->config.KnxPointCount, 1U) << "every child element of the section is a row, whatever its name";
  EXPECT_EQ(state->knx[0].KnxSourceAddress, 0x1101);
}

// Reversing the attributes and adding an unknown one leaves the entry bytes unchanged.
TEST_F(KnxPoints, AttributesAreFoundInAnyOrderAndTheFirstOfANameCounts) {
  WriteKnxAccess(dir.Path(), {KnxRow()});
  CompileOk();
  const Bytes expected = KnxEntryBytes(0);
  Attributes reversed = KnxRow();
  std::reverse(reversed.begin(), reversed.end());
  reversed.insert(reversed.begin() + 3, {"Unknown", "1"});
  WriteKnxAccess(dir.Path(), {reversed});
  CompileOk();
  EXPECT_EQ(KnxEntryBytes(0), expected);

  // Of two Length attributes, the first (7) is used.
  WriteFile(dir / "KNX_SetAccess.xml",
            "<r><KNX_in_Write><row Length=\"7\" Length=\"9\" Source_Address=\"1.1.1\" Destination_Address=\"1/1/1\" "
            "APCI=\"Write\" Priority=\"Low\" Extended=\"N\" ReTest=\"N\" On_Change=\"N\" Position=\"1\" "
            "Bit_Mode=\"NO\"/></KNX_in_Write></r>");
  CompileOk();
  EXPECT_EQ(state->knx[0].KnxLength, 7);
}

TEST_F(KnxPoints, RowsBeyondTheTablesCapacityAreLeftOutAndCounted) {
  std::vector<Attributes> rows;
  for (int i = 0; i < 600; ++i) rows.push_back(KnxRow({{"Length", std::to_string(i % 200)}}));
  // With row 3 switched off, 599 rows are compiled, which leaves 599 − 512 = 87 out. Entry 511 is
  // then row 512, with length 512 % 200 = 112.
  rows[3] = KnxRow({{"Enable", "N"}});
  // Row 590 lies past the 512 entries, so its missing APCI is never checked.
  rows[590] = Without(KnxRow(), "APCI");  // not compiled, so not missed
  WriteKnxAccess(dir.Path(), rows);
  CompileOk();
  EXPECT_EQ(state->config.KnxPointCount, 512U);
  EXPECT_EQ(state->leftOut.knxRows, 599U - 512);
  EXPECT_EQ(state->knx[511].KnxLength, 512 % 200);
  // With no BACnet entries, bank 2 is only the KNX part.
  EXPECT_EQ(Bank2().size(), 10240U);
}

// ---------------------------------------------------------------- files that abandon the compile

using UnreadableFiles = CompilerFixture;

TEST_F(UnreadableFiles, AbandonTheCompileNamingFileAndFault) {
  const struct {
    const char* file;
    const char* content;
    const char* where;
    LoadFault kind;
    const char* section;
  } cases[] = {
      {"ParGen.xml", "<Par_Gen>\n<BACnet_Master_Type>0</BACnet_Master_Typ>\n</Par_Gen>", "ParGen.xml: line 2",
       LoadFault::NotWellFormed, ""},
      {"ParGen.xml", "", "ParGen.xml", LoadFault::NotWellFormed, ""},
      {"BACnet_Master_Access.xml", "<BACnet_Master_Access><BACnet_Read/></BACnet_Master_Access>",
       "BACnet_Master_Access.xml", LoadFault::MissingSection, "BACnet_Write"},
      {"BACnet_Master_Access.xml", "<BACnet_Master_Access><BACnet_write/><BACnet_Write/></BACnet_Master_Access>",
       "BACnet_Master_Access.xml", LoadFault::MissingSection, "BACnet_Read"},
      {"BACnet_Master_Access.xml", "<BACnet_Master_Access><BACnet_Read><row Enable=\"Y\" Enable=\"N\"/>",
       "BACnet_Master_Access.xml", LoadFault::NotWellFormed, ""},
      {"KNX_SetAccess.xml", "<BACnet_to_KNX><KNX_in_Read/></BACnet_to_KNX>", "KNX_SetAccess.xml",
       LoadFault::MissingSection, "KNX_in_Write"},
  };
  for (const auto& c : cases) {
    // All three files are removed first, so only the faulty one is present and the error must name
    // it.
    for (const char* name : {"ParGen.xml", "BACnet_Master_Access.xml", "KNX_SetAccess.xml"}) {
      std::filesystem::remove(dir / name);
    }
    WriteFile(dir / c.file, c.content);
    const CompileResult result = Compile();
    ASSERT_FALSE(result.has_value()) << c.file << ": " << c.content;
    EXPECT_EQ(result.error().file, dir / c.file);
    EXPECT_EQ(result.error().kind, c.kind) << c.content;
    EXPECT_EQ(result.error().section, c.section) << c.content;
    const std::string message = CompileErrorMessage(result.error());
    EXPECT_NE(message.find((dir / c.where).string()), std::string::npos) << message;
    EXPECT_NE(message.find("No bank file was written"), std::string::npos) << message;
  }
}

// A folder where the file should be is reported as LoadFault::Unreadable.
TEST_F(UnreadableFiles, AFolderInPlaceOfAFileCannotBeRead) {
  std::filesystem::create_directories(dir / "KNX_SetAccess.xml");
  const CompileResult result = Compile();
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error().kind, LoadFault::Unreadable);
  EXPECT_EQ(result.error().file, dir / "KNX_SetAccess.xml");
}

}  // namespace
}  // namespace kp::test
