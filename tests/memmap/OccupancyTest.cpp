/*
 * Checks how the cell text of KNX and BACnet rows turns into a MemorySpan, which is a first bit
 * and a bit count in the exchange memory. It also checks how spans compare by bits and by bytes,
 * and which Enable values put a row in play. KnxSpan and BacnetSpan take the raw Position, mode
 * and size cells. The row-span functions read the same cells from a table row. The placement
 * readers keep only as many low bits as each stored field holds.
 */
#include <gtest/gtest.h>

#include "bacnet/BacnetAccess.h"
#include "knx/KnxAccess.h"
#include "memmap/Occupancy.h"

namespace kp::test {
namespace {

// firstByte and endByte give the bytes touched, with endByte one past the last byte.
struct SpanCase {
  const char* what;
  const char* position;
  const char* mode;  // Bit_Mode of a KNX row, Start Bit of a BACnet row
  const char* size;  // Length, NByte
  std::uint32_t firstBit;
  std::uint32_t bitCount;
  std::uint32_t firstByte;
  std::uint32_t endByte;
};

TEST(OccupancyTest, KnxRowTakesBytesOrBitsAsTheCompilerPlacesThem) {
  // In byte mode ("No"), a row starts at Position*8 and takes Length*8 bits: 10 gives bit 80 and
  // 16 bits, bytes 10 to 11. Otherwise the mode cell is the start bit and Length counts bits. 10,
  // 6 and 4 give bits 86 to 89, which spill into byte 11. "No " with a trailing blank falls into
  // bit mode from bit 0. An empty Length counts as 1 and an empty Position as 0.
  const SpanCase cases[] = {
      {"byte mode", "10", "No", "2", 80, 16, 10, 12},
      {"byte mode in any letter case", "10", "no", "2", 80, 16, 10, 12},
      {"bit mode within a byte", "3", "2", "4", 26, 4, 3, 4},
      {"bit mode across a byte boundary", "10", "6", "4", 86, 4, 10, 12},
      {"last bit of the KNX memory", "1438", "7", "1", 11511, 1, 1438, 1439},
      {"bit mode over many bytes", "0", "7", "17", 7, 17, 0, 3},
      {"extended bit length counted whole", "0", "0", "2040", 0, 2040, 0, 255},
      {"blank after No is bit mode from bit 0", "4", "No ", "3", 32, 3, 4, 5},
      {"missing Length is one", "5", "No", "", 40, 8, 5, 6},
      {"missing Position is zero", "", "No", "1", 0, 8, 0, 1},
      {"Length 0 takes nothing", "7", "No", "0", 56, 0, 7, 7},
  };
  for (const SpanCase& c : cases) {
    SCOPED_TRACE(c.what);
    const MemorySpan span = KnxSpan(c.position, c.mode, c.size);
    EXPECT_EQ(span.firstBit, c.firstBit);
    EXPECT_EQ(span.bitCount, c.bitCount);
    EXPECT_EQ(span.FirstByte(), c.firstByte);
    EXPECT_EQ(span.EndByte(), c.endByte);
  }
}

TEST(OccupancyTest, BacnetRowTakesNByteBytesFromItsStartBit) {
  // A row starts at Position*8 plus its start bit and takes NByte*8 bits. 5 and 3 give bit 43 and
  // 8 bits, ending in byte 6. NByte 0 or a negative NByte takes no bits, whatever the start bit.
  // Position -1 becomes 65535, as a 16-bit field stores it.
  const SpanCase cases[] = {
      {"four bytes", "0", "0", "4", 0, 32, 0, 4},
      {"start bit reaches into the next byte", "5", "3", "1", 43, 8, 5, 7},
      {"NByte 0 takes nothing", "12", "0", "0", 96, 0, 12, 12},
      {"NByte 0 with a start bit takes nothing", "12", "5", "0", 101, 0, 12, 12},
      {"empty cells are position 0 and no bytes", "", "", "", 0, 0, 0, 0},
      {"last byte of the memory", "1439", "0", "1", 11512, 8, 1439, 1440},
      {"negative Position wraps as the image stores it", "-1", "0", "1", 65535U * 8U, 8, 65535, 65536},
      {"negative NByte takes nothing", "3", "0", "-2", 24, 0, 3, 3},
  };
  for (const SpanCase& c : cases) {
    SCOPED_TRACE(c.what);
    const MemorySpan span = BacnetSpan(c.position, c.mode, c.size);
    EXPECT_EQ(span.firstBit, c.firstBit);
    EXPECT_EQ(span.bitCount, c.bitCount);
    EXPECT_EQ(span.FirstByte(), c.firstByte);
    EXPECT_EQ(span.EndByte(), c.endByte);
  }
}

// Counts near the int limit still give an end beyond kExchangeMemoryBytes. The end bit stays above
// the first bit, so the arithmetic does not wrap back into the memory.
TEST(OccupancyTest, HugeCountsStayBeyondTheMemoryWithoutWrapping) {
  const MemorySpan knx = KnxSpan("65535", "No", "2147483647");
  EXPECT_GT(knx.EndByte(), kExchangeMemoryBytes);
  EXPECT_GT(knx.EndBit(), knx.firstBit);
  const MemorySpan bacnet = BacnetSpan("1439", "255", "2147483647");
  EXPECT_GT(bacnet.EndByte(), kExchangeMemoryBytes);
}

// SharesBytes looks at whole bytes and SharesBits at single bits. The two nibbles of byte 0 share
// the byte but no bit. An empty span shares neither bits nor bytes with anything.
TEST(OccupancyTest, SpansShareBitsOnlyWhereBothHoldTheSameBit) {
  const MemorySpan lowNibble = KnxSpan("0", "0", "4");
  const MemorySpan highNibble = KnxSpan("0", "4", "4");
  const MemorySpan byteZero = KnxSpan("0", "No", "1");
  const MemorySpan byteOne = KnxSpan("1", "No", "1");
  const MemorySpan empty = BacnetSpan("0", "0", "0");
  EXPECT_FALSE(lowNibble.SharesBits(highNibble));
  EXPECT_TRUE(lowNibble.SharesBytes(highNibble));
  EXPECT_TRUE(byteZero.SharesBits(highNibble));
  EXPECT_FALSE(byteZero.SharesBytes(byteOne));
  EXPECT_FALSE(empty.SharesBits(byteZero));
  EXPECT_FALSE(empty.SharesBytes(byteZero));
}

TEST(OccupancyTest, RowsTakePartAsTheCompilerTakesThem) {
  // KNX: "Y" in any letter case, blanks ignored; BACnet: anything but "N".
  const std::pair<const char*, std::pair<bool, bool>> cases[] = {
      {"Y", {true, true}},    {"y ", {true, true}}, {"N", {false, false}},
      {" n", {false, false}}, {"", {false, true}},  {"X", {false, true}},
  };
  // An empty or unknown Enable leaves a KNX row out but keeps a BACnet row in.
  for (const auto& [enable, expected] : cases) {
    SCOPED_TRACE(enable);
    EXPECT_EQ(KnxRowCompiled(enable), expected.first);
    EXPECT_EQ(BacnetRowCompiled(enable), expected.second);
  }
}

// The row functions read the same Position, mode and size cells as the text functions. 20*8+5
// gives bit 165 with 6 bits. 7*8+1 gives bit 57 with 2*8 bits. 9*8 gives bit 72 with 8*8 bits.
TEST(OccupancyTest, TableRowsAreReadFromTheirPlaceColumns) {
  PointTable knx(KnxWriteSchema());
  knx.SetCell(0, KnxColumn::Position, "20");
  knx.SetCell(0, KnxColumn::BitMode, "5");
  knx.SetCell(0, KnxColumn::Length, "6");
  EXPECT_EQ(KnxRowSpan(knx.Row(0)), (MemorySpan{.firstBit = 165, .bitCount = 6}));

  PointTable read(BacnetReadSchema());
  read.SetCell(0, BacnetReadColumn::Position, "7");
  read.SetCell(0, BacnetReadColumn::StartBit, "1");
  read.SetCell(0, BacnetReadColumn::NumByte, "2");
  EXPECT_EQ(BacnetReadRowSpan(read.Row(0)), (MemorySpan{.firstBit = 57, .bitCount = 16}));

  PointTable write(BacnetWriteSchema());
  write.SetCell(0, BacnetWriteColumn::Position, "9");
  write.SetCell(0, BacnetWriteColumn::StartBit, "0");
  write.SetCell(0, BacnetWriteColumn::NumByte, "8");
  EXPECT_EQ(BacnetWriteRowSpan(write.Row(0)), (MemorySpan{.firstBit = 72, .bitCount = 64}));
}

// The KNX address is the bit address, 10*8+3 = 83, and a Length of 300 is stored as 300 mod 256 =
// 44. A BACnet Position keeps its low 16 bits, and an NByte of -1 is stored as 255.
TEST(OccupancyTest, CompilerStoresTheLowBitsOfThePlacement) {
  const KnxPlacement bits = ReadKnxPlacement("10", "3", "300");
  EXPECT_TRUE(bits.bitMode);
  EXPECT_EQ(bits.address, 83);
  EXPECT_EQ(bits.ImageLength(), 44);
  const BacnetPlacement bytes = ReadBacnetPlacement("70000", "2", "-1");
  EXPECT_EQ(bytes.position, 70000 % 65536);
  EXPECT_EQ(bytes.startBit, 2);
  EXPECT_EQ(bytes.ImageByteCount(), 255);
}

}  // namespace
}  // namespace kp::test
