#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "bacnet/BacnetAccess.h"
#include "bacnet/Ede.h"

namespace kp {

// Turning the objects chosen in the EDE import window into rows of the BACnet point table. Each table is
// filled on its own: from its first row without an address on, at its next free position of the exchange
// memory, one row per object marked for it.

// The cells an EDE object type gives its rows: the Object Type name, the Data Type of a write row and the
// bytes it takes in the exchange memory (its NByte).
struct EdeObjectCells {
  const char* objectType;
  const char* dataType;
  int bytes;
};
EdeObjectCells EdeObjectMapping(std::int32_t objectType);

// The first row (0-based) whose address cell is empty after trimming; RowCount() when every row has one.
std::size_t EdeFreeRow(const PointTable& table);
// The largest Position + NByte over the rows with an address whose Position and NByte are both numbers of 0
// or more (every row of the table counts, also those behind its end); 0 when there is none.
std::int64_t EdeNextPosition(const PointTable& table);

// What the import did to one table.
struct EdeTablePlacement {
  std::size_t firstRow = 0;        // the free row the import started at (0-based)
  std::size_t placed = 0;          // rows filled
  std::size_t leftOut = 0;         // objects marked for the table that found no row within its 512 rows
  std::size_t beyondMemory = 0;    // placed rows whose bytes reach beyond byte 1439 of the exchange memory
  std::size_t alreadyPresent = 0;  // placed rows repeating a row of the table (address, type, instance, property)
  std::size_t overlapping = 0;     // placed rows whose bytes overlap bytes of other rows of the table
};

struct EdePlacement {
  EdeTablePlacement read;
  EdeTablePlacement write;
};

// Places every object marked import and read into the read table, and every object marked import and write
// into the write table, in list order. `address` is copied into the address cells exactly as typed. Rows
// after a table's free row are overwritten whatever they held (they lie behind the table's end). Only the
// cells of a new row are written; nothing is validated. The placement counts the new rows that repeat a row
// the table held before (same address, object type, instance and property, compared as validation compares
// them: without surrounding blanks, names in any letter case) and those whose bytes overlap another row's.
EdePlacement PlaceEdeObjects(const std::vector<TBACnet_Var>& objects, std::string_view address,
                             BacnetAccessTable& tables);

// The note for the user when objects were left out, rows reach beyond the exchange memory, repeat rows of
// the table or overlap them; empty when none of this happened.
std::string EdePlacementNotice(const EdePlacement& placement);

}  // namespace kp
