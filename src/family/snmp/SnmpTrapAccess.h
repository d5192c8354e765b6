#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <vector>

#include "app/Workspace.h"
#include "table/PointTable.h"
#include "table/TableDocument.h"

namespace kp {

// The SNMP trap tables of the family's converters with an SNMP side (SNMP_Trap.xml): a read table and a write
// table of 256 rows each. Only enabled rows count: the grid numbers them 1, 2, ... (a disabled row shows no
// number), validation checks them alone and its messages name them by that number. The descriptions also
// name the objects of the generated MIB file, so they must differ over both tables.
struct SnmpReadColumn {
  enum : std::size_t {
    Enable,
    CommunityName,  // the key: the first row without one ends the table
    Type,
    OnChange,
    OnCommand,
    OnTimer,
    Time,
    Position,
    Bit,
    NumBits,
    Description,
    IpAddress,
    Conversion,  // hidden in this family's build, so never checked
    Mnemonic,
    Count
  };
};

struct SnmpWriteColumn {
  enum : std::size_t { Enable, CommunityName, Type, Position, Bit, NumBits, Description, Conversion, Mnemonic, Count };
};

inline constexpr std::size_t kSnmpRows = 256;
inline constexpr const char* kSnmpFileName = "SNMP_Trap.xml";

const TableSchema& SnmpReadSchema();
const TableSchema& SnmpWriteSchema();
// Root SNMP_Trap, sections SNMP_Trap_Read and SNMP_Trap_Write, the version comment after the root.
const XmlBinding& SnmpTrapBinding();
// The hints over the headers of the storage columns of each table, by text-table index.
const std::vector<TextId>& SnmpReadHeaderHints();
const std::vector<TextId>& SnmpWriteHeaderHints();

// The file in the open configuration (empty while none is open).
std::filesystem::path SnmpTrapPath(const Workspace& workspace);

// Whether a row is enabled: its Enable cell is "Y" in any letter case, without blanks.
bool SnmpRowEnabled(const PointTable& table, std::size_t row);
// The number the grid shows for a row: its place among the enabled rows of the whole table (1-based), or
// nothing for a disabled row.
std::optional<std::size_t> SnmpRowNumber(const PointTable& table, std::size_t row);

// The first failing rule of an enabled row, in column order: community name (letters and digits), type, time
// (read, when On Timer), position, start bit (0 for "String"), bits or bytes, description (a lower-case
// letter, then letters and digits; empty passes), IP address (read) and, when its column is shown,
// conversion. A disabled row passes.
std::optional<RuleError> ValidateSnmpReadRow(RowRef row, bool conversionShown = false);
std::optional<RuleError> ValidateSnmpWriteRow(RowRef row, bool conversionShown = false);

// The read table and then the write table (table 0, 1), each down to its first row without community name,
// the enabled rows only; a row failure names the row by its number in the grid (shownRow is its position).
// Then the descriptions of the rows checked must all differ (text 2580, no row; shownRow is the later row).
std::optional<TableFailure> ValidateSnmpTrapAccess(const PointTable& read, const PointTable& write,
                                                   bool conversionShown = false);

}  // namespace kp
