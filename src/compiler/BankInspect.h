#pragma once

// Reading bank files back for inspection: recognising a Bank 1 or Bank 2 image by its size, decoding it and
// spelling its values out in an engineer's terms.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "compiler/DeviceConfig.h"

namespace kp {

struct Bank1Inspection {
  DeviceConfig config;
  std::uint32_t storedChecksum = 0;
  std::uint32_t computedChecksum = 0;
  // Offsets (in the record) of fixed, constant or reserved fields whose value is not the one the compiler
  // always writes.
  std::vector<std::size_t> unexpectedFixedOffsets;

  bool ChecksumMatches() const { return storedChecksum == computedChecksum; }
};

struct Bank2Inspection {
  KnxPointTable knx{};
  // KNX entries are filled from the first one without gaps; those from the last non-zero entry on are
  // unused.
  std::size_t knxInUse = 0;
  std::vector<BacnetPointEntry> bacnet;
};

struct BankInspection {
  std::size_t size = 0;
  std::variant<Bank1Inspection, Bank2Inspection> bank;
};

// Decodes an image recognised by its size (2048 bytes: Bank 1; 10240 + 48 x n bytes: Bank 2), or returns
// why the bytes are no image.
std::variant<BankInspection, std::string> InspectBank(std::span<const std::uint8_t> bytes);

// "192.168.0.10".
std::string FormatIpv4(const std::array<std::uint8_t, 4>& octets);
// A 16-bit KNX individual address as area.line.device ("1.1.20").
std::string FormatKnxIndividualAddress(std::uint16_t address);
// A 16-bit KNX group address in three levels, main/middle/sub ("1/2/3").
std::string FormatKnxGroupAddress(std::uint16_t address);
// Bytes in hexadecimal separated by blanks ("0A 00 00 05").
std::string FormatHexBytes(std::span<const std::uint8_t> bytes);
// The device of a BACnet entry by its type flag: "192.168.1.20" (BACnet/IP), "12" (MS/TP), or its bytes.
std::string FormatBacnetDevice(const BacnetPointEntry& entry);
// The destination address bytes in use, by the destination length (the BACnet/IP form as a.b.c.d:port).
std::string FormatBacnetDestinationAddress(const BacnetPointEntry& entry);

// The flags of an entry spelled out ("on change, retest"); unknown bits as hexadecimal.
std::vector<std::string> KnxFlagNames(std::uint16_t flags);
std::vector<std::string> BacnetFlagNames(std::uint8_t flags);

}  // namespace kp
