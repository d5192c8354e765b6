#pragma once

#include <cstdint>
#include <string_view>

#include "table/PointTable.h"

namespace kp {

// Where the value of one point-table row lies in the converter's exchange memory (bytes 0 to 1439), read from
// the row's cells exactly as the image compiler encodes them: the numbers by the program's number rule with
// the compiler's fall-backs, cut to the widths of the image fields. The compiler, the KNX validation and the
// memory map all take a row's place from here, so "which bytes does this row use" is answered once.

// The size of the exchange memory: BACnet rows may use bytes 0 to 1439, KNX rows bytes 0 to 1438.
inline constexpr std::uint32_t kExchangeMemoryBytes = 1440;
inline constexpr std::uint32_t kKnxExchangeBytes = 1439;

// A run of bits of the exchange memory: `bitCount` bits from bit `firstBit` (bit firstBit % 8 of byte
// firstBit / 8). A row with no data (NByte 0) has an empty span at its position.
struct MemorySpan {
  std::uint32_t firstBit = 0;
  std::uint32_t bitCount = 0;

  bool Empty() const { return bitCount == 0; }
  std::uint32_t EndBit() const { return firstBit + bitCount; }
  std::uint32_t FirstByte() const { return firstBit / 8; }
  // One past the last byte the span touches (FirstByte() for an empty span).
  std::uint32_t EndByte() const { return Empty() ? FirstByte() : (EndBit() + 7) / 8; }
  std::uint32_t ByteCount() const { return EndByte() - FirstByte(); }
  // True when both spans hold a common bit.
  bool SharesBits(const MemorySpan& other) const {
    return !Empty() && !other.Empty() && firstBit < other.EndBit() && other.firstBit < EndBit();
  }
  // True when both spans touch a common byte.
  bool SharesBytes(const MemorySpan& other) const {
    return !Empty() && !other.Empty() && FirstByte() < other.EndByte() && other.FirstByte() < EndByte();
  }

  bool operator==(const MemorySpan&) const = default;
};

// A KNX row's place as the image compiler reads it: byte mode ("No" in any letter case, blanks kept) takes
// Length bytes from byte Position; bit mode takes Length bits from the bit address Position × 8 + Bit_Mode
// (16 bits wide, as the image stores it). Fall-backs: Position 0, Bit_Mode 0, Length 1. The span counts the
// whole Length, as the validation does; the image keeps its low 8 bits.
struct KnxPlacement {
  bool bitMode = false;
  std::uint16_t address = 0;  // the byte (byte mode) or the bit (bit mode) where the data begin
  std::int32_t length = 0;    // bytes (byte mode) or bits (bit mode); none when not above 0

  std::uint8_t ImageLength() const { return static_cast<std::uint8_t>(length); }

  MemorySpan Span() const;
};
KnxPlacement ReadKnxPlacement(std::string_view position, std::string_view bitMode, std::string_view length);

// A BACnet row's place, in either table, as the image compiler reads it: NByte bytes whose first bit is bit
// Start Bit of byte Position (Position 16 bits wide and Start Bit 8 bits, as the image stores them;
// fall-backs 0). The span counts the whole NByte; the image keeps its low 8 bits.
struct BacnetPlacement {
  std::uint16_t position = 0;
  std::uint8_t startBit = 0;
  std::int32_t byteCount = 0;  // none when not above 0

  std::uint8_t ImageByteCount() const { return static_cast<std::uint8_t>(byteCount); }

  MemorySpan Span() const;
};
BacnetPlacement ReadBacnetPlacement(std::string_view position, std::string_view startBit, std::string_view numByte);

inline MemorySpan KnxSpan(std::string_view position, std::string_view bitMode, std::string_view length) {
  return ReadKnxPlacement(position, bitMode, length).Span();
}
inline MemorySpan BacnetSpan(std::string_view position, std::string_view startBit, std::string_view numByte) {
  return ReadBacnetPlacement(position, startBit, numByte).Span();
}

// Whether the compiler takes a row: a KNX row whose Enable, without blanks, is "Y" in any letter case; a
// BACnet row whose Enable, without blanks, is not "N" (an empty Enable included).
bool KnxRowCompiled(std::string_view enable);
bool BacnetRowCompiled(std::string_view enable);

// The same from a row of the tables (knx/KnxAccess.h, bacnet/BacnetAccess.h).
MemorySpan KnxRowSpan(RowRef row);
MemorySpan BacnetReadRowSpan(RowRef row);
MemorySpan BacnetWriteRowSpan(RowRef row);

}  // namespace kp
