#pragma once

// The two images the converter is flashed with. Bank 1 (2048 bytes) is the configuration record with eight
// zero bytes inserted after offset 1903 and a 32-bit byte sum at its end; Bank 2 is the whole KNX point
// table followed by the BACnet entries in use. Both are written field by field, least significant byte first.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "compiler/DeviceConfig.h"

namespace kp {

// Where the checksum lies in Bank 1, and where `DeviceConfig` resumes after the inserted zeros.
inline constexpr std::size_t kBank1ChecksumOffset = 2044;
inline constexpr std::size_t kBank1InsertedZerosOffset = 1904;
inline constexpr std::size_t kBank1InsertedZerosLength = 8;

// Writes Bank 1 from `config` at the start of `buffer` and returns its length, 2048; 0 (nothing written)
// when the buffer is shorter than that.
std::size_t BuildBank1Image(const DeviceConfig& config, std::span<std::uint8_t> buffer);

// Writes Bank 2: all 512 KNX entries, then the first `bacnetCount` BACnet entries (at most 1024). Returns its
// length, 10240 + 48 x count; 0 (nothing written) when the buffer is too short.
std::size_t BuildBank2Image(const KnxPointTable& knx, const BacnetPointTable& bacnet, std::uint32_t bacnetCount,
                            std::span<std::uint8_t> buffer);

// The 32-bit sum, with wrap-around, of bytes 0 to 2043 of a Bank 1 image (at least 2044 bytes).
std::uint32_t Bank1Checksum(std::span<const std::uint8_t> image);
// The checksum stored at the end of a 2048-byte Bank 1 image.
std::uint32_t StoredBank1Checksum(std::span<const std::uint8_t> image);

// The configuration record of a Bank 1 image; nothing unless the image is exactly 2048 bytes. The checksum
// is not checked here.
std::optional<DeviceConfig> ReadBank1Image(std::span<const std::uint8_t> image);

// The number of BACnet entries of a Bank 2 image of `size` bytes, or nothing when no Bank 2 image has that
// size (10240 + 48 x n bytes, n from 0 to 1024).
std::optional<std::size_t> Bank2BacnetCountOfSize(std::size_t size);

struct Bank2Contents {
  KnxPointTable knx{};
  std::vector<BacnetPointEntry> bacnet;
};
// The tables of a Bank 2 image; nothing when its size is not that of a Bank 2 image.
std::optional<Bank2Contents> ReadBank2Image(std::span<const std::uint8_t> image);

}  // namespace kp
