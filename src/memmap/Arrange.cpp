#include "memmap/Arrange.h"

#include <array>
#include <utility>

#include "app/Workspace.h"
#include "knx/KnxAccess.h"
#include "lang/AddedTexts.h"
#include "table/TableDocument.h"

namespace kp {
namespace {

// The bits of byte `byte` that `span` holds, as a mask of that byte.
std::uint8_t MaskIn(const MemorySpan& span, std::uint32_t byte) {
  const std::uint32_t low = std::max(span.firstBit, byte * 8U) - byte * 8U;
  const std::uint32_t high = std::min(span.EndBit(), byte * 8U + 8U) - byte * 8U;
  return static_cast<std::uint8_t>(((1U << high) - 1U) & ~((1U << low) - 1U));
}

// The exchange memory as the arrangement fills it: the bits each BACnet table holds.
class Occupied {
 public:
  explicit Occupied(bool separate) : separate_(separate) {}

  // The first byte where `span` would collide with what is held, or nothing when it fits within the memory.
  // A span past the memory collides at the memory's end.
  std::optional<std::uint32_t> Collision(std::size_t table, const MemorySpan& span) const {
    if (span.EndByte() > kExchangeMemoryBytes) return kExchangeMemoryBytes;
    for (std::uint32_t byte = span.FirstByte(); byte < span.EndByte(); ++byte) {
      if ((bits_[table][byte] & MaskIn(span, byte)) != 0) return byte;
      if (separate_ && bits_[1 - table][byte] != 0) return byte;
    }
    return std::nullopt;
  }

  void Hold(std::size_t table, const MemorySpan& span) {
    for (std::uint32_t byte = span.FirstByte(); byte < span.EndByte(); ++byte) {
      bits_[table][byte] = static_cast<std::uint8_t>(bits_[table][byte] | MaskIn(span, byte));
    }
  }

 private:
  bool separate_;
  std::array<std::array<std::uint8_t, kExchangeMemoryBytes>, 2> bits_{};
};

// The span of a row moved to byte `position`, its Start Bit and size kept.
MemorySpan MovedTo(const MemorySpan& span, std::uint32_t startBit, std::uint32_t position) {
  return {.firstBit = position * 8U + startBit, .bitCount = span.bitCount};
}

// The first Position from `from` on where the row fits, or nothing.
std::optional<std::uint32_t> FreePlace(const Occupied& occupied, std::size_t table, const MemorySpan& span,
                                       std::uint32_t startBit, std::uint32_t from) {
  std::uint32_t position = from;
  while (position < kExchangeMemoryBytes) {
    const MemorySpan candidate = MovedTo(span, startBit, position);
    if (candidate.EndByte() > kExchangeMemoryBytes) return std::nullopt;
    const std::optional<std::uint32_t> collision = occupied.Collision(table, candidate);
    if (!collision) return position;
    // A byte the candidate covers whole collides with every candidate up to the one that starts there.
    const bool whole = MaskIn(candidate, *collision) == 0xFF;
    position = whole && *collision > position ? *collision : position + 1;
  }
  return std::nullopt;
}

struct Pending {
  std::size_t row;
  MemorySpan span;
  std::uint32_t startBit;
  std::uint32_t position;
};

void ArrangeTable(PointTable& table, std::size_t table01, std::size_t positionColumn, std::size_t startBitColumn,
                  std::size_t numByteColumn, Occupied& occupied, Arrangement& arrangement) {
  const MapTable id = table01 == 0 ? MapTable::BacnetRead : MapTable::BacnetWrite;
  std::vector<Pending> rows;
  const std::size_t used = table.UsedRows();
  for (std::size_t row = 0; row < used; ++row) {
    if (!BacnetRowCompiled(table.Cell(row, 0))) continue;
    const BacnetPlacement placement = ReadBacnetPlacement(
        table.Cell(row, positionColumn), table.Cell(row, startBitColumn), table.Cell(row, numByteColumn));
    const MemorySpan span = placement.Span();
    if (span.Empty()) continue;
    rows.push_back({row, span, placement.startBit, placement.position});
  }

  // First the rows that collide with none before them keep their place; then the others, in table order,
  // take the first free place after the row before them.
  std::vector<bool> kept(rows.size(), false);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (occupied.Collision(table01, rows[i].span)) continue;
    occupied.Hold(table01, rows[i].span);
    kept[i] = true;
  }
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (kept[i]) continue;
    Pending& row = rows[i];
    const std::uint32_t after = i > 0 ? rows[i - 1].span.EndByte() : 0;
    std::optional<std::uint32_t> place = FreePlace(occupied, table01, row.span, row.startBit, after);
    if (!place && after > 0) place = FreePlace(occupied, table01, row.span, row.startBit, 0);
    const MapRowId rowId{id, row.row + 1};
    if (!place) {
      arrangement.noRoom.push_back({rowId, row.position, row.position});
      continue;
    }
    row.span = MovedTo(row.span, row.startBit, *place);
    occupied.Hold(table01, row.span);
    table.SetCell(row.row, positionColumn, std::to_string(*place));
    arrangement.moved.push_back({rowId, row.position, *place});
    row.position = *place;
  }
}

}  // namespace

Arrangement ArrangeBacnet(BacnetAccessTable& tables, const ArrangeOptions& options) {
  Arrangement arrangement;
  Occupied occupied(options.separateReadWrite);
  using R = BacnetReadColumn;
  using W = BacnetWriteColumn;
  ArrangeTable(tables.read, 0, R::Position, R::StartBit, R::NumByte, occupied, arrangement);
  ArrangeTable(tables.write, 1, W::Position, W::StartBit, W::NumByte, occupied, arrangement);
  return arrangement;
}

std::vector<std::string> ArrangementLines(const Arrangement& arrangement) {
  std::vector<std::string> lines;
  const auto rowText = [](MapRowId id) { return AddedText(Added::MemoryMapRow, MapTableName(id.table), id.row); };
  for (const PositionChange& change : arrangement.moved) {
    lines.push_back(AddedText(Added::MemoryMapMoved, rowText(change.row), change.from, change.to));
  }
  for (const PositionChange& change : arrangement.noRoom) {
    lines.push_back(AddedText(Added::MemoryMapNoRoom, rowText(change.row), change.from));
  }
  return lines;
}

FileArrangement ArrangeBacnetFile(const std::filesystem::path& projectDir, const ArrangeOptions& options, bool write) {
  FileArrangement result;
  ConfigurationTables tables;
  LoadConfigurationTables(projectDir, tables);
  Workspace project;
  project.projectDir = projectDir;
  project.SetFiles();
  const std::filesystem::path file = project.BACnetAccessPath();
  if (!tables.errors.empty()) {
    result.loadError = tables.errors.front();
    return result;
  }
  // The document of the file again, to know what the tables did not keep and to save through it.
  BacnetAccessTable bacnet(tables.bacnet.BacnetType());
  TableDocument document(BacnetAccessBinding(), {&bacnet.read, &bacnet.write});
  const TableLoad& load = document.Load(file);
  result.arrangement = ArrangeBacnet(bacnet, options);
  tables.bacnet.read = bacnet.read;
  tables.bacnet.write = bacnet.write;
  result.after = BuildMemoryMap(tables.Tables());
  if (!write || !result.arrangement.Changed()) return result;

  const bool dropsRows = load.rowsBeyondCapacity > 0 ||
                         (load.rowsRead.size() == 2 &&
                          (load.rowsRead[0] > bacnet.read.UsedRows() || load.rowsRead[1] > bacnet.write.UsedRows()));
  if (dropsRows || document.ReplaceNeedsAsking()) {
    result.notWritten = AddedText(Added::MemoryMapArrangeRefused, file.string());
    return result;
  }
  if (std::optional<std::string> error = document.Save(file)) {
    result.notWritten = std::move(*error);
    return result;
  }
  result.written = true;
  return result;
}

}  // namespace kp
