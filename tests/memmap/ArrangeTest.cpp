/*
 * Tests that ArrangeBacnet moves only enabled BACnet rows that hold data and overlap, or that
 * reach past the memory, to free places in the exchange memory. Each moved row keeps its table
 * order, NByte and start bit. Rows that find no place are reported in noRoom and left where they
 * are. ArrangeBacnetFile loads BACnet_Master_Access.xml from a folder, arranges it and writes it
 * back only when its last argument is true. It does not write when the file cannot be loaded or
 * when saving would drop rows. The helpers fill tables from compact row lists and check the result
 * through BuildMemoryMap.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "knx/KnxAccess.h"
#include "memmap/Arrange.h"
#include "support/TempDir.h"

namespace kp::test {
namespace {

using R = BacnetReadColumn;
using W = BacnetWriteColumn;

// The cell text for one row's Position, NByte and start bit, with the start bit at "0" unless
// given.
struct Place {
  const char* position;
  const char* numByte;
  const char* startBit = "0";
};

// Works for the read and the write column sets. Each row gets Enable "Y" and the same address
// because a row with an empty address ends the table, and the rows after it would be left out.
template <typename Columns>
void Fill(PointTable& table, const std::vector<Place>& rows) {
  for (std::size_t row = 0; row < rows.size(); ++row) {
    table.SetCell(row, Columns::Enable, "Y");
    table.SetCell(row, Columns::Address, "10.0.0.1");
    table.SetCell(row, Columns::Position, rows[row].position);
    table.SetCell(row, Columns::StartBit, rows[row].startBit);
    table.SetCell(row, Columns::NumByte, rows[row].numByte);
  }
}

// Reads one column over the table's used rows, in row order.
std::vector<std::string> Column(const PointTable& table, std::size_t column) {
  std::vector<std::string> cells;
  for (std::size_t row = 0; row < table.UsedRows(); ++row) cells.push_back(table.Cell(row, column));
  return cells;
}

// Builds the map from both BACnet tables with no KNX table. Overlaps and rows beyond the last byte
// always count. Read and write rows sharing bytes count only when readWriteToo is set.
bool Overlaps(const BacnetAccessTable& tables, bool readWriteToo) {
  const MemoryMap map = BuildMemoryMap({&tables.read, &tables.write, nullptr});
  return std::ranges::any_of(map.findings, [readWriteToo](const Finding& finding) {
    return finding.kind == FindingKind::Overlap || finding.kind == FindingKind::BeyondLimit ||
           (readWriteToo && finding.kind == FindingKind::ReadWriteShared);
  });
}

// The row at 1436 with NByte 4 ends exactly on byte 1439, so it is not beyond the memory. The
// write rows share bytes with the read rows, but that alone moves nothing.
TEST(ArrangeTest, NothingMovesWhereNothingOverlaps) {
  BacnetAccessTable tables(kBacnetIp);
  // Out of order and with gaps, but apart: every Position stays.
  Fill<R>(tables.read, {{"100", "4"}, {"0", "4"}, {"4", "1", "0"}, {"5", "0"}, {"1436", "4"}});
  Fill<W>(tables.write, {{"0", "4"}, {"4", "8"}});
  const std::vector<std::string> before = Column(tables.read, R::Position);
  const Arrangement arrangement = ArrangeBacnet(tables);
  EXPECT_FALSE(arrangement.Changed());
  EXPECT_TRUE(arrangement.noRoom.empty());
  EXPECT_EQ(Column(tables.read, R::Position), before);
  EXPECT_EQ(Column(tables.write, W::Position), (std::vector<std::string>{"0", "4"}));
}

// Row numbers in the results count from 1. Row 2 (byte 0) overlaps row 1 (bytes 0 to 3), and row 3
// already holds bytes 4 to 7, so row 2 goes to 8. Row 4 with start bit 3 goes behind it at 9 and
// takes bits 75 to 90, which are bytes 9 to 11. Row 5 at 1438 would end at 1441, past 1439, so it
// follows at 12.
TEST(ArrangeTest, OverlappingRowsMoveBehindTheRowBeforeThemKeepingOrderAndSize) {
  BacnetAccessTable tables(kBacnetIp);
  // As an import that packed both tables from 0 and a hand-made row on top of them.
  Fill<R>(tables.read, {{"0", "4"}, {"0", "1"}, {"4", "4"}, {"2", "2", "3"}, {"1438", "4"}});
  const Arrangement arrangement = ArrangeBacnet(tables);
  EXPECT_EQ(arrangement.moved, (std::vector<PositionChange>{{{MapTable::BacnetRead, 2}, 0, 8},
                                                            {{MapTable::BacnetRead, 4}, 2, 9},
                                                            {{MapTable::BacnetRead, 5}, 1438, 12}}));
  EXPECT_EQ(ArrangementLines(arrangement),
            (std::vector<std::string>{"BACnet_Read row 2: Position 0 to 8", "BACnet_Read row 4: Position 2 to 9",
                                      "BACnet_Read row 5: Position 1438 to 12"}));
  EXPECT_FALSE(Overlaps(tables, false));
  // Sizes and start bits are the rows' own still.
  EXPECT_EQ(Column(tables.read, R::NumByte), (std::vector<std::string>{"4", "1", "4", "2", "4"}));
  EXPECT_EQ(Column(tables.read, R::StartBit), (std::vector<std::string>{"0", "0", "0", "3", "0"}));
}

// The copy is taken before the first call so both calls start from the same rows. Without the
// option, read and write rows may share bytes. With separateReadWrite, only the write rows move.
// Write row 1 goes to 5, after the read row at byte 4, and write row 2 goes to 9, after bytes 5 to
// 8. The read rows stay at 0 and 4.
TEST(ArrangeTest, ReadAndWriteRowsAreKeptApartOnlyWhenAsked) {
  BacnetAccessTable tables(kBacnetIp);
  Fill<R>(tables.read, {{"0", "4"}, {"4", "1"}});
  Fill<W>(tables.write, {{"0", "4"}, {"4", "4"}});
  BacnetAccessTable apart = tables;
  EXPECT_FALSE(ArrangeBacnet(tables).Changed());

  const Arrangement arrangement = ArrangeBacnet(apart, {.separateReadWrite = true});
  EXPECT_EQ(arrangement.moved,
            (std::vector<PositionChange>{{{MapTable::BacnetWrite, 1}, 0, 5}, {{MapTable::BacnetWrite, 2}, 4, 9}}));
  EXPECT_FALSE(Overlaps(apart, true));
  EXPECT_EQ(Column(apart.read, R::Position), (std::vector<std::string>{"0", "4"}));
}

// Row 2 overlaps but is switched off, and row 3 has NByte 0, so neither is placed and nothing
// changes.
TEST(ArrangeTest, SwitchedOffRowsAndRowsWithoutDataStayPut) {
  BacnetAccessTable tables(kBacnetIp);
  Fill<R>(tables.read, {{"0", "4"}, {"0", "4"}, {"0", "0"}});
  tables.read.SetCell(1, R::Enable, "N");
  EXPECT_FALSE(ArrangeBacnet(tables).Changed());
}

// The six 240-byte rows cover bytes 0 to 1439 completely, so the one-byte row at 10 has nowhere to
// go. It is listed in noRoom with the same from and to Position, its cell keeps "10", and the
// arrangement counts as unchanged.
TEST(ArrangeTest, ARowWithoutRoomStaysAndIsReported) {
  BacnetAccessTable tables(kBacnetIp);
  Fill<R>(tables.read,
          {{"0", "240"}, {"240", "240"}, {"480", "240"}, {"720", "240"}, {"960", "240"}, {"1200", "240"}, {"10", "1"}});
  const Arrangement arrangement = ArrangeBacnet(tables);
  EXPECT_FALSE(arrangement.Changed());
  EXPECT_EQ(arrangement.noRoom, (std::vector<PositionChange>{{{MapTable::BacnetRead, 7}, 10, 10}}));
  EXPECT_EQ(tables.read.Cell(6, R::Position), "10");
  EXPECT_EQ(ArrangementLines(arrangement),
            (std::vector<std::string>{"BACnet_Read row 7: no free place, left at Position 10"}));
}

// Two enabled rows both at Position 0 with NByte 4. %EXTRA% marks where a test may insert more
// rows.
constexpr const char* kOverlappingFile =
    "<BACnet_Master_Access><BACnet_Read>"
    "<row Enable=\"Y\" IP_Address_Slave_ID=\"10.0.0.1\" Position=\"0\" StartBit=\"0\" NumByte=\"4\"/>"
    "<row Enable=\"Y\" IP_Address_Slave_ID=\"10.0.0.1\" Position=\"0\" StartBit=\"0\" NumByte=\"4\"/>"
    "%EXTRA%</BACnet_Read><BACnet_Write/></BACnet_Master_Access>";

// Replaces 7 characters, the length of "%EXTRA%". An empty extra just removes the mark.
std::string OverlappingFile(const std::string& extra = {}) {
  std::string text = kOverlappingFile;
  text.replace(text.find("%EXTRA%"), 7, extra);
  return text;
}

// With false, the result still lists the move and shows an overlap-free state in after, but the
// file keeps its exact bytes. With true, the reloaded file has the second row at 4. A third run
// finds nothing to move and does not write.
TEST(ArrangeTest, TheFileIsWrittenOnlyWhenAskedAndWhole) {
  TempDir dir;
  const std::filesystem::path file = WriteFile(dir / "BACnet_Master_Access.xml", OverlappingFile());

  const FileArrangement dry = ArrangeBacnetFile(dir.Path(), {}, false);
  EXPECT_EQ(dry.arrangement.moved.size(), 1U);
  EXPECT_FALSE(dry.written);
  EXPECT_FALSE(dry.after.HasOverlap());
  EXPECT_EQ(ReadFile(file), OverlappingFile());

  const FileArrangement done = ArrangeBacnetFile(dir.Path(), {}, true);
  EXPECT_TRUE(done.written);
  BacnetAccessTable reloaded(kBacnetIp);
  ASSERT_TRUE(LoadBacnetAccess(file, reloaded).Ok());
  EXPECT_EQ(Column(reloaded.read, R::Position), (std::vector<std::string>{"0", "4"}));
  EXPECT_FALSE(ArrangeBacnetFile(dir.Path(), {}, true).written);  // nothing left to move
}

TEST(ArrangeTest, AFileWithRowsTheTablesDropIsNotWritten) {
  TempDir dir;
  // A row behind a row without address: the table ends before it, and saving would lose it.
  const std::string text = OverlappingFile(
      "<row Enable=\"Y\" IP_Address_Slave_ID=\"\"/><row Enable=\"Y\" "
      "IP_Address_Slave_ID=\"10.0.0.2\" Position=\"9\" NumByte=\"1\"/>");
  const std::filesystem::path file = WriteFile(dir / "BACnet_Master_Access.xml", text);
  const FileArrangement result = ArrangeBacnetFile(dir.Path(), {}, true);
  EXPECT_TRUE(result.arrangement.Changed());
  // The rows are still rearranged in memory, but the write is refused, notWritten holds the
  // reason, and the file keeps its exact text.
  EXPECT_FALSE(result.written);
  ASSERT_TRUE(result.notWritten.has_value());
  EXPECT_EQ(ReadFile(file), text);
}

TEST(ArrangeTest, AnUnreadableFileIsReportedAndLeftAlone) {
  TempDir dir;
  const std::filesystem::path file = WriteFile(dir / "BACnet_Master_Access.xml", "<BACnet_Master_Access><BACnet_Read>");
  // The unclosed XML fails to load, so loadError is set and the file is neither arranged nor
  // touched.
  const FileArrangement result = ArrangeBacnetFile(dir.Path(), {}, true);
  ASSERT_TRUE(result.loadError.has_value());
  EXPECT_FALSE(result.written);
  EXPECT_EQ(ReadFile(file), "<BACnet_Master_Access><BACnet_Read>");
}

}  // namespace
}  // namespace kp::test
