/*
 * Serialises and parses the two flash images. Each field of a record or point entry is visited in
 * order and put or got least significant byte first. Bank 1 gets the inserted zeros at their fixed
 * offset and a trailing byte sum. Bank 2 holds the full KNX table followed by the BACnet entries
 * in use. The readers mirror the writers, so a written image reads back with the same field
 * values.
 */
#include "compiler/BankImages.h"

#include <algorithm>

#include "compiler/ByteOrder.h"

namespace kp {
namespace {

void PutKnx(LittleEndianWriter& out, const KnxPointEntry& entry) {
  VisitKnxFields(entry, [&](std::size_t, const auto& field) { out.Put(field); });
}

void PutBacnet(LittleEndianWriter& out, const BacnetPointEntry& entry) {
  VisitBacnetFields(entry, [&](std::size_t, const auto& field) { out.Put(field); });
}

}  // namespace

std::size_t BuildBank1Image(const DeviceConfig& config, std::span<std::uint8_t> buffer) {
  if (buffer.size() < kBank1Size) return 0;
  LittleEndianWriter out(buffer);
  VisitFields(config, [&](std::size_t offset, const auto& field) {
    // Two zero u32 values that have no counterpart in the record come before its last 132 bytes.
    if (offset == kBank1InsertedZerosOffset) out.Zeros(kBank1InsertedZerosLength);
    out.Put(field);
  });
  // The writer's sum of the bytes written so far is appended as the checksum. It ends the image at
  // its full length.
  out.Put(out.Sum());
  return out.Position();
}

std::size_t BuildBank2Image(const KnxPointTable& knx, const BacnetPointTable& bacnet, std::uint32_t bacnetCount,
                            std::span<std::uint8_t> buffer) {
  // The count is clamped to the table size, so a bacnetCount beyond the table writes every entry
  // and no more. For example, count 3 gives a length of 10240 + 3 x 48 = 10384.
  const std::size_t count = std::min<std::size_t>(bacnetCount, bacnet.size());
  const std::size_t length = kBank2KnxPartSize + count * sizeof(BacnetPointEntry);
  if (buffer.size() < length) return 0;
  LittleEndianWriter out(buffer);
  for (const KnxPointEntry& entry : knx) PutKnx(out, entry);
  for (std::size_t i = 0; i < count; ++i) PutBacnet(out, bacnet[i]);
  return out.Position();
}

std::uint32_t Bank1Checksum(std::span<const std::uint8_t> image) {
  std::uint32_t sum = 0;
  // Summing stops at the checksum offset or at the end of a shorter image. The uint32 sum wraps
  // around.
  for (std::size_t i = 0; i < kBank1ChecksumOffset && i < image.size(); ++i) sum += image[i];
  return sum;
}

std::uint32_t StoredBank1Checksum(std::span<const std::uint8_t> image) {
  // The subspan needs an image of at least 2048 bytes.
  LittleEndianReader in(image.subspan(kBank1ChecksumOffset, 4));
  std::uint32_t stored = 0;
  in.Get(stored);
  return stored;
}

std::optional<DeviceConfig> ReadBank1Image(std::span<const std::uint8_t> image) {
  if (image.size() != kBank1Size) return std::nullopt;
  DeviceConfig config;
  LittleEndianReader in(image);
  VisitFields(config, [&](std::size_t offset, auto& field) {
    // Skipping here mirrors the Zeros call in BuildBank1Image, so each field is read from where it
    // was written.
    if (offset == kBank1InsertedZerosOffset) in.Skip(kBank1InsertedZerosLength);
    in.Get(field);
  });
  return config;
}

// The size must be the KNX part plus whole BACnet entries. For example, 10240 gives 0 entries,
// 10288 gives 1, and 10250 gives nothing.
std::optional<std::size_t> Bank2BacnetCountOfSize(std::size_t size) {
  if (size < kBank2KnxPartSize || size > kBank2MaxSize) return std::nullopt;
  if ((size - kBank2KnxPartSize) % sizeof(BacnetPointEntry) != 0) return std::nullopt;
  return (size - kBank2KnxPartSize) / sizeof(BacnetPointEntry);
}

std::optional<Bank2Contents> ReadBank2Image(std::span<const std::uint8_t> image) {
  const auto count = Bank2BacnetCountOfSize(image.size());
  if (!count) return std::nullopt;
  Bank2Contents contents;
  LittleEndianReader in(image);
  // The KNX table has a fixed size and is always read in full. The BACnet vector is then sized
  // from the image length.
  for (KnxPointEntry& entry : contents.knx) {
    VisitKnxFields(entry, [&](std::size_t, auto& field) { in.Get(field); });
  }
  contents.bacnet.resize(*count);
  for (BacnetPointEntry& entry : contents.bacnet) {
    VisitBacnetFields(entry, [&](std::size_t, auto& field) { in.Get(field); });
  }
  return contents;
}

}  // namespace kp
