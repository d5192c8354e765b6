/*
 * Turns the EDE objects marked in the import window into rows of the read and write point tables,
 * then counts what the user should be told about them. PlaceEdeObjects makes one Cursor per table.
 * Each Cursor starts at the table's first row without an address and at the largest Position +
 * NByte in use. Each marked object fills the next row through Fill and moves the position on by
 * the bytes that EdeObjectMapping gives its type. After both tables are filled,
 * CountRepeatsAndOverlaps compares the new rows with the earlier ones, and EdePlacementNotice
 * turns the counts into lines of text.
 */
#include "bacnet/EdeImport.h"

#include <algorithm>
#include <set>
#include <tuple>

#include "base/NumberRule.h"
#include "lang/AddedTexts.h"
#include "memmap/Occupancy.h"

namespace kp {
namespace {

// The storage column of an attribute of the table's schema.
std::size_t ColumnOf(const PointTable& table, std::string_view attribute) {
  // A linear search by attribute name; when the schema has no such attribute the result is
  // columns.size().
  const std::vector<ColumnSpec>& columns = table.Schema().columns;
  for (std::size_t c = 0; c < columns.size(); ++c) {
    if (columns[c].attribute == attribute) return c;
  }
  return columns.size();
}

// The cells of a new row, by attribute; the others stay empty.
struct NewRow {
  const TBACnet_Var& object;
  const EdeObjectCells& cells;
  std::string_view address;
  std::int64_t position;
};

void Fill(PointTable& table, std::size_t row, const NewRow& values, bool write) {
  // The mnemonic joins name and description, so "AI1" and "Room" give "AI1 - Room".
  const std::string mnemonic = values.object.object_name + " - " + values.object.description;
  // Every cell is cleared first, so a reused row behind the table's end keeps nothing of what it
  // held, and attributes not set below stay empty.
  for (std::size_t c = 0; c < table.Schema().columns.size(); ++c) table.SetCell(row, c, {});
  const auto set = [&](std::string_view attribute, std::string text) {
    table.SetCell(row, ColumnOf(table, attribute), std::move(text));
  };
  set("Enable", "Y");
  set("IP_Address_Slave_ID", std::string(values.address));
  set("Object_Type", values.cells.objectType);
  set("Instance", std::to_string(values.object.object_instance));
  set("Property", std::string(kPresentValue));
  set("NumByte", std::to_string(values.cells.bytes));
  set("Enable_Destination", "N");
  set("PollTime", "1000");
  set("MaxError", "0");
  set("Position", std::to_string(values.position));
  set("StartBit", "0");
  set("Mnemonic", mnemonic);
  // Only write-table rows get a data type, priority and the two trigger flags; read rows leave
  // them empty.
  if (write) {
    set("Data_Type", values.cells.dataType);
    set("Priority", "0");
    set("OnChange", "N");
    set("OnTimer", "N");
  }
}

// Where the next rows of one table go.
struct Cursor {
  PointTable& table;
  bool write;
  std::size_t row;
  std::int64_t position;
  EdeTablePlacement result;

  // Row and position are taken once, from the table as it was before the import; firstRow tells
  // CountRepeatsAndOverlaps where the new rows begin.
  Cursor(PointTable& t, bool w) : table(t), write(w), row(EdeFreeRow(t)), position(EdeNextPosition(t)) {
    result.firstRow = row;
  }

  void Place(const TBACnet_Var& object, std::string_view address) {
    // With no row left, the object only counts as left out and the position does not move; every
    // later object for this table is left out too.
    if (row >= table.RowCount()) {
      ++result.leftOut;
      return;
    }
    const EdeObjectCells cells = EdeObjectMapping(object.object_type);
    Fill(table, row, {object, cells, address, position}, write);
    // A row at position P with N bytes takes bytes P to P+N-1. With a last position L, a 4-byte
    // row at L-1 ends at L+2, so it is counted here, yet it is still placed and the position still
    // advances.
    if (position + cells.bytes > kBacnetLastPosition + 1) ++result.beyondMemory;
    position += cells.bytes;
    ++row;
    ++result.placed;
  }
};

// What makes two rows the same point: address, object type, instance and property, without surrounding
// blanks, the names in upper case (as validation compares them).
using RowKey = std::tuple<std::string, std::string, std::string, std::string>;

// Trims first and then upper-cases ASCII letters, so " analog input" and "Analog Input" give the
// same text.
std::string Upper(std::string_view text) {
  std::string out(Trim(text));
  for (char& c : out) c = UpperAscii(c);
  return out;
}

// Address and instance are only trimmed, while object type and property are also upper-cased.
RowKey KeyOf(const PointTable& table, std::size_t row) {
  return {std::string(Trim(table.Cell(row, ColumnOf(table, "IP_Address_Slave_ID")))),
          Upper(table.Cell(row, ColumnOf(table, "Object_Type"))),
          std::string(Trim(table.Cell(row, ColumnOf(table, "Instance")))),
          Upper(table.Cell(row, ColumnOf(table, "Property")))};
}

// The new rows [first, first + count) that repeat a row before `first`, and those whose bytes overlap the
// bytes of another row of the table up to its first row without an address.
void CountRepeatsAndOverlaps(const PointTable& table, EdeTablePlacement& result) {
  const std::size_t first = result.firstRow;
  const std::size_t last = first + result.placed;
  std::set<RowKey> before;
  // Only rows before the first new row are keys for repeats, so a new row repeating another new
  // row is not counted.
  for (std::size_t row = 0; row < first; ++row) before.insert(KeyOf(table, row));
  // The scan for overlaps goes past the new rows for as long as rows still have an address; rows
  // behind the next row without one are ignored.
  std::size_t end = last;
  while (end < table.RowCount() && !Trim(table.Cell(end, ColumnOf(table, "IP_Address_Slave_ID"))).empty()) ++end;
  // The bytes of a row as the image compiler places it (the exchange-memory model's answer).
  const auto span = [&](std::size_t row) {
    return BacnetSpan(table.Cell(row, ColumnOf(table, "Position")), table.Cell(row, ColumnOf(table, "StartBit")),
                      table.Cell(row, ColumnOf(table, "NumByte")));
  };
  std::vector<MemorySpan> others;  // the places of the rows that were there before, in use
  // Holds every earlier row up to end except the new ones, and drops rows whose span is empty.
  for (std::size_t row = 0; row < end; ++row) {
    if (row >= first && row < last) continue;
    if (const MemorySpan place = span(row); !place.Empty()) others.push_back(place);
  }
  for (std::size_t row = first; row < last; ++row) {
    if (before.contains(KeyOf(table, row))) ++result.alreadyPresent;
    // The imported rows are packed one after the other and never overlap each other; only the rows that
    // were there before can be in their way.
    const MemorySpan place = span(row);
    // Each new row counts once, however many earlier rows it meets.
    if (std::any_of(others.begin(), others.end(), [&](const MemorySpan& other) { return place.SharesBytes(other); })) {
      ++result.overlapping;
    }
  }
}

// Gives no line for a count of zero. Otherwise it picks the singular or the plural text and passes
// the count, the table name and any further values to AddedText.
void Note(std::vector<std::string>& lines, std::size_t count, Added one, Added many, std::string_view table,
          auto... more) {
  if (count == 0) return;
  lines.push_back(AddedText(count == 1 ? one : many, count, table, more...));
}

void NoteTable(std::vector<std::string>& lines, const EdeTablePlacement& table, Added name) {
  const std::string_view n = AddedText(name);
  // The left-out text also names the table's row count, and the beyond-memory text names the last
  // position.
  Note(lines, table.leftOut, Added::EdeLeftOutOne, Added::EdeLeftOutMany, n, kBacnetRows);
  Note(lines, table.beyondMemory, Added::EdeBeyondMemoryOne, Added::EdeBeyondMemoryMany, n, kBacnetLastPosition);
  Note(lines, table.alreadyPresent, Added::EdeAlreadyPresentOne, Added::EdeAlreadyPresentMany, n);
  Note(lines, table.overlapping, Added::EdeOverlapOne, Added::EdeOverlapMany, n);
}

}  // namespace

// The cases are exactly the types that IsImportableObjectType accepts; any other type gives an
// empty name, "Null" and 4 bytes.
EdeObjectCells EdeObjectMapping(std::int32_t objectType) {
  switch (objectType) {
    case 0:
      return {"Analog Input", "Real", 4};
    case 1:
      return {"Analog Output", "Real", 4};
    case 2:
      return {"Analog Value", "Real", 4};
    case 3:
      return {"Binary Input", "Enumerated", 1};
    case 4:
      return {"Binary Output", "Enumerated", 1};
    case 5:
      return {"Binary Value", "Enumerated", 1};
    case 13:
      return {"Multi-State Input", "Unsigned Int", 4};
    case 14:
      return {"Multi-State Output", "Unsigned Int", 4};
    case 19:
      return {"Multi-State Value", "Unsigned Int", 4};
    case 21:
      return {"Life Safety Point", "Enumerated", 2};
    case 22:
      return {"Life Safety Zone", "Enumerated", 2};
    case 23:
      return {"Accumulator", "Unsigned Int", 4};
    case 45:
      return {"Integer Value", "Signed Int", 4};
    case 46:
      return {"Large Analog Value", "Double", 8};
    case 48:
      return {"Positive Integer Value", "Unsigned Int", 4};
    default:
      return {"", "Null", 4};
  }
}

std::size_t EdeFreeRow(const PointTable& table) {
  const std::size_t address = ColumnOf(table, "IP_Address_Slave_ID");
  for (std::size_t row = 0; row < table.RowCount(); ++row) {
    if (Trim(table.Cell(row, address)).empty()) return row;
  }
  return table.RowCount();
}

std::int64_t EdeNextPosition(const PointTable& table) {
  const std::size_t address = ColumnOf(table, "IP_Address_Slave_ID");
  const std::size_t position = ColumnOf(table, "Position");
  const std::size_t bytes = ColumnOf(table, "NumByte");
  // Rows without an address, or with a Position or NByte that is not a number or is negative, are
  // skipped. Rows at 0 with 4 bytes and at 10 with 1 byte give 11, and the gap between them is not
  // reused.
  std::int64_t next = 0;
  for (std::size_t row = 0; row < table.RowCount(); ++row) {
    if (Trim(table.Cell(row, address)).empty()) continue;
    const std::optional<std::int32_t> p = ParseNumber(table.Cell(row, position));
    const std::optional<std::int32_t> n = ParseNumber(table.Cell(row, bytes));
    if (!p || !n || *p < 0 || *n < 0) continue;
    next = std::max(next, std::int64_t{*p} + *n);
  }
  return next;
}

EdePlacement PlaceEdeObjects(const std::vector<TBACnet_Var>& objects, std::string_view address,
                             BacnetAccessTable& tables) {
  // Both cursors are made before anything is placed. An object marked both read and write gets a
  // row in each table, each at that table's own position.
  Cursor read(tables.read, false);
  Cursor write(tables.write, true);
  for (const TBACnet_Var& object : objects) {
    if (!object.import) continue;
    if (object.read) read.Place(object, address);
    if (object.write) write.Place(object, address);
  }
  // Runs after the loop, because it needs the final placed count of each table.
  CountRepeatsAndOverlaps(tables.read, read.result);
  CountRepeatsAndOverlaps(tables.write, write.result);
  return {read.result, write.result};
}

std::string EdePlacementNotice(const EdePlacement& placement) {
  std::vector<std::string> lines;
  NoteTable(lines, placement.read, Added::EdeReadTable);
  NoteTable(lines, placement.write, Added::EdeWriteTable);
  std::string text;
  // The lines are joined by newlines, read-table notes first and then write-table notes.
  for (const std::string& line : lines) text += (text.empty() ? "" : "\n") + line;
  return text;
}

}  // namespace kp
