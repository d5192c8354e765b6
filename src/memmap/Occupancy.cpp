#include "memmap/Occupancy.h"

#include "bacnet/BacnetAccess.h"
#include "base/NumberRule.h"
#include "base/Text.h"
#include "knx/KnxAccess.h"

namespace kp {
namespace {

// The low bits of a number, as the image fields keep them.
std::uint16_t Low16(std::int32_t value) { return static_cast<std::uint16_t>(value); }
std::uint8_t Low8(std::int32_t value) { return static_cast<std::uint8_t>(value); }

// A count of bits, none for a count not above 0, and never so many that a span's end could wrap: far beyond
// the exchange memory is beyond it all the same.
std::uint32_t Bits(std::int32_t count, std::uint32_t unit) {
  constexpr std::uint32_t kFarBeyond = 1U << 24;
  if (count <= 0) return 0;
  const auto bits = static_cast<std::uint64_t>(count) * unit;
  return bits > kFarBeyond ? kFarBeyond : static_cast<std::uint32_t>(bits);
}

}  // namespace

MemorySpan KnxPlacement::Span() const {
  if (bitMode) return {.firstBit = address, .bitCount = Bits(length, 1)};
  return {.firstBit = std::uint32_t{address} * 8U, .bitCount = Bits(length, 8)};
}

KnxPlacement ReadKnxPlacement(std::string_view position, std::string_view bitMode, std::string_view length) {
  const auto start = static_cast<std::uint32_t>(NumberOr(position, 0));
  const std::int32_t count = NumberOr(length, 1);
  if (EqualsIgnoreCase(bitMode, "NO"))
    return {.bitMode = false, .address = Low16(NumberOr(position, 0)), .length = count};
  // Unsigned arithmetic: the 16-bit field keeps the low bits of any product, as the compiler's does.
  const std::uint32_t bitAddress = start * 8U + static_cast<std::uint32_t>(NumberOr(bitMode, 0));
  return {.bitMode = true, .address = static_cast<std::uint16_t>(bitAddress), .length = count};
}

MemorySpan BacnetPlacement::Span() const {
  return {.firstBit = std::uint32_t{position} * 8U + startBit, .bitCount = Bits(byteCount, 8)};
}

BacnetPlacement ReadBacnetPlacement(std::string_view position, std::string_view startBit, std::string_view numByte) {
  return {.position = Low16(NumberOr(position, 0)),
          .startBit = Low8(NumberOr(startBit, 0)),
          .byteCount = NumberOr(numByte, 0)};
}

bool KnxRowCompiled(std::string_view enable) { return EqualsIgnoreCase(Trim(enable), "Y"); }
bool BacnetRowCompiled(std::string_view enable) { return !EqualsIgnoreCase(Trim(enable), "N"); }

MemorySpan KnxRowSpan(RowRef row) {
  using C = KnxColumn;
  return KnxSpan(row[C::Position], row[C::BitMode], row[C::Length]);
}

MemorySpan BacnetReadRowSpan(RowRef row) {
  using C = BacnetReadColumn;
  return BacnetSpan(row[C::Position], row[C::StartBit], row[C::NumByte]);
}

MemorySpan BacnetWriteRowSpan(RowRef row) {
  using C = BacnetWriteColumn;
  return BacnetSpan(row[C::Position], row[C::StartBit], row[C::NumByte]);
}

}  // namespace kp
