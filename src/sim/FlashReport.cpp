/*
 * Prints a readable account of a whole flash dump. It checks the size first, then reports the
 * firmware status record and whether its CRC matches the bytes it covers. After that comes Bank
 * 1's configuration, and finally Bank 2's KNX and BACnet entries, whose length is taken from the
 * BACnet point count that Bank 1 gives. Each stage ends the report with one line when its bytes
 * are erased or do not decode, so a later bank is shown only when the earlier ones read well.
 * Decoding is left to InspectBank; the helpers here only test for erased bytes and turn codes into
 * names.
 */
#include "sim/FlashReport.h"

#include <fmt/format.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <variant>

#include "compiler/BankInspect.h"
#include "compiler/ValueCodes.h"
#include "ethernet_update/Protocol.h"

namespace kp::sim {
namespace {

// Erased flash reads as all 0xFF bytes. An empty span also counts as erased, because all_of over
// nothing holds.
bool Erased(std::span<const std::uint8_t> bytes) {
  return std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b == 0xFF; });
}

// Falls back to the code in decimal when the table has no name for it, so an unknown code 7 prints
// as "7".
std::string Named(std::span<const NamedCode> table, std::int32_t code) {
  const char* name = NameOfCode(table, code);
  return name ? std::string(name) : fmt::format("{}", code);
}

void PrintFirmware(std::ostream& out, std::span<const std::uint8_t> flash) {
  // Only called after the caller's size check, so the record is read from a whole flash image.
  const auto stored = flash.subspan(kFirmwareCssAddress, updater::kCssRecordSize);
  const auto record = updater::DecodeCssRecord(stored);
  // An all-0xFF record counts as absent even if it happens to decode.
  if (Erased(stored) || !record) {
    out << "Firmware: no status record at 0x" << fmt::format("{:X}", kFirmwareCssAddress) << '\n';
    return;
  }
  // Widened to 64 bits so start + length cannot wrap. For example, start 0x7FF00 with length 0x200
  // ends at 0x80100, which is past 512 KiB, so the image does not fit.
  const bool fits = std::uint64_t{record->start} + record->length <= flash.size();
  // The && short-circuits, so the CRC is computed only when the range fits and the subspan never
  // runs past the end.
  const bool valid = fits && updater::Crc32(flash.subspan(record->start, record->length)) == record->crc;
  out << fmt::format("Firmware: {} bytes at 0x{:X}, CRC 0x{:08X}, command 0x{:02X}: {}\n", record->length,
                     record->start, record->crc, record->command,
                     valid ? "the flash matches" : "the flash does NOT match");
}

}  // namespace

void PrintFlashReport(std::ostream& out, std::span<const std::uint8_t> flash) {
  // The bank and record addresses are absolute offsets into the flash, so anything other than a
  // whole image is refused before any subspan is taken.
  if (flash.size() != updater::kFlashSize) {
    out << "Not a flash image: " << flash.size() << " bytes\n";
    return;
  }
  PrintFirmware(out, flash);

  const auto bank1Bytes = flash.subspan(kBank1Address, kBank1Size);
  // The report stops here because Bank 2's length is derived from Bank 1.
  if (Erased(bank1Bytes)) {
    out << "Bank 1 (0x68000): erased, no configuration\n";
    return;
  }
  const auto decoded1 = InspectBank(bank1Bytes);
  const auto* inspection1 = std::get_if<BankInspection>(&decoded1);
  // Needs both a successful inspection and the Bank 1 alternative; a valid Bank 2 image found at
  // this address still counts as not Bank 1.
  const auto* bank1 = inspection1 ? std::get_if<Bank1Inspection>(&inspection1->bank) : nullptr;
  if (!bank1) {
    out << "Bank 1 (0x68000): not a Bank 1 image\n";
    return;
  }
  const DeviceConfig& c = bank1->config;
  // A checksum mismatch is reported, but the configuration is printed anyway.
  out << fmt::format(
      "Bank 1 (0x68000): checksum 0x{:08X} {}\n", bank1->storedChecksum,
      bank1->ChecksumMatches() ? "matches" : fmt::format("MISMATCH (computed 0x{:08X})", bank1->computedChecksum));
  out << fmt::format(
      "  IP address {}, subnet mask {}, gateway {}\n", FormatIpv4(c.IpAddress), FormatIpv4(c.SubnetMask),
      c.Gateway == std::array<std::uint8_t, 4>{255, 255, 255, 255} ? std::string("none") : FormatIpv4(c.Gateway));
  std::string name;
  // The device name ends at the first zero byte, or at the end of the array if it has none.
  for (const std::uint8_t byte : c.DeviceName) {
    if (byte == 0) break;
    name += static_cast<char>(byte);
  }
  out << fmt::format("  BACnet UDP port {}, device name \"{}\", device instance {}, polling time-out {} ms\n",
                     c.BacnetUdpPort, name, c.DeviceInstance, c.PollingTimeout);
  out << fmt::format("  MS/TP {} bit/s, MAC address {}, max master {}\n", c.SerialBaudRate, c.MstpMacAddress,
                     c.MstpMaxMaster);
  out << fmt::format("  KNX individual address {}, {} KNX points, {} BACnet points\n",
                     FormatKnxIndividualAddress(c.KnxIndividualAddress), c.KnxPointCount, c.BacnetPointCount);

  // Checked before the length is computed, so Bank 2's subspan never exceeds what a Bank 2 image
  // can hold.
  if (c.BacnetPointCount > kBacnetPointCapacity) {
    out << "Bank 2 (0x59800): Bank 1 names more BACnet points than a Bank 2 image holds\n";
    return;
  }
  // The fixed KNX part plus 48 bytes per BACnet point; for example, 10 points add 480 bytes.
  const std::size_t bank2Size = kBank2KnxPartSize + 48 * std::size_t{c.BacnetPointCount};
  const auto decoded2 = InspectBank(flash.subspan(kBank2Address, bank2Size));
  const auto* inspection2 = std::get_if<BankInspection>(&decoded2);
  const auto* bank2 = inspection2 ? std::get_if<Bank2Inspection>(&inspection2->bank) : nullptr;
  if (!bank2) {
    out << "Bank 2 (0x59800): not a Bank 2 image\n";
    return;
  }
  out << fmt::format("Bank 2 (0x59800): {} bytes, {} KNX entries in use, {} BACnet entries\n", bank2Size,
                     bank2->knxInUse, bank2->bacnet.size());
  // Only the entries counted as in use are listed, numbered from 1.
  for (std::size_t i = 0; i < bank2->knxInUse; ++i) {
    const KnxPointEntry& e = bank2->knx[i];
    // The flag decides whether the destination is formatted as a group address or an individual
    // address.
    const bool group = (e.KnxFlags & kKnxGroupDestination) != 0;
    out << fmt::format(
        "  KNX {}: {} {} -> {}, priority {}, position {}, length {}\n", i + 1, Named(kKnxApciNames, e.KnxApci),
        FormatKnxIndividualAddress(e.KnxSourceAddress),
        group ? FormatKnxGroupAddress(e.KnxDestinationAddress) : FormatKnxIndividualAddress(e.KnxDestinationAddress),
        Named(kKnxPriorityNames, e.KnxPriority), e.KnxPosition, e.KnxLength);
  }
  for (std::size_t i = 0; i < bank2->bacnet.size(); ++i) {
    const BacnetPointEntry& e = bank2->bacnet[i];
    // Any service other than WriteProperty is printed as ReadProperty.
    out << fmt::format("  BACnet {}: {} device {}, {} {}, property {}, {} bytes at position {}\n", i + 1,
                       e.BacnetService == kBacnetWriteProperty ? "WriteProperty" : "ReadProperty",
                       FormatBacnetDevice(e), Named(kBacnetObjectTypeNames, e.BacnetObjectType), e.BacnetInstance,
                       Named(kBacnetPropertyNames, e.BacnetPropertyId), e.BacnetByteCount, e.BacnetPosition);
  }
}

}  // namespace kp::sim
