#pragma once

#include "knx/KnxAddress.h"  // IWYU pragma: export

// How the compiler turns the texts of a configuration into the numbers of the images: address forms, the
// destination encodings and the name tables of BACnet and KNX. All functions are pure functions of their
// text arguments; numbers are read with the program's one number rule (NumberOr).

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "compiler/DeviceConfig.h"

namespace kp {

// One entry of a name table: the name as the editors show it and the number it stands for.
struct NamedCode {
  const char* name;
  std::int32_t code;
};

// The BACnet object types, properties and data types that the point table names, and the KNX services,
// priorities and formats, in the order of the editors' lists.
extern const std::array<NamedCode, 15> kBacnetObjectTypeNames;
extern const std::array<NamedCode, 10> kBacnetPropertyNames;
extern const std::array<NamedCode, 13> kBacnetDataTypeNames;
extern const std::array<NamedCode, 2> kKnxApciNames;
extern const std::array<NamedCode, 4> kKnxPriorityNames;
extern const std::array<NamedCode, 10> kKnxFormatNames;

// The name of `code` in a table, or nullptr.
const char* NameOfCode(std::span<const NamedCode> table, std::int32_t code);

// Object type name to BACnet object type; any other text is read as a number (fall-back 0).
std::int32_t BacnetObjectTypeCode(std::string_view text);
// Property name ("Present Value (85)") to property identifier; any other text is read as a number
// (fall-back 0).
std::int32_t BacnetPropertyCode(std::string_view text);
// Data type name to BACnet application tag; any other text gives 0.
std::int32_t BacnetDataTypeCode(std::string_view text);

// The KNX code tables (KnxApciCode, KnxPriorityCode, KnxFormatCode, IsKnxGroupAddress) are the KNX
// table's own, in knx/KnxAddress.h.

// The converter's own KNX address (KNX_ID_DEV): a number (fall-back 4372, that is 1.1.20) or a.b.c with
// the fall-backs 1, 1 and 20 for its parts; the parts are not masked (1.20.3 gives 0x2403).
std::uint16_t ParseDeviceKnxAddress(std::string_view text);
// A KNX address of a point: a group address main/middle/sub or main/sub, or an individual address
// area.line.device, or a plain number; parts are masked to their widths.
std::uint16_t ParseKnxAddress(std::string_view text, bool group);

// The device a BACnet point belongs to, by BACnet type: BACnet/IP a.b.c.d as a 32-bit value in bytes 0 to 3
// (least significant first), MS/TP the station address in byte 0, otherwise all zero.
std::array<std::uint8_t, 8> ParseBacnetDeviceAddress(std::string_view text, BankType bankType);

// The destination fields of a BACnet point.
struct BacnetDestination {
  std::uint16_t network = 1;
  std::uint8_t length = 1;
  std::array<std::uint8_t, 8> address{};
  bool valuesLeftOut = false;  // an "M" form listed more than eight values; the ninth and later were dropped
};
BacnetDestination EncodeBacnetDestination(std::string_view network, std::string_view length, std::string_view address);

// Baud rate of the MS/TP baud list index (0 1200 ... 7 115200); 9600 for any other index.
std::uint32_t SerialBaudRateOfIndex(std::int32_t index);

// The device name field: the first 15 UTF-16 code units of the (UTF-8) text, the low 8 bits of each; the
// rest zero. Bytes that are not valid UTF-8 count as one code unit each.
std::array<std::uint8_t, 16> DeviceNameBytes(std::string_view utf8);

}  // namespace kp
