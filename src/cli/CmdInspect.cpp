// kp40318 inspect FILE [--json]: decodes a bank file (Bank 1 or Bank 2, recognised by its size) and prints
// its fields and entries in an engineer's terms, or the same content as JSON.
#include <fmt/format.h>

#include <CLI/CLI.hpp>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <ostream>

#include "base/AtomicFile.h"
#include "cli/Cli.h"
#include "compiler/BankInspect.h"
#include "compiler/ValueCodes.h"
#include "base/TextDecoding.h"

namespace kp::cli {
namespace {

using Json = nlohmann::ordered_json;

// The parts are joined with ", ", and an empty list gives an empty string.
std::string Join(const std::vector<std::string>& parts) {
  std::string text;
  for (const auto& part : parts) {
    if (!text.empty()) text += ", ";
    text += part;
  }
  return text;
}

// A name of a table with its number ("Analog Input (0)"), or the number alone.
std::string NamedNumber(std::span<const NamedCode> table, std::int32_t code) {
  // NameOfCode gives null for a code the table does not name, and then only the number is printed.
  const char* name = NameOfCode(table, code);
  return name ? fmt::format("{} ({})", name, code) : fmt::format("{}", code);
}
// "1 byte", "2 bytes".
std::string Count(unsigned n, const char* unit) { return fmt::format("{} {}{}", n, unit, n == 1 ? "" : "s"); }

// JSON null marks a code without a name, so a reader can tell it apart from a named one.
Json NameOrNull(std::span<const NamedCode> table, std::int32_t code) {
  const char* name = NameOfCode(table, code);
  return name ? Json(name) : Json(nullptr);
}

// The device name field: its bytes up to the first zero, each one character (Latin-1), as UTF-8.
std::string DeviceNameText(const std::array<std::uint8_t, 16>& bytes) {
  // There are at most 16 characters. A field with no zero byte uses all 16, and each byte becomes
  // one code point encoded as UTF-8.
  std::string text;
  for (const std::uint8_t byte : bytes) {
    if (byte == 0) break;
    AppendUtf8(text, byte);
  }
  return text;
}

// Parity codes 0, 1 and 2 have names. Any other value prints as "unknown" instead of failing.
const char* ParityName(std::uint16_t parity) {
  switch (parity) {
    case 0:
      return "none";
    case 1:
      return "odd";
    case 2:
      return "even";
    default:
      return "unknown";
  }
}

bool GatewayUsed(const DeviceConfig& c) { return c.Gateway != std::array<std::uint8_t, 4>{255, 255, 255, 255}; }

std::string ChecksumText(const Bank1Inspection& bank) {
  // The checksum is shown as eight upper-case hex digits, for example 0x0000ABCD. On a mismatch,
  // the stored and computed values are shown together.
  if (bank.ChecksumMatches()) return fmt::format("0x{:08X} (matches the image)", bank.storedChecksum);
  return fmt::format("0x{:08X} stored, 0x{:08X} computed: MISMATCH", bank.storedChecksum, bank.computedChecksum);
}

std::string FixedValuesText(const Bank1Inspection& bank) {
  // The offsets list the fixed bytes of the record whose values differ. An empty list means every
  // fixed byte matched.
  if (bank.unexpectedFixedOffsets.empty()) return "as expected";
  std::vector<std::string> offsets;
  for (const std::size_t offset : bank.unexpectedFixedOffsets) offsets.push_back(fmt::format("{}", offset));
  return "unexpected values at record offsets " + Join(offsets);
}

// Each field gets one "label: value" line in this order, with the stored copies shown beside their
// fields so a difference is visible.
void PrintBank1(std::ostream& out, const Bank1Inspection& bank) {
  const DeviceConfig& c = bank.config;
  const auto line = [&](std::string_view label, const std::string& value) { out << label << ": " << value << '\n'; };
  line("Checksum", ChecksumText(bank));
  line("IP address", FormatIpv4(c.IpAddress));
  line("Subnet mask", FormatIpv4(c.SubnetMask));
  line("Gateway", GatewayUsed(c) ? FormatIpv4(c.Gateway) : "none (255.255.255.255)");
  line("BACnet/IP UDP port", fmt::format("{}", c.BacnetUdpPort));
  line("Application port", fmt::format("{}", c.ApplicationPort));
  line("Device name", fmt::format("\"{}\"", DeviceNameText(c.DeviceName)));
  line("Device instance", fmt::format("{}", c.DeviceInstance));
  line("Polling time-out", fmt::format("{} ms", c.PollingTimeout));
  line("Serial baud rate", fmt::format("{} bit/s (copy {} bit/s)", c.SerialBaudRate, c.SerialBaudRateCopy));
  line("Serial parity",
       fmt::format("{} ({}) (copy {})", c.SerialParity, ParityName(c.SerialParity), c.SerialParityCopy));
  line("MS/TP MAC address", fmt::format("{}", c.MstpMacAddress));
  line("MS/TP max master", fmt::format("{}", c.MstpMaxMaster));
  line("KNX individual address",
       fmt::format("{} (0x{:04X})", FormatKnxIndividualAddress(c.KnxIndividualAddress), c.KnxIndividualAddress));
  line("KNX points", fmt::format("{}", c.KnxPointCount));
  line("BACnet points", fmt::format("{}", c.BacnetPointCount));
  // Table addresses are shown as five hex digits, for example 0x1F000.
  line("BACnet table address", fmt::format("0x{:05X}", c.BacnetTableAddress));
  line("Bank 2 address", fmt::format("0x{:05X} (copy 0x{:05X})", c.Bank2Address, c.Bank2AddressCopy));
  line("Fixed values", FixedValuesText(bank));
}

// The fields are the same as PrintBank1's, with raw numbers and names kept apart. The gateway is
// given even when unused, with gatewayUsed beside it. ordered_json keeps the keys in insertion
// order.
Json Bank1Json(const Bank1Inspection& bank) {
  const DeviceConfig& c = bank.config;
  Json json;
  json["checksum"] = {
      {"stored", bank.storedChecksum}, {"computed", bank.computedChecksum}, {"matches", bank.ChecksumMatches()}};
  json["ipAddress"] = FormatIpv4(c.IpAddress);
  json["subnetMask"] = FormatIpv4(c.SubnetMask);
  json["gateway"] = FormatIpv4(c.Gateway);
  json["gatewayUsed"] = GatewayUsed(c);
  json["bacnetUdpPort"] = c.BacnetUdpPort;
  json["applicationPort"] = c.ApplicationPort;
  json["deviceName"] = DeviceNameText(c.DeviceName);
  json["deviceInstance"] = c.DeviceInstance;
  json["pollingTimeoutMs"] = c.PollingTimeout;
  json["serialBaudRate"] = c.SerialBaudRate;
  json["serialBaudRateCopy"] = c.SerialBaudRateCopy;
  json["serialParity"] = c.SerialParity;
  json["serialParityName"] = ParityName(c.SerialParity);
  json["serialParityCopy"] = c.SerialParityCopy;
  json["mstpMacAddress"] = c.MstpMacAddress;
  json["mstpMaxMaster"] = c.MstpMaxMaster;
  json["knxIndividualAddress"] = FormatKnxIndividualAddress(c.KnxIndividualAddress);
  json["knxIndividualAddressValue"] = c.KnxIndividualAddress;
  json["knxPointCount"] = c.KnxPointCount;
  json["bacnetPointCount"] = c.BacnetPointCount;
  json["bacnetTableAddress"] = c.BacnetTableAddress;
  json["bank2Address"] = c.Bank2Address;
  json["bank2AddressCopy"] = c.Bank2AddressCopy;
  json["unexpectedFixedOffsets"] = bank.unexpectedFixedOffsets;
  return json;
}

// Where a KNX point lies in the exchange memory: a byte, or a byte and bit in bit mode.
struct KnxPlace {
  bool bitMode;
  unsigned byte;
  unsigned bit;
};
// In bit mode, KnxPosition counts bits: position 19 is byte 2 bit 3. Otherwise it is the byte
// itself and the bit is 0.
KnxPlace PlaceOf(const KnxPointEntry& e) {
  const bool bitMode = (e.KnxFlags & kKnxBitMode) != 0;
  return {bitMode, bitMode ? e.KnxPosition / 8U : e.KnxPosition, bitMode ? e.KnxPosition % 8U : 0U};
}

// The group-destination flag decides whether the address is written in group or individual
// notation.
std::string KnxDestination(const KnxPointEntry& e) {
  return (e.KnxFlags & kKnxGroupDestination) != 0 ? FormatKnxGroupAddress(e.KnxDestinationAddress)
                                                  : FormatKnxIndividualAddress(e.KnxDestinationAddress);
}

// Each entry gets one line, numbered from 1, with the length unit following bit mode.
void PrintKnx(std::ostream& out, std::size_t index, const KnxPointEntry& e) {
  const KnxPlace place = PlaceOf(e);
  const bool group = (e.KnxFlags & kKnxGroupDestination) != 0;
  std::vector<std::string> parts;
  parts.push_back("APCI " + NamedNumber(kKnxApciNames, e.KnxApci));
  parts.push_back("priority " + NamedNumber(kKnxPriorityNames, e.KnxPriority));
  parts.push_back("source " + FormatKnxIndividualAddress(e.KnxSourceAddress));
  parts.push_back(fmt::format("destination {} ({})", KnxDestination(e), group ? "group" : "individual"));
  parts.push_back(place.bitMode ? fmt::format("position byte {} bit {}", place.byte, place.bit)
                                : fmt::format("position byte {}", place.byte));
  parts.push_back("length " + Count(e.KnxLength, place.bitMode ? "bit" : "byte"));
  // A poll time of 0 is shown as "no timer".
  parts.push_back(e.KnxPollTime != 0 ? fmt::format("poll time {} ms", e.KnxPollTime) : "no timer");
  // Only the format bits of the flags are looked up. A format without a name prints as four hex
  // digits.
  const char* format = NameOfCode(kKnxFormatNames, e.KnxFlags & kKnxFormatMask);
  parts.push_back(format ? fmt::format("format {}", format)
                         : fmt::format("format 0x{:04X}", e.KnxFlags & kKnxFormatMask));
  const auto flags = KnxFlagNames(e.KnxFlags);
  parts.push_back("flags " + (flags.empty() ? std::string("none") : Join(flags)));
  out << "KNX " << index + 1 << ": " << Join(parts) << '\n';
}

// Raw values and names are both kept. A name is null where the code is unknown, and positionBit is
// null outside bit mode.
Json KnxJson(std::size_t index, const KnxPointEntry& e) {
  const KnxPlace place = PlaceOf(e);
  Json json;
  json["entry"] = index + 1;
  json["apci"] = e.KnxApci;
  json["apciName"] = NameOrNull(kKnxApciNames, e.KnxApci);
  json["priority"] = e.KnxPriority;
  json["priorityName"] = NameOrNull(kKnxPriorityNames, e.KnxPriority);
  json["source"] = FormatKnxIndividualAddress(e.KnxSourceAddress);
  json["destination"] = KnxDestination(e);
  json["destinationIsGroup"] = (e.KnxFlags & kKnxGroupDestination) != 0;
  json["bitMode"] = place.bitMode;
  json["position"] = e.KnxPosition;
  json["positionByte"] = place.byte;
  json["positionBit"] = place.bitMode ? Json(place.bit) : Json(nullptr);
  json["length"] = e.KnxLength;
  json["pollTimeMs"] = e.KnxPollTime;
  json["format"] = NameOrNull(kKnxFormatNames, e.KnxFlags & kKnxFormatMask);
  json["formatCode"] = e.KnxFlags & kKnxFormatMask;
  json["flags"] = e.KnxFlags;
  json["flagNames"] = KnxFlagNames(e.KnxFlags);
  return json;
}

// Only WriteProperty counts as a write, so an unknown service is treated like a read.
bool IsWrite(const BacnetPointEntry& e) { return e.BacnetService == kBacnetWriteProperty; }

const char* ServiceName(const BacnetPointEntry& e) {
  if (e.BacnetService == kBacnetReadProperty) return "ReadProperty";
  if (e.BacnetService == kBacnetWriteProperty) return "WriteProperty";
  return "unknown service";
}

// Data type and priority are shown only for WriteProperty entries. The other fields are shown for
// every entry.
void PrintBacnet(std::ostream& out, std::size_t index, const BacnetPointEntry& e) {
  std::vector<std::string> parts;
  parts.push_back(fmt::format("{} ({})", ServiceName(e), e.BacnetService));
  parts.push_back("device " + FormatBacnetDevice(e));
  parts.push_back(
      fmt::format("object {} instance {}", NamedNumber(kBacnetObjectTypeNames, e.BacnetObjectType), e.BacnetInstance));
  const char* property = NameOfCode(kBacnetPropertyNames, e.BacnetPropertyId);
  parts.push_back(property ? fmt::format("property {}", property) : fmt::format("property {}", e.BacnetPropertyId));
  if (IsWrite(e)) {
    parts.push_back("data type " + NamedNumber(kBacnetDataTypeNames, e.BacnetDataType));
    parts.push_back(fmt::format("priority {}", e.BacnetPriority));
  }
  parts.push_back(fmt::format("{} at position byte {} bit {}", Count(e.BacnetByteCount, "byte"), e.BacnetPosition,
                              e.BacnetStartBit));
  parts.push_back(e.BacnetPollTime != 0 ? fmt::format("poll time {} ms", e.BacnetPollTime) : "no timer");
  parts.push_back(fmt::format("max error {}", e.BacnetMaxError));
  const auto flags = BacnetFlagNames(e.BacnetFlags);
  parts.push_back("flags " + (flags.empty() ? std::string("none") : Join(flags)));
  parts.push_back(fmt::format("destination {} (network {}, length {}, address {})",
                              (e.BacnetDestinationFlags & kBacnetRouted) != 0 ? "routed" : "not routed",
                              e.BacnetDestinationNetwork, e.BacnetDestinationLength,
                              FormatBacnetDestinationAddress(e)));
  out << "BACnet " << index + 1 << ": " << Join(parts) << '\n';
}

Json BacnetJson(std::size_t index, const BacnetPointEntry& e) {
  Json json;
  json["entry"] = index + 1;
  json["service"] = e.BacnetService;
  json["serviceName"] = ServiceName(e);
  json["device"] = FormatBacnetDevice(e);
  json["deviceAddressBytes"] = FormatHexBytes(e.BacnetDeviceAddress);
  json["objectType"] = e.BacnetObjectType;
  json["objectTypeName"] = NameOrNull(kBacnetObjectTypeNames, e.BacnetObjectType);
  json["instance"] = e.BacnetInstance;
  json["property"] = e.BacnetPropertyId;
  json["propertyName"] = NameOrNull(kBacnetPropertyNames, e.BacnetPropertyId);
  json["dataType"] = e.BacnetDataType;
  // dataTypeName is null for entries that are not writes, while dataType itself is always given.
  json["dataTypeName"] = IsWrite(e) ? NameOrNull(kBacnetDataTypeNames, e.BacnetDataType) : Json(nullptr);
  json["priority"] = e.BacnetPriority;
  json["byteCount"] = e.BacnetByteCount;
  json["position"] = e.BacnetPosition;
  json["startBit"] = e.BacnetStartBit;
  json["pollTimeMs"] = e.BacnetPollTime;
  json["maxError"] = e.BacnetMaxError;
  json["flags"] = e.BacnetFlags;
  json["flagNames"] = BacnetFlagNames(e.BacnetFlags);
  json["routed"] = (e.BacnetDestinationFlags & kBacnetRouted) != 0;
  json["destinationNetwork"] = e.BacnetDestinationNetwork;
  json["destinationLength"] = e.BacnetDestinationLength;
  json["destinationAddress"] = FormatBacnetDestinationAddress(e);
  return json;
}

// Exit 2 means the file could not be read, and exit 1 means it is not a bank file or a Bank 1
// checksum does not match.
int Inspect(Streams& io, const std::string& file, bool asJson) {
  // Anything larger than the largest Bank 2 image is refused before it is read.
  std::error_code sizeError;
  // When the size cannot be taken, this check is skipped and the read below decides.
  const auto size = std::filesystem::file_size(file, sizeError);
  if (!sizeError && size > kBank2MaxSize) {
    io.err << "kp40318: " << file << " is not a bank file: " << size << " bytes is larger than any bank image\n";
    return kExitFailed;
  }
  const auto bytes = ReadWholeFile(file);
  if (!bytes) {
    io.err << "kp40318: cannot read " << file << '\n';
    return kExitUsage;
  }
  // The bytes are viewed as unsigned without copying. InspectBank returns either an error text or
  // the inspection.
  const auto decoded = InspectBank(std::span(reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size()));
  if (const auto* error = std::get_if<std::string>(&decoded)) {
    io.err << "kp40318: " << file << " is not a bank file: " << *error << '\n';
    return kExitFailed;
  }
  const auto& inspection = std::get<BankInspection>(decoded);
  // The code below takes bank2 whenever bank1 is null.
  const auto* bank1 = std::get_if<Bank1Inspection>(&inspection.bank);
  const auto* bank2 = std::get_if<Bank2Inspection>(&inspection.bank);

  if (asJson) {
    Json json;
    json["file"] = file;
    json["image"] = bank1 ? "bank1" : "bank2";
    json["size"] = inspection.size;
    if (bank1) {
      json.update(Bank1Json(*bank1));
    } else {
      json["knxEntriesInUse"] = bank2->knxInUse;
      json["bacnetEntries"] = bank2->bacnet.size();
      json["knx"] = Json::array();
      // Only the first knxInUse entries are listed. The text output shows their count against the
      // full KNX table.
      for (std::size_t i = 0; i < bank2->knxInUse; ++i) json["knx"].push_back(KnxJson(i, bank2->knx[i]));
      json["bacnet"] = Json::array();
      for (std::size_t i = 0; i < bank2->bacnet.size(); ++i) json["bacnet"].push_back(BacnetJson(i, bank2->bacnet[i]));
    }
    // The replace handler substitutes invalid UTF-8 in the strings instead of throwing during
    // dump.
    io.out << json.dump(2, ' ', false, Json::error_handler_t::replace) << '\n';
  } else {
    io.out << "File: " << file << '\n';
    if (bank1) {
      io.out << "Image: Bank 1, " << inspection.size << " bytes\n";
      PrintBank1(io.out, *bank1);
    } else {
      io.out << "Image: Bank 2, " << inspection.size << " bytes\n";
      io.out << "KNX entries in use: " << bank2->knxInUse << " of " << bank2->knx.size() << '\n';
      io.out << "BACnet entries: " << bank2->bacnet.size() << '\n';
      for (std::size_t i = 0; i < bank2->knxInUse; ++i) PrintKnx(io.out, i, bank2->knx[i]);
      for (std::size_t i = 0; i < bank2->bacnet.size(); ++i) PrintBacnet(io.out, i, bank2->bacnet[i]);
    }
  }
  // On a checksum mismatch, everything is printed first, then the run exits 1.
  if (bank1 && !bank1->ChecksumMatches()) {
    io.err << fmt::format("kp40318: {}: the checksum does not match: 0x{:08X} stored, 0x{:08X} computed\n", file,
                          bank1->storedChecksum, bank1->computedChecksum);
    return kExitFailed;
  }
  // If writing to the output stream failed, the run exits 1.
  return io.out ? kExitOk : kExitFailed;
}

}  // namespace

// file and json are shared pointers, so the values CLI11 writes outlive this function for the
// callback.
void RegisterInspectCommand(CLI::App& app, Registry& registry) {
  auto file = std::make_shared<std::string>();
  auto json = std::make_shared<bool>(false);
  CLI::App* command = app.add_subcommand(
      "inspect", "Decode a bank file (bank1.bin or bank2.bin, recognised by its size) and print its contents");
  command->add_option("FILE", *file, "The bank file")->required();
  command->add_flag("--json", *json, "Print the same content as JSON");
  command->footer(
      "Exit codes: 0 decoded; 1 not a bank file, or a Bank 1 image whose checksum does not match; 2 bad "
      "arguments or unreadable file.");
  registry[command] = [file, json](Streams& io) { return Inspect(io, *file, *json); };
}

}  // namespace kp::cli
