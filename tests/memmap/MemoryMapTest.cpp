#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "knx/KnxAccess.h"
#include "memmap/MemoryMap.h"

namespace kp::test {
namespace {

using R = BacnetReadColumn;
using W = BacnetWriteColumn;
using K = KnxColumn;

// A read row, a write row and a KNX row reduced to what places them: enabled, keyed, at their place.
void Read(PointTable& table, std::size_t row, const char* position, const char* numByte, const char* enable = "Y",
          const char* startBit = "0") {
  table.SetCell(row, R::Enable, enable);
  table.SetCell(row, R::Address, "192.168.0.5");
  table.SetCell(row, R::Position, position);
  table.SetCell(row, R::StartBit, startBit);
  table.SetCell(row, R::NumByte, numByte);
}

void Write(PointTable& table, std::size_t row, const char* position, const char* numByte) {
  table.SetCell(row, W::Enable, "Y");
  table.SetCell(row, W::Address, "192.168.0.5");
  table.SetCell(row, W::Position, position);
  table.SetCell(row, W::StartBit, "0");
  table.SetCell(row, W::NumByte, numByte);
}

void Knx(PointTable& table, std::size_t row, const char* position, const char* bitMode, const char* length,
         const char* enable = "Y") {
  table.SetCell(row, K::Enable, enable);
  table.SetCell(row, K::SourceAddress, "1.1.1");
  table.SetCell(row, K::Position, position);
  table.SetCell(row, K::BitMode, bitMode);
  table.SetCell(row, K::Length, length);
}

std::vector<std::string> Lines(const MemoryMap& map) {
  std::vector<std::string> lines;
  for (const Finding& finding : map.findings) lines.push_back(FindingLine(finding));
  return lines;
}

class MemoryMapTest : public testing::Test {
 protected:
  MemoryMap Build() { return BuildMemoryMap({&bacnet.read, &bacnet.write, &knx}); }

  BacnetAccessTable bacnet{kBacnetIp};
  PointTable knx{KnxWriteSchema()};
};

// One small configuration that shows every finding, each named once with its rows and bytes.
TEST_F(MemoryMapTest, NamesEveryFindingWithItsRowsAndBytes) {
  Read(bacnet.read, 0, "0", "4");
  Read(bacnet.read, 1, "2", "2");       // overlaps read row 1 on bytes 2 and 3
  Read(bacnet.read, 2, "100", "4");     // no KNX row takes it
  Read(bacnet.read, 3, "0", "4", "N");  // switched off: not in the map
  Read(bacnet.read, 4, "0", "0");       // NByte 0: no data, no finding
  Read(bacnet.read, 5, "1500", "4");    // beyond the memory
  Write(bacnet.write, 0, "0", "1");     // shares byte 0 with read row 1
  Knx(knx, 0, "0", "No", "4");          // pairs with read rows 1 and 2 and with write row 1
  Knx(knx, 1, "200", "3", "2");         // no BACnet row uses it
  Knx(knx, 2, "1437", "No", "3");       // beyond the KNX bytes
  Knx(knx, 3, "300", "0", "4");         // two KNX rows in one byte on different bits: no overlap
  Knx(knx, 4, "300", "4", "4");
  Knx(knx, 5, "0", "No", "4", "N");  // switched off

  const MemoryMap map = Build();
  const std::vector<std::string> expected = {
      "BACnet_Read row 6: takes bytes 1500 to 1503, beyond the last byte 1439",
      "KNX_in_Write row 3: takes bytes 1437 to 1439, beyond the last byte 1438",
      "BACnet_Read row 1: overlaps BACnet_Read row 2 on bytes 2 to 3",
      "BACnet_Read row 1: shares byte 0 with BACnet_Write row 1",
      "BACnet_Read row 1: pairs with KNX_in_Write row 1 on bytes 0 to 3",
      "BACnet_Read row 2: pairs with KNX_in_Write row 1 on bytes 2 to 3",
      "BACnet_Write row 1: pairs with KNX_in_Write row 1 on byte 0",
      "BACnet_Read row 3: no KNX row uses bytes 100 to 103",
      "BACnet_Read row 6: no KNX row uses bytes 1500 to 1503",
      "KNX_in_Write row 2: no BACnet row uses byte 200",
      "KNX_in_Write row 3: no BACnet row uses bytes 1437 to 1439",
      "KNX_in_Write row 4: no BACnet row uses byte 300",
      "KNX_in_Write row 5: no BACnet row uses byte 300",
  };
  EXPECT_EQ(Lines(map), expected);
  EXPECT_TRUE(map.HasOverlap());
  EXPECT_EQ(map.rows.size(), 5U + 1U + 5U);  // the switched-off rows are left out, the NByte 0 row is listed

  const std::uint8_t all = UsageBit(MapTable::BacnetRead) | UsageBit(MapTable::BacnetWrite) | UsageBit(MapTable::Knx);
  EXPECT_EQ(map.usage[0], all);
  EXPECT_EQ(map.usage[2], UsageBit(MapTable::BacnetRead) | UsageBit(MapTable::Knx) | kOverlapMark);
  EXPECT_EQ(map.usage[300], UsageBit(MapTable::Knx));
  EXPECT_EQ(map.usage[1438], UsageBit(MapTable::Knx));
  EXPECT_EQ(map.usage[1439], UsageBit(MapTable::Knx));  // the KNX row beyond its bytes is drawn where it lies
  EXPECT_EQ(map.usage[50], 0);
  EXPECT_EQ(map.RowsAt(2),
            (std::vector<MapRowId>{{MapTable::BacnetRead, 1}, {MapTable::BacnetRead, 2}, {MapTable::Knx, 1}}));
}

TEST_F(MemoryMapTest, OverlapIsFoundOnCommonBitsAcrossAByteBoundary) {
  Knx(knx, 0, "10", "6", "4");  // bits 6, 7 of byte 10 and 0, 1 of byte 11
  Knx(knx, 1, "11", "1", "2");  // bits 1, 2 of byte 11: bit 1 is common
  Knx(knx, 2, "11", "2", "1");  // bit 2 of byte 11: common with row 2 only
  Read(bacnet.read, 0, "10", "2");
  Read(bacnet.read, 1, "8", "1", "Y", "4");  // bits 4..11 from byte 8: bytes 8 and 9, clear of row 1
  const MemoryMap map = Build();
  std::vector<std::string> overlaps;
  for (const Finding& finding : map.findings) {
    if (finding.kind == FindingKind::Overlap) overlaps.push_back(FindingLine(finding));
  }
  EXPECT_EQ(overlaps, (std::vector<std::string>{"KNX_in_Write row 1: overlaps KNX_in_Write row 2 on byte 11",
                                                "KNX_in_Write row 2: overlaps KNX_in_Write row 3 on byte 11"}));
}

TEST_F(MemoryMapTest, RowsBehindTheFirstEmptyKeyAreNotInTheMap) {
  Read(bacnet.read, 0, "0", "4");
  Read(bacnet.read, 2, "0", "4");  // row 2 has no address: row 3 is not part of the table
  Knx(knx, 0, "0", "No", "4");
  Knx(knx, 2, "0", "No", "4");
  const MemoryMap map = Build();
  EXPECT_FALSE(map.HasOverlap());
  EXPECT_EQ(map.rows.size(), 2U);
}

TEST_F(MemoryMapTest, AbsentTablesGiveAnEmptyMap) {
  const MemoryMap map = BuildMemoryMap({});
  EXPECT_TRUE(map.rows.empty());
  EXPECT_TRUE(map.findings.empty());
}

TEST_F(MemoryMapTest, MatchedTablesHavePairingsOnly) {
  for (std::size_t row = 0; row < 4; ++row) {
    const std::string position = std::to_string(row * 4);
    Read(bacnet.read, row, position.c_str(), "4");
    Knx(knx, row, position.c_str(), "No", "4");
  }
  const MemoryMap map = Build();
  ASSERT_EQ(map.findings.size(), 4U);
  for (const Finding& finding : map.findings) EXPECT_EQ(finding.kind, FindingKind::Pairing);
  EXPECT_FALSE(map.HasOverlap());
}

}  // namespace
}  // namespace kp::test
