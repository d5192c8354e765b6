#pragma once

// Reading bank files back for inspection: recognising a Bank 1 or Bank 2 image by its size, decoding it and
// spelling its values out in an engineer's terms.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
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

// Why two bank images cannot be flashed together; tests compare the fault, the user reads the reason.
enum class BankPairFault {
  Missing,        // a bank file does not exist
  Unreadable,     // a bank file cannot be read (or is far too large to be one)
  NotBank1,       // the Bank 1 file does not have the size of a Bank 1 image
  NotBank2,       // the Bank 2 file does not have the size of a Bank 2 image
  Bank1Checksum,  // Bank 1's stored checksum is not the sum of its bytes
  BacnetCount,    // Bank 1's BACnet point count is not the number of entries Bank 2 holds
  KnxCount,       // Bank 2 holds KNX entries beyond the count in Bank 1
};

struct BankPairMismatch {
  BankPairFault fault = BankPairFault::Missing;
  std::string reason;  // what does not agree, e.g. "Bank 1 counts 40 BACnet points, but Bank 2 holds 5"
};

// Do these two images belong together, as one compile wrote them? Bank 1 must be a Bank 1 image whose
// checksum matches its bytes, Bank 2 a Bank 2 image holding exactly the BACnet entries Bank 1 counts and no
// KNX entry beyond the KNX points Bank 1 counts. Nothing when they agree.
std::optional<BankPairMismatch> CheckBankPair(std::span<const std::uint8_t> bank1, std::span<const std::uint8_t> bank2);

// The same for the files bank1.bin and bank2.bin in `binDir`: the check made before an update (the update
// window, `kp40318 job`, the updater), so that a Bank 1 never goes to the converter beside a Bank 2 of
// another compile.
std::optional<BankPairMismatch> CheckBankFiles(const std::filesystem::path& binDir);

// The message for the user about a refused pair: "The bank files in BIN do not belong together: REASON.
// Compile the configuration again before updating."
std::string BankPairMessage(const std::filesystem::path& binDir, const BankPairMismatch& mismatch);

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
