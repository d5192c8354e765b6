#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bacnet/BacnetAccess.h"
#include "base/XmlFile.h"
#include "memmap/Occupancy.h"
#include "table/PointTable.h"

namespace kp {

// The exchange-memory map of a configuration: every row the compiler takes from the KNX table and from both
// BACnet tables with the bits it occupies (memmap/Occupancy.h), and what the rows say about each other:
// overlaps within a table, bytes a BACnet row and a KNX row share (how data moves between the networks),
// rows whose data no row of the other side uses, rows beyond the memory. The map only reads the tables.

// The tables of the map, named as the sections of their files.
enum class MapTable : std::uint8_t { BacnetRead, BacnetWrite, Knx };
inline constexpr std::size_t kMapTableCount = 3;

// "BACnet_Read", "BACnet_Write", "KNX_in_Write".
std::string_view MapTableName(MapTable table);
// The bytes a table's rows may use: 1440 for the BACnet tables, 1439 for the KNX table.
std::uint32_t MapTableLimit(MapTable table);

// One row of one table, numbered from 1 as the windows show it.
struct MapRowId {
  MapTable table = MapTable::Knx;
  std::size_t row = 0;

  bool operator==(const MapRowId&) const = default;
  // By table, then by row.
  bool operator<(const MapRowId& other) const { return table != other.table ? table < other.table : row < other.row; }
};

// A row the compiler takes, with its place. Rows without data (NByte 0) are listed with an empty span.
struct MapRow {
  MapRowId id;
  MemorySpan span;
};

enum class FindingKind : std::uint8_t {
  BeyondLimit,      // the row reaches beyond the bytes its table may use
  Overlap,          // two rows of one table hold common bits
  ReadWriteShared,  // a BACnet read row and a BACnet write row share bytes
  Pairing,          // a BACnet row and a KNX row share bytes: data moves between them (information)
  UnusedRead,       // no KNX row uses any byte of a BACnet read row
  UnusedKnx,        // no BACnet row uses any byte of a KNX row
};

// What the map found about a row (and, for the kinds between two rows, the other row), with the bytes
// concerned: the bytes both rows touch for the pairs, the row's bytes otherwise.
struct Finding {
  FindingKind kind = FindingKind::Overlap;
  MapRowId row;
  std::optional<MapRowId> other{};
  std::uint32_t firstByte = 0;
  std::uint32_t endByte = 0;  // one past the last byte

  bool operator==(const Finding&) const = default;
};

// The line the command-line tool prints and the window lists: "BACnet_Read row 2: overlaps BACnet_Read row 1
// on bytes 0 to 3", in the language in use (lang/AddedTexts.h).
std::string FindingLine(const Finding& finding);
// "byte 5" or "bytes 0 to 3" for [first, end).
std::string ByteRangeText(std::uint32_t first, std::uint32_t end);

// Which tables use a byte: one bit per MapTable (1 << table), and kOverlapMark when two rows of one table
// hold common bits in it.
inline constexpr std::uint8_t kOverlapMark = 0x80;
inline constexpr std::uint8_t UsageBit(MapTable table) {
  return static_cast<std::uint8_t>(1U << static_cast<unsigned>(table));
}

struct MemoryMap {
  std::vector<MapRow> rows;       // BACnet read rows, write rows, KNX rows, each in row order
  std::vector<Finding> findings;  // by kind, then by row
  std::array<std::uint8_t, kExchangeMemoryBytes> usage{};

  bool HasOverlap() const;
  // The rows that touch `byte`, in the order of `rows`.
  std::vector<MapRowId> RowsAt(std::uint32_t byte) const;
  const MapRow* Find(MapRowId id) const;
};

// The tables a map is drawn from; nullptr: the table is absent. Each table counts up to its first empty key
// (the rows its window shows and saves), and of those the rows the compiler takes.
struct MapTables {
  const PointTable* bacnetRead = nullptr;
  const PointTable* bacnetWrite = nullptr;
  const PointTable* knx = nullptr;
};

MemoryMap BuildMemoryMap(const MapTables& tables);

// The point tables of a configuration folder, loaded as their windows load them (the BACnet tables keyed by
// the BACnet type of ParGen.xml, BACnet/IP when it cannot be read). A missing file is an empty table; a file
// that could not be loaded whole is named in `errors`, with the rows read before the fault kept.
struct ConfigurationTables {
  ConfigurationTables();

  BacnetAccessTable bacnet;
  PointTable knx;
  std::vector<LoadError> errors;

  MapTables Tables() const { return {&bacnet.read, &bacnet.write, &knx}; }
};
void LoadConfigurationTables(const std::filesystem::path& projectDir, ConfigurationTables& tables);

}  // namespace kp
