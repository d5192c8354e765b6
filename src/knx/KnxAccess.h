#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

#include "table/PointTable.h"
#include "table/TableDocument.h"

namespace kp {

// The KNX point table: the telegrams the converter exchanges on its KNX side, 512 rows stored in
// KNX_SetAccess.xml under KNX_in_Write (KNX_in_Read is always written empty and never read).
struct KnxColumn {
  enum : std::size_t {
    Enable,
    SourceAddress,  // the key: the first row without one ends the table
    DestinationAddress,
    Apci,
    Priority,
    Format,
    Extended,
    ReTest,
    OnCommand,
    OnChange,
    OnTimer,
    PollTime,
    Position,
    BitMode,
    Length,
    Mnemonic,
    Count
  };
};

inline constexpr std::size_t kKnxRows = 512;
// The KNX points use the bytes 0 .. 1438 of the exchange memory.
inline constexpr int kKnxLastPosition = 1438;
inline constexpr int kKnxMemoryBytes = 1439;

const TableSchema& KnxWriteSchema();
const XmlBinding& KnxAccessBinding();

// Loads the table from KNX_SetAccess.xml: every row first reset to the new-row state (Enable "Y", all else
// empty); a missing Enable gives "Y", Priority "Normal", Format "None", On_Command and On_Timer "N"; every
// other attribute is required; a Priority other than System, Urgent, Normal or Low becomes "Normal".
TableLoad LoadKnxAccess(const std::filesystem::path& file, PointTable& table);
// Writes KNX_SetAccess.xml with an empty KNX_in_Read and the rows up to the first empty Source Address.
std::optional<std::string> SaveKnxAccess(const std::filesystem::path& file, const PointTable& table);

// The first failing rule of a row, or nothing; rows whose Enable is not "Y" pass.
std::optional<RuleError> ValidateKnxRow(RowRef row);
// The first failing row of the table in use, with the "Error row " prefix.
std::optional<RowError> ValidateKnxTable(const PointTable& table);
// The same as the failure of the file's only table (table 0), as the table editor takes it.
std::optional<TableFailure> ValidateKnxAccess(const PointTable& table);

// One row of the table by field, as the image compiler reads it.
struct KnxAccessRow {
  std::string enable, sourceAddress, destinationAddress, apci, priority, format, extended, reTest, onCommand, onChange,
      onTimer, pollTime, position, bitMode, length, mnemonic;
};
KnxAccessRow KnxRowAt(const PointTable& table, std::size_t row);

}  // namespace kp
