#include "compiler/BankInspect.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>

#include "compiler/BankImages.h"
#include "compiler/ByteOrder.h"

namespace kp {
namespace {

// The record's fields that come from the project; every other field has one value the compiler always
// writes (a fixed value, a loader constant or zero).
constexpr std::array<std::size_t, 16> kProjectFieldOffsets = {12,  18,  40,  44,  48,  58,  80,  256,
                                                              257, 260, 264, 308, 400, 424, 456, 462};

// The record as every compile writes it before the project's values are filled in.
DeviceConfig ConstantRecord() {
  DeviceConfig config;
  config.Fixed96 = {0, 0, 16, 0};
  config.BacnetTableAddress = kBacnetTableFlashAddress;
  config.Bank2Address = kBank2FlashAddress;
  config.Bank2AddressCopy = kBank2FlashAddress;
  return config;
}

std::array<std::uint8_t, sizeof(DeviceConfig)> RecordBytes(const DeviceConfig& config) {
  std::array<std::uint8_t, sizeof(DeviceConfig)> bytes{};
  LittleEndianWriter out(bytes);
  VisitFields(config, [&](std::size_t, const auto& field) { out.Put(field); });
  return bytes;
}

std::vector<std::size_t> UnexpectedFixedOffsets(const DeviceConfig& config) {
  const auto actual = RecordBytes(config);
  const auto expected = RecordBytes(ConstantRecord());
  std::vector<std::size_t> offsets;
  VisitFields(config, [&](std::size_t offset, const auto& field) {
    if (std::find(kProjectFieldOffsets.begin(), kProjectFieldOffsets.end(), offset) != kProjectFieldOffsets.end()) {
      return;
    }
    if (!std::equal(actual.begin() + static_cast<std::ptrdiff_t>(offset),
                    actual.begin() + static_cast<std::ptrdiff_t>(offset + sizeof(field)),
                    expected.begin() + static_cast<std::ptrdiff_t>(offset))) {
      offsets.push_back(offset);
    }
  });
  return offsets;
}

bool IsZero(const KnxPointEntry& entry) {
  std::array<std::uint8_t, sizeof(KnxPointEntry)> bytes{};
  LittleEndianWriter out(bytes);
  VisitKnxFields(entry, [&](std::size_t, const auto& field) { out.Put(field); });
  return out.Sum() == 0;
}

}  // namespace

std::variant<BankInspection, std::string> InspectBank(std::span<const std::uint8_t> bytes) {
  BankInspection inspection;
  inspection.size = bytes.size();
  if (auto config = ReadBank1Image(bytes)) {
    Bank1Inspection bank1;
    bank1.config = *config;
    bank1.storedChecksum = StoredBank1Checksum(bytes);
    bank1.computedChecksum = Bank1Checksum(bytes);
    bank1.unexpectedFixedOffsets = UnexpectedFixedOffsets(*config);
    inspection.bank = std::move(bank1);
    return inspection;
  }
  if (auto contents = ReadBank2Image(bytes)) {
    Bank2Inspection bank2;
    bank2.knx = contents->knx;
    bank2.bacnet = std::move(contents->bacnet);
    for (std::size_t i = bank2.knx.size(); i > 0; --i) {
      if (!IsZero(bank2.knx[i - 1])) {
        bank2.knxInUse = i;
        break;
      }
    }
    inspection.bank = std::move(bank2);
    return inspection;
  }
  return fmt::format(
      "{} bytes is the size of neither a Bank 1 image ({} bytes) nor a Bank 2 image ({} + 48 x n bytes, n from 0 "
      "to {})",
      bytes.size(), kBank1Size, kBank2KnxPartSize, kBacnetPointCapacity);
}

std::string FormatIpv4(const std::array<std::uint8_t, 4>& octets) {
  return fmt::format("{}.{}.{}.{}", octets[0], octets[1], octets[2], octets[3]);
}

std::string FormatKnxIndividualAddress(std::uint16_t address) {
  return fmt::format("{}.{}.{}", address >> 12, (address >> 8) & 0xF, address & 0xFF);
}

std::string FormatKnxGroupAddress(std::uint16_t address) {
  return fmt::format("{}/{}/{}", address >> 11, (address >> 8) & 0x7, address & 0xFF);
}

std::string FormatHexBytes(std::span<const std::uint8_t> bytes) {
  std::string text;
  for (const std::uint8_t byte : bytes) {
    if (!text.empty()) text += ' ';
    text += fmt::format("{:02X}", byte);
  }
  return text;
}

std::string FormatBacnetDevice(const BacnetPointEntry& entry) {
  const auto& a = entry.BacnetDeviceAddress;
  if ((entry.BacnetFlags & kBacnetTypeIp) != 0) return FormatIpv4({a[3], a[2], a[1], a[0]});
  if ((entry.BacnetFlags & kBacnetTypeMstp) != 0) return fmt::format("{}", a[0]);
  return FormatHexBytes(a);
}

std::string FormatBacnetDestinationAddress(const BacnetPointEntry& entry) {
  const auto& a = entry.BacnetDestinationAddress;
  const std::size_t used = std::min<std::size_t>(entry.BacnetDestinationLength, a.size());
  const std::string hex = FormatHexBytes(std::span(a).first(used));
  switch (entry.BacnetDestinationLength) {
    case 1:
      return fmt::format("{}", a[0]);
    case 2:
      return fmt::format("{} ({})", hex, (a[0] << 8) | a[1]);
    case 6:
      return fmt::format("{} ({}:{})", hex, FormatIpv4({a[0], a[1], a[2], a[3]}), (a[4] << 8) | a[5]);
    default:
      return hex;
  }
}

std::vector<std::string> KnxFlagNames(std::uint16_t flags) {
  std::vector<std::string> names;
  constexpr std::array<std::pair<std::uint16_t, const char*>, 6> kNames = {{{kKnxOnChange, "on change"},
                                                                            {kKnxReTest, "retest"},
                                                                            {kKnxOnCommand, "on command"},
                                                                            {kKnxExtended, "extended frame"},
                                                                            {kKnxGroupDestination, "group destination"},
                                                                            {kKnxBitMode, "bit mode"}}};
  std::uint16_t known = kKnxFormatMask;
  for (const auto& [bit, name] : kNames) {
    known |= bit;
    if ((flags & bit) != 0) names.emplace_back(name);
  }
  if ((flags & ~known & 0xFFFF) != 0) names.push_back(fmt::format("unknown bits 0x{:04X}", flags & ~known & 0xFFFF));
  return names;
}

std::vector<std::string> BacnetFlagNames(std::uint8_t flags) {
  std::vector<std::string> names;
  constexpr std::array<std::pair<std::uint8_t, const char*>, 4> kNames = {{{kBacnetTypeIp, "BACnet/IP"},
                                                                           {kBacnetTypeMstp, "BACnet MS/TP"},
                                                                           {kBacnetType2, "third BACnet type"},
                                                                           {kBacnetWriteOnChange, "write on change"}}};
  unsigned known = 0;
  for (const auto& [bit, name] : kNames) {
    known |= bit;
    if ((flags & bit) != 0) names.emplace_back(name);
  }
  if ((flags & ~known & 0xFFU) != 0) names.push_back(fmt::format("unknown bits 0x{:02X}", flags & ~known & 0xFFU));
  return names;
}

}  // namespace kp
