// The compiler's conversions of configuration texts into image values.
#include <gtest/gtest.h>

#include <vector>

#include "compiler/ValueCodes.h"

namespace kp {
namespace {

using Bytes8 = std::array<std::uint8_t, 8>;

TEST(ValueCodes, DeviceKnxAddress) {
  const struct {
    const char* text;
    std::uint16_t value;
  } cases[] = {
      {"1.1.200", 0x11C8},   {"", 4372},
      {"15.15.255", 0xFFFF}, {"1.20.3", 0x2403},  // parts are not masked
      {"4660", 4660},        {" 1 . 1 . 20 ", 0x1114},
      {"1.5", 0x1105},  // no second dot: line falls back to 1
      {"x.y.z", 0x1114},     {"abc", 4372},
      {"65537", 1},          {"1.1.", 0x1114},
  };
  // The text is quoted in the failure output so that surrounding blanks and empty texts can be
  // seen.
  for (const auto& c : cases) EXPECT_EQ(ParseDeviceKnxAddress(c.text), c.value) << '"' << c.text << '"';
}

// Group addresses pack main << 11 | middle << 8 | sub, each part masked to 5, 3 and 8 bits. With
// two parts, the second fills the low 11 bits, so "1/300" gives 0x800 + 0x12C = 0x092C. Individual
// addresses mask the area to 4 bits, so 17 becomes 1. Unlike ParseDeviceKnxAddress, a missing line
// is 0 ("1.5" gives 0x1005, not 0x1105) and bad text gives 0.
TEST(ValueCodes, KnxAddressesOfPoints) {
  const struct {
    const char* text;
    bool group;
    std::uint16_t value;
  } cases[] = {
      {"1/2/3", true, 0x0A03},
      {"1/300", true, 0x092C},
      {"31/7/255", true, 0xFFFF},
      {" 1 / 0 / 1 ", true, 0x0801},
      {"4660", true, 4660},
      {"40/9/300", true, 0x412C},  // parts masked to 5, 3 and 8 bits
      {"2/4000", true, 0x1000 | (4000 & 2047)},
      {"", true, 0},
      {"1.1.5", false, 0x1105},
      {"1.1.10", false, 0x110A},
      {"17.1.1", false, 0x1101},
      {"1.5", false, 0x1005},
      {"a.b.c", false, 0},
      {"123", false, 123},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseKnxAddress(c.text, c.group), c.value) << '"' << c.text << '"';
  // A plain number and an empty text both count as group addresses; a dotted text does not.
  EXPECT_TRUE(IsKnxGroupAddress("1/2/3"));
  EXPECT_TRUE(IsKnxGroupAddress("4660"));
  EXPECT_TRUE(IsKnxGroupAddress(""));
  EXPECT_FALSE(IsKnxGroupAddress("1.1.1"));
}

TEST(ValueCodes, BacnetDeviceAddressByBankType) {
  const struct {
    const char* text;
    BankType type;
    Bytes8 bytes;
  } cases[] = {
      {"192.168.1.20", 0, {0x14, 0x01, 0xA8, 0xC0}},
      {" 10.0.0.1 ", 0, {0x01, 0x00, 0x00, 0x0A}},
      {"1.2.3.300", 0, {0x2C, 0x04, 0x02, 0x01}},  // a part above 255 carries into the next byte
      {"192.168.1", 0, {}},
      {"", 0, {}},
      {"1.2.3.4.5", 0, {0x00, 0x03, 0x02, 0x01}},  // "4.5" is no number
      {"12", 1, {0x0C}},
      {" 5 ", 1, {0x05}},  // the table editor accepts a station with blanks around it: so must the image
      {"300", 1, {0x2C}},
      {"abc", 1, {0x01}},
      {"-1", 1, {0xFF}},
      {"192.168.1.20", 2, {}},
      {"192.168.1.20", -1, {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ParseBacnetDeviceAddress(c.text, c.type), c.bytes) << '"' << c.text << "\" type " << c.type;
  }
}

// An empty network or length becomes 1, and the network keeps only 16 bits. Length 6 with
// "ip:port" stores four address bytes and then the port high byte first (47808 = 0xBAC0). Length 2
// stores the number high byte first, and an empty address counts as 1. The "M" form is trimmed and
// case-insensitive; it writes one low byte per comma-separated value, at most eight. It sets
// valuesLeftOut when values are dropped or the declared length is above 8.
TEST(ValueCodes, BacnetDestinations) {
  const struct {
    const char* network;
    const char* length;
    const char* address;
    std::uint16_t expectNetwork;
    std::uint8_t expectLength;
    Bytes8 expectAddress;
    bool leftOut;
  } cases[] = {
      {"", "", "", 1, 1, {}, false},
      {"5", "1", "300", 5, 1, {0x2C}, false},
      {"70000", "6", "10.0.0.5:47808", 70000 & 0xFFFF, 6, {0x0A, 0x00, 0x00, 0x05, 0xBA, 0xC0}, false},
      {"", "6", "10.0.0.5", 1, 6, {}, false},  // no port: the address stays zero
      {"", "2", "1000", 1, 2, {0x03, 0xE8}, false},
      {"", "2", "", 1, 2, {0x00, 0x01}, false},
      {"", " m3 ", "1, 300, 7", 1, 3, {0x01, 0x00, 0x07}, false},
      {"", "M2", "1,2,", 1, 2, {0x01, 0x02}, false},  // a trailing comma adds no value
      {"", "M", "9", 1, 1, {0x09}, false},
      {"", "M8", "1,2,3,4,5,6,7,8,9,10", 1, 8, {1, 2, 3, 4, 5, 6, 7, 8}, true},
      {"", "M12", "1,2,3,4,5,6,7,8,9", 1, 12, {1, 2, 3, 4, 5, 6, 7, 8}, true},
      {"", "9", "10.0.0.5:1", 1, 9, {0x0A, 0x00, 0x00, 0x05, 0x00, 0x01}, false},
  };
  for (const auto& c : cases) {
    // Each case is labelled by its length and address, because the network rarely differs between
    // cases.
    const BacnetDestination d = EncodeBacnetDestination(c.network, c.length, c.address);
    EXPECT_EQ(d.network, c.expectNetwork) << c.length << ' ' << c.address;
    EXPECT_EQ(d.length, c.expectLength) << c.length << ' ' << c.address;
    EXPECT_EQ(d.address, c.expectAddress) << c.length << ' ' << c.address;
    EXPECT_EQ(d.valuesLeftOut, c.leftOut) << c.length << ' ' << c.address;
  }
}

// Object type names are trimmed and case-insensitive and also accept a decimal or a '$' hex
// number. Property names count only with their number in parentheses, or as a plain number. Data
// type names reject digits. APCI names are case-insensitive but not trimmed. An unknown name gives
// 0, except for the KNX priority, where empty text gives 2, the code of "Urgent".
TEST(ValueCodes, NameTables) {
  const struct {
    // One function-pointer column lets all five lookups share a single table of cases.
    std::int32_t (*lookup)(std::string_view);
    const char* text;
    std::int32_t code;
  } cases[] = {
      {BacnetObjectTypeCode, "Analog Input", 0},
      {BacnetObjectTypeCode, "  multi-state value ", 19},
      {BacnetObjectTypeCode, "Positive Integer Value", 48},
      {BacnetObjectTypeCode, "Life Safety Zone", 22},
      {BacnetObjectTypeCode, "200", 200},
      {BacnetObjectTypeCode, " $80 ", 128},
      {BacnetObjectTypeCode, "Analog Inputs", 0},
      {BacnetPropertyCode, "present value (85)", 85},
      {BacnetPropertyCode, "PreScale (185)", 185},
      {BacnetPropertyCode, "Number of States (74)", 74},
      {BacnetPropertyCode, "70000", 70000},
      {BacnetPropertyCode, "Present Value", 0},
      {BacnetDataTypeCode, " real", 4},
      {BacnetDataTypeCode, "Object ID", 12},
      {BacnetDataTypeCode, "Character String", 7},
      {BacnetDataTypeCode, "4", 0},
      {KnxApciCode, "Write", 128},
      {KnxApciCode, "WRITE", 128},
      {KnxApciCode, "Read", 0},
      {KnxApciCode, "64", 64},
      {KnxApciCode, "", 0},
      {KnxApciCode, " Write", 0},  // not trimmed
      {KnxPriorityCode, "System", 0},
      {KnxPriorityCode, "normal", 1},
      {KnxPriorityCode, "Urgent", 2},
      {KnxPriorityCode, "LOW", 3},
      {KnxPriorityCode, "", 2},
      {KnxFormatCode, "None", 0},
      {KnxFormatCode, "Float to Int", 0x5000},
      {KnxFormatCode, "float16 to int * 100", 0x9000},
      {KnxFormatCode, "Swap All", 0x3000},
      {KnxFormatCode, "Swap 16", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(c.lookup(c.text), c.code) << '"' << c.text << '"';
}

// An index past the table, or below zero, falls back to 9600.
TEST(ValueCodes, SerialBaudRates) {
  const std::pair<std::int32_t, std::uint32_t> cases[] = {{0, 1200},   {1, 2400}, {3, 9600}, {4, 19200},
                                                          {7, 115200}, {8, 9600}, {9, 9600}, {-1, 9600}};
  for (const auto& [index, rate] : cases) EXPECT_EQ(SerialBaudRateOfIndex(index), rate) << index;
}

// The UTF-8 text becomes UTF-16 code units and each unit keeps its low byte. Only the first 15
// units are kept, so the 16th byte always stays zero.
TEST(ValueCodes, DeviceNameTakesTheLow8BitsOfUpTo15Utf16CodeUnits) {
  using Name = std::array<std::uint8_t, 16>;
  // The two-byte sequence is one code unit, U+00E9, so it becomes the single byte 0xE9.
  EXPECT_EQ(DeviceNameBytes("Zo\xC3\xA9"), (Name{0x5A, 0x6F, 0xE9}));
  EXPECT_EQ(DeviceNameBytes("abcdefghijklmnopqrst"),
            (Name{'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'j', 'k', 'l', 'm', 'n', 'o', 0}));
  EXPECT_EQ(DeviceNameBytes("\xE2\x82\xAC"), (Name{0xAC}));                  // U+20AC
  // The four-byte sequence needs two UTF-16 units, so it fills two bytes, 0x3D and 0x00, before
  // the '!'.
  EXPECT_EQ(DeviceNameBytes("\xF0\x9F\x98\x80!"), (Name{0x3D, 0x00, '!'}));  // a surrogate pair is two units
  EXPECT_EQ(DeviceNameBytes("A\xE9Z"), (Name{'A', 0xE9, 'Z'}));              // not UTF-8: the byte as it is
  // Empty text leaves all 16 bytes zero.
  EXPECT_EQ(DeviceNameBytes(""), Name{});
}

}  // namespace
}  // namespace kp
