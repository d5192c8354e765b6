/*
 * Inspects flash bank files and checks that a Bank 1 and Bank 2 pair fit together. An image is
 * classed by its size alone. A Bank 1 image also reports its stored and computed checksums and any
 * fixed field that differs from what a compile writes. A Bank 2 image yields its tables and how
 * many KNX entries are in use. CheckBankFiles reads both files and hands them to CheckBankPair.
 * The formatters render addresses, bytes and flag bits for display.
 */
#include "compiler/BankInspect.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>

#include "base/AtomicFile.h"
#include "compiler/BankImages.h"
#include "compiler/ByteOrder.h"
#include "compiler/Compiler.h"
#include "lang/AddedTexts.h"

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

// Serialises the record alone, without the inserted zeros or the checksum. Byte offsets here
// therefore equal the offsets VisitFields reports.
std::array<std::uint8_t, sizeof(DeviceConfig)> RecordBytes(const DeviceConfig& config) {
  std::array<std::uint8_t, sizeof(DeviceConfig)> bytes{};
  LittleEndianWriter out(bytes);
  VisitFields(config, [&](std::size_t, const auto& field) { out.Put(field); });
  return bytes;
}

// Compares each field that does not come from the project with the constant record, byte by byte.
// It returns the offsets of those that differ, in field order.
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

// The entry's bytes are unsigned and too few to wrap a sum. Their sum is therefore zero only when
// every byte is zero.
bool IsZero(const KnxPointEntry& entry) {
  std::array<std::uint8_t, sizeof(KnxPointEntry)> bytes{};
  LittleEndianWriter out(bytes);
  VisitKnxFields(entry, [&](std::size_t, const auto& field) { out.Put(field); });
  return out.Sum() == 0;
}

}  // namespace

// Bank 1 is tried first. The two kinds cannot be confused, because 2048 bytes is smaller than the
// smallest Bank 2 image of 10240 bytes.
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
    // Scans from the end, so knxInUse is one past the last non-zero entry. For example, non-zero
    // entries 0 and 5 give 6, and the zero entries between them count as in use.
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

// The checks run in order: Bank 1 size, Bank 2 size, Bank 1 checksum, BACnet count, KNX count.
// Only the first mismatch found is returned.
std::optional<BankPairMismatch> CheckBankPair(std::span<const std::uint8_t> bank1,
                                              std::span<const std::uint8_t> bank2) {
  const std::optional<DeviceConfig> config = ReadBank1Image(bank1);
  if (!config) {
    return BankPairMismatch{BankPairFault::NotBank1,
                            AddedText(Added::BankPairNotBank1, kBank1FileName, bank1.size(), kBank1Size)};
  }
  const std::optional<std::size_t> bacnetEntries = Bank2BacnetCountOfSize(bank2.size());
  if (!bacnetEntries) {
    return BankPairMismatch{BankPairFault::NotBank2, AddedText(Added::BankPairNotBank2, kBank2FileName, bank2.size())};
  }
  if (const std::uint32_t stored = StoredBank1Checksum(bank1), computed = Bank1Checksum(bank1); stored != computed) {
    return BankPairMismatch{BankPairFault::Bank1Checksum, AddedText(Added::BankPairChecksum, stored, computed)};
  }
  if (config->BacnetPointCount != *bacnetEntries) {
    return BankPairMismatch{BankPairFault::BacnetCount,
                            AddedText(Added::BankPairBacnetCount, config->BacnetPointCount, *bacnetEntries)};
  }
  // The size was already accepted by Bank2BacnetCountOfSize, which ReadBank2Image also uses, so
  // contents is always present here.
  const std::optional<Bank2Contents> contents = ReadBank2Image(bank2);
  std::size_t knxInUse = 0;
  for (std::size_t i = contents->knx.size(); i > 0; --i) {
    if (!IsZero(contents->knx[i - 1])) {
      knxInUse = i;
      break;
    }
  }
  // Only more KNX entries in use than the record's count is a mismatch. A record count above the
  // entries in use passes.
  if (knxInUse > config->KnxPointCount) {
    return BankPairMismatch{BankPairFault::KnxCount,
                            AddedText(Added::BankPairKnxCount, config->KnxPointCount, knxInUse)};
  }
  return std::nullopt;
}

// Reads Bank 1 before Bank 2, so a fault in Bank 1 is reported first. A missing file or a
// non-directory in the path gives Missing. A file over the size limit is reported as the wrong
// bank size. Any other read error gives Unreadable.
std::optional<BankPairMismatch> CheckBankFiles(const std::filesystem::path& binDir) {
  std::string images[2];
  const char* names[2] = {kBank1FileName, kBank2FileName};
  for (int i = 0; i < 2; ++i) {
    const std::filesystem::path file = binDir / names[i];
    // Bank files are read whole; anything larger than the largest Bank 2 image is none and is not read.
    const Expected<FileBytes, int> bytes = ReadFileInto(file, std::malloc, std::free, kBank2MaxSize);
    if (!bytes) {
      if (bytes.error() == ENOENT || bytes.error() == ENOTDIR) {
        return BankPairMismatch{BankPairFault::Missing, AddedText(Added::BankPairFileMissing, names[i])};
      }
      if (bytes.error() == EFBIG) {
        std::error_code error;
        return BankPairMismatch{
            i == 0 ? BankPairFault::NotBank1 : BankPairFault::NotBank2,
            i == 0 ? AddedText(Added::BankPairNotBank1, names[i], std::filesystem::file_size(file, error), kBank1Size)
                   : AddedText(Added::BankPairNotBank2, names[i], std::filesystem::file_size(file, error))};
      }
      return BankPairMismatch{BankPairFault::Unreadable, AddedText(Added::BankPairFileUnreadable, names[i])};
    }
    // The buffer comes from malloc through ReadFileInto and is freed as soon as it has been copied
    // into the string.
    images[i].assign(bytes->data, bytes->size);
    std::free(bytes->data);
  }
  const auto span = [](const std::string& image) {
    return std::span(reinterpret_cast<const std::uint8_t*>(image.data()), image.size());
  };
  return CheckBankPair(span(images[0]), span(images[1]));
}

std::string BankPairMessage(const std::filesystem::path& binDir, const BankPairMismatch& mismatch) {
  return AddedText(Added::BankPairMismatch, binDir.string(), mismatch.reason);
}

std::string FormatIpv4(const std::array<std::uint8_t, 4>& octets) {
  return fmt::format("{}.{}.{}.{}", octets[0], octets[1], octets[2], octets[3]);
}

// The individual address is 4 bits of area, 4 of line and 8 of device. For example, 0x1203 gives
// 1.2.3.
std::string FormatKnxIndividualAddress(std::uint16_t address) {
  return fmt::format("{}.{}.{}", address >> 12, (address >> 8) & 0xF, address & 0xFF);
}

// The group address is 5/3/8 bits. For example, 0x0A05 gives 1/2/5.
std::string FormatKnxGroupAddress(std::uint16_t address) {
  return fmt::format("{}/{}/{}", address >> 11, (address >> 8) & 0x7, address & 0xFF);
}

// Uppercase two-digit hex separated by spaces. No bytes give an empty string.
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
  // The IP address is stored least significant byte first, so it is printed reversed: {1, 0, 168,
  // 192} gives 192.168.0.1. The IP flag is tested before MS/TP, so it wins when both are set.
  if ((entry.BacnetFlags & kBacnetTypeIp) != 0) return FormatIpv4({a[3], a[2], a[1], a[0]});
  if ((entry.BacnetFlags & kBacnetTypeMstp) != 0) return fmt::format("{}", a[0]);
  return FormatHexBytes(a);
}

std::string FormatBacnetDestinationAddress(const BacnetPointEntry& entry) {
  const auto& a = entry.BacnetDestinationAddress;
  // The hex shows at most the array's bytes. Length 2 adds the big-endian value, so BA C0 gives
  // "BA C0 (47808)". Length 6 adds the IPv4 address and a big-endian port.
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
  // The format bits start out as known, so they are never reported as unknown. Bits outside the
  // format mask and the named flags are collected into one hex entry.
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
  // Any bit outside the four named flags is reported in one "unknown bits" entry with two hex
  // digits.
  unsigned known = 0;
  for (const auto& [bit, name] : kNames) {
    known |= bit;
    if ((flags & bit) != 0) names.emplace_back(name);
  }
  if ((flags & ~known & 0xFFU) != 0) names.push_back(fmt::format("unknown bits 0x{:02X}", flags & ~known & 0xFFU));
  return names;
}

}  // namespace kp
