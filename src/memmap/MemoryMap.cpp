/*
 * Builds the exchange-memory map from the three point tables, and loads those tables from a
 * configuration folder. BuildMemoryMap collects the compiled rows with AddRows and turns each row
 * with data into a bit interval and a byte interval for its table. It marks the usage array and
 * then finds the meetings by sweeping intervals sorted by start: bit overlaps within one table,
 * bytes shared by read and write, and bytes shared by each BACnet table and the KNX table. Rows
 * that never pair become unused findings, and the findings are sorted at the end; FindingLine
 * turns each one into text.
 */
#include "memmap/MemoryMap.h"

#include <algorithm>
#include <utility>

#include "app/Workspace.h"
#include "knx/KnxAccess.h"
#include "lang/AddedTexts.h"
#include "table/TableDocument.h"

namespace kp {
namespace {

// A run [start, end) of bits or bytes of one row of the map (its index in MemoryMap::rows).
struct Interval {
  std::uint32_t start;
  std::uint32_t end;
  std::size_t index;
};

// Equal starts are ordered by row index, so the order of sorted intervals, and therefore of
// reported pairs, does not depend on how std::sort treats equal elements.
bool ByStart(const Interval& a, const Interval& b) {
  return a.start != b.start ? a.start < b.start : a.index < b.index;
}

// Intervals are half-open, so one ending exactly at `at` does not meet one starting there: [0,4)
// and [4,8) are no pair.
void DropEnded(std::vector<Interval>& active, std::uint32_t at) {
  std::erase_if(active, [at](const Interval& item) { return item.end <= at; });
}

// Every pair of intervals of one list that meet, once, the earlier-starting one first: a sweep in start order
// that keeps the intervals still running.
template <typename Report>
void ForEachMeetingPair(std::vector<Interval> items, Report report) {
  // Because items arrive in start order, each interval still active after DropEnded started no
  // later than the new item and ends after its start, so it meets it. Each pair is reported once,
  // when its later-starting member arrives.
  std::sort(items.begin(), items.end(), ByStart);
  std::vector<Interval> active;
  for (const Interval& item : items) {
    DropEnded(active, item.start);
    for (const Interval& running : active) report(running.index, item.index);
    active.push_back(item);
  }
}

// Every pair of an interval of `a` and one of `b` that meet, once, as (index in a, index in b).
template <typename Report>
void ForEachMeetingPairBetween(std::vector<Interval> a, std::vector<Interval> b, Report report) {
  std::sort(a.begin(), a.end(), ByStart);
  std::sort(b.begin(), b.end(), ByStart);
  std::vector<Interval> activeA;
  std::vector<Interval> activeB;
  std::size_t i = 0;
  std::size_t j = 0;
  while (i < a.size() || j < b.size()) {
    // On equal starts the `a` interval is taken first; the `b` interval with that start then finds
    // it in activeA, so the pair is reported once and not twice.
    const bool takeA = j == b.size() || (i < a.size() && a[i].start <= b[j].start);
    const Interval item = takeA ? a[i++] : b[j++];
    std::vector<Interval>& other = takeA ? activeB : activeA;
    // Each side's active list is pruned only when an item of the other side arrives, because only
    // that side is compared against it.
    DropEnded(other, item.start);
    for (const Interval& running : other) {
      if (takeA) {
        report(item.index, running.index);
      } else {
        report(running.index, item.index);
      }
    }
    (takeA ? activeA : activeB).push_back(item);
  }
}

void AddRows(const PointTable* table, MapTable id, bool (*compiled)(std::string_view), MemorySpan (*span)(RowRef),
             std::vector<MapRow>& rows) {
  // An absent table adds no rows.
  if (table == nullptr) return;
  const std::size_t used = table->UsedRows();
  for (std::size_t row = 0; row < used; ++row) {
    const RowRef ref = table->Row(row);
    if (!compiled(ref[0])) continue;  // Enable, the first column of every table of the map
    // Rows are numbered from 1, and a row without data is still listed, with its empty span.
    rows.push_back({.id = {id, row + 1}, .span = span(ref)});
  }
}

std::string RowText(MapRowId id) { return AddedText(Added::MemoryMapRow, MapTableName(id.table), id.row); }

}  // namespace

// KNX leaves the switch and takes the name after it, so every path returns a name.
std::string_view MapTableName(MapTable table) {
  switch (table) {
    case MapTable::BacnetRead:
      return "BACnet_Read";
    case MapTable::BacnetWrite:
      return "BACnet_Write";
    case MapTable::Knx:
      break;
  }
  return "KNX_in_Write";
}

std::uint32_t MapTableLimit(MapTable table) {
  return table == MapTable::Knx ? kKnxExchangeBytes : kExchangeMemoryBytes;
}

std::string ByteRangeText(std::uint32_t first, std::uint32_t end) {
  // A one-byte or empty range names a single byte: [5,6) gives "byte 5", while [0,4) gives "bytes
  // 0 to 3".
  if (end <= first + 1) return AddedText(Added::MemoryMapByte, first);
  return AddedText(Added::MemoryMapBytes, first, end - 1);
}

std::string FindingLine(const Finding& finding) {
  const std::string row = RowText(finding.row);
  const std::string bytes = ByteRangeText(finding.firstByte, finding.endByte);
  const std::string other = finding.other ? RowText(*finding.other) : std::string{};
  switch (finding.kind) {
    case FindingKind::BeyondLimit:
      // The limit minus one is the last byte the row's table may use.
      return AddedText(Added::MemoryMapBeyondLimit, row, bytes, MapTableLimit(finding.row.table) - 1);
    case FindingKind::Overlap:
      return AddedText(Added::MemoryMapOverlap, row, other, bytes);
    case FindingKind::ReadWriteShared:
      return AddedText(Added::MemoryMapReadWriteShared, row, bytes, other);
    case FindingKind::Pairing:
      return AddedText(Added::MemoryMapPairing, row, other, bytes);
    case FindingKind::UnusedRead:
      return AddedText(Added::MemoryMapUnusedRead, row, bytes);
    case FindingKind::UnusedKnx:
      break;
  }
  return AddedText(Added::MemoryMapUnusedKnx, row, bytes);
}

bool MemoryMap::HasOverlap() const {
  return std::any_of(findings.begin(), findings.end(),
                     [](const Finding& finding) { return finding.kind == FindingKind::Overlap; });
}

// Rows without data are skipped; a row touches `byte` when it lies in its half-open byte range.
std::vector<MapRowId> MemoryMap::RowsAt(std::uint32_t byte) const {
  std::vector<MapRowId> ids;
  for (const MapRow& row : rows) {
    if (!row.span.Empty() && row.span.FirstByte() <= byte && byte < row.span.EndByte()) ids.push_back(row.id);
  }
  return ids;
}

// Linear search; nullptr when no row carries `id`.
const MapRow* MemoryMap::Find(MapRowId id) const {
  const auto found = std::find_if(rows.begin(), rows.end(), [&id](const MapRow& row) { return row.id == id; });
  return found != rows.end() ? &*found : nullptr;
}

MemoryMap BuildMemoryMap(const MapTables& tables) {
  MemoryMap map;
  // The order of these calls gives `rows` its order: read, write, then KNX, so index order matches
  // MapRowId order.
  AddRows(tables.bacnetRead, MapTable::BacnetRead, BacnetRowCompiled, BacnetReadRowSpan, map.rows);
  AddRows(tables.bacnetWrite, MapTable::BacnetWrite, BacnetRowCompiled, BacnetWriteRowSpan, map.rows);
  AddRows(tables.knx, MapTable::Knx, KnxRowCompiled, KnxRowSpan, map.rows);

  // The rows with data, by table, as runs of bits and of bytes.
  std::array<std::vector<Interval>, kMapTableCount> bits;
  std::array<std::vector<Interval>, kMapTableCount> bytes;
  for (std::size_t index = 0; index < map.rows.size(); ++index) {
    const MapRow& row = map.rows[index];
    // A row without data takes part in no finding at all, not even as unused (see the same test
    // below).
    if (row.span.Empty()) continue;
    const auto table = static_cast<std::size_t>(row.id.table);
    bits[table].push_back({row.span.firstBit, row.span.EndBit(), index});
    bytes[table].push_back({row.span.FirstByte(), row.span.EndByte(), index});
    // Usage is clipped to the memory, so a row past its end marks only the bytes within it; the
    // BeyondLimit finding then covers the whole row.
    const std::uint32_t end = std::min(row.span.EndByte(), kExchangeMemoryBytes);
    for (std::uint32_t byte = row.span.FirstByte(); byte < end; ++byte) map.usage[byte] |= UsageBit(row.id.table);
    if (row.span.EndByte() > MapTableLimit(row.id.table)) {
      map.findings.push_back({.kind = FindingKind::BeyondLimit,
                              .row = row.id,
                              .firstByte = row.span.FirstByte(),
                              .endByte = row.span.EndByte()});
    }
  }

  // A pair of rows, the earlier one in table order as the finding's row.
  const auto addPair = [&map](FindingKind kind, std::size_t a, std::size_t b) {
    const MemorySpan& first = map.rows[a].span;
    const MemorySpan& second = map.rows[b].span;
    MemorySpan common{};
    // Only called for pairs the sweeps found meeting, so the common end lies above the common
    // start. For an overlap, bits 0 to 11 and 8 to 19 give firstBit 8, bitCount 4, byte 1.
    common.firstBit = std::max(first.firstBit, second.firstBit);
    if (kind == FindingKind::Overlap) {
      common.bitCount = std::min(first.EndBit(), second.EndBit()) - common.firstBit;
    } else {
      // Rows of two tables meet on whole bytes.
      common.firstBit = std::max(first.FirstByte(), second.FirstByte()) * 8U;
      common.bitCount = std::min(first.EndByte(), second.EndByte()) * 8U - common.firstBit;
    }
    // The sweeps report the earlier-starting row first; swapping makes the finding's row the
    // earlier one by table, then row.
    if (map.rows[b].id < map.rows[a].id) std::swap(a, b);
    map.findings.push_back({.kind = kind,
                            .row = map.rows[a].id,
                            .other = map.rows[b].id,
                            .firstByte = common.FirstByte(),
                            .endByte = common.EndByte()});
    return common;
  };

  for (std::size_t table = 0; table < kMapTableCount; ++table) {
    ForEachMeetingPair(bits[table], [&](std::size_t a, std::size_t b) {
      const MemorySpan common = addPair(FindingKind::Overlap, a, b);
      // Only the bytes of the common bits carry the overlap mark, clipped to the memory like the
      // usage bits.
      const std::uint32_t end = std::min(common.EndByte(), kExchangeMemoryBytes);
      for (std::uint32_t byte = common.FirstByte(); byte < end; ++byte) map.usage[byte] |= kOverlapMark;
    });
  }

  const auto read = static_cast<std::size_t>(MapTable::BacnetRead);
  const auto write = static_cast<std::size_t>(MapTable::BacnetWrite);
  const auto knx = static_cast<std::size_t>(MapTable::Knx);
  // Read/write sharing is always reported, whether or not the arrangement kept the tables apart.
  ForEachMeetingPairBetween(bytes[read], bytes[write],
                            [&](std::size_t a, std::size_t b) { addPair(FindingKind::ReadWriteShared, a, b); });
  // Both rows of any BACnet–KNX byte sharing count as paired, the write rows included.
  std::vector<bool> paired(map.rows.size(), false);
  for (const std::size_t side : {read, write}) {
    ForEachMeetingPairBetween(bytes[side], bytes[knx], [&](std::size_t a, std::size_t b) {
      addPair(FindingKind::Pairing, a, b);
      paired[a] = true;
      paired[b] = true;
    });
  }
  for (std::size_t index = 0; index < map.rows.size(); ++index) {
    const MapRow& row = map.rows[index];
    // Write rows are never reported as unused; only read rows and KNX rows are.
    if (row.span.Empty() || paired[index] || row.id.table == MapTable::BacnetWrite) continue;
    map.findings.push_back({.kind = row.id.table == MapTable::Knx ? FindingKind::UnusedKnx : FindingKind::UnusedRead,
                            .row = row.id,
                            .firstByte = row.span.FirstByte(),
                            .endByte = row.span.EndByte()});
  }

  // An absent `other` sorts before any row, so single-row findings of a kind and row come first.
  std::sort(map.findings.begin(), map.findings.end(), [](const Finding& a, const Finding& b) {
    return std::tie(a.kind, a.row, a.other) < std::tie(b.kind, b.row, b.other);
  });
  return map;
}

// Only the KNX table needs its schema here.
ConfigurationTables::ConfigurationTables() : knx(KnxWriteSchema()) {}

void LoadConfigurationTables(const std::filesystem::path& projectDir, ConfigurationTables& tables) {
  Workspace project;
  project.projectDir = projectDir;
  project.SetFiles();
  // Errors are cleared so that reloading into the same object reports only this load. The BACnet
  // type is set before the BACnet file is loaded, so the tables are keyed by it when the rows are
  // read.
  tables.errors.clear();
  tables.bacnet.SetBacnetType(ReadBacnetType(project.ParGenPath()).value_or(kBacnetIp));
  TableDocument bacnet(BacnetAccessBinding(), {&tables.bacnet.read, &tables.bacnet.write});
  if (const TableLoad& load = bacnet.Load(project.BACnetAccessPath()); load.error) tables.errors.push_back(*load.error);
  // The KNX file fills only the second target. Both files are loaded even when the first fails,
  // and each failure is listed.
  TableDocument knx(KnxAccessBinding(), {nullptr, &tables.knx});
  if (const TableLoad& load = knx.Load(project.KnxAccessPath()); load.error) tables.errors.push_back(*load.error);
}

}  // namespace kp
