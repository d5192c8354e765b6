#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "bacnet/BacnetAccess.h"
#include "base/XmlFile.h"
#include "memmap/MemoryMap.h"

namespace kp {

// Arranging the BACnet rows in the exchange memory: the rows the compiler takes are given Positions so that no
// two rows of one BACnet table hold common bits (and, when asked, no read row shares a byte with a write row).
// Rows keep their order in the tables, their NByte and their Start Bit; a row that collides with none of the
// rows before it, within the memory, keeps its Position, so nothing moves where nothing overlaps. A row that
// must move takes the first free place after the row before it in its table (else the first free place at
// all). KNX rows are not touched: the list of moves tells which KNX Positions to match.

struct ArrangeOptions {
  bool separateReadWrite = false;  // read rows and write rows share no byte
};

struct PositionChange {
  MapRowId row;
  std::uint32_t from = 0;
  std::uint32_t to = 0;

  bool operator==(const PositionChange&) const = default;
};

struct Arrangement {
  std::vector<PositionChange> moved;   // by table, then row
  std::vector<PositionChange> noRoom;  // rows that found no free place: left where they were (from == to)

  bool Changed() const { return !moved.empty(); }
};

// Arranges the rows up to the first empty key of both tables, changing only the Position cells of the rows
// that move.
Arrangement ArrangeBacnet(BacnetAccessTable& tables, const ArrangeOptions& options = {});

// One line per move and per row without room ("BACnet_Read row 2: Position 0 to 4").
std::vector<std::string> ArrangementLines(const Arrangement& arrangement);

// The arrangement of a configuration folder's BACnet_Master_Access.xml (keyed by the BACnet type of its
// ParGen.xml), written back only when `write` and something moved.
struct FileArrangement {
  Arrangement arrangement;
  std::optional<LoadError> loadError{};  // a table file could not be read whole: nothing arranged
  // Why the arrangement was not written although asked: the file held rows the tables do not keep (behind
  // the first empty key or beyond 512 rows), which saving would drop, or the save failed.
  std::optional<std::string> notWritten{};
  bool written = false;
  MemoryMap after;  // the map with the arranged BACnet rows and the KNX rows of the folder
};
FileArrangement ArrangeBacnetFile(const std::filesystem::path& projectDir, const ArrangeOptions& options, bool write);

}  // namespace kp
