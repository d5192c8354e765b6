#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "table/PointTable.h"
#include "table/TableDocument.h"

namespace kp {

// The CAN access tables of the converter family: each row is one CAN frame and, for each of its up to eight
// data bytes, the exchange-memory byte the data byte is copied to (receive) or taken from (transmit). 512 rows
// each, stored in CAN_Receive_Frames.xml (root Receive_Frames) and CAN_Send_Frames.xml (root Transmit_Frames)
// with the rows directly under the root and no version comment. The frame lists (CanFrames.h) use the same
// file names in another layout; each reads a file of the other layout as a WrongLayout fault.
struct CanReceiveColumn {
  enum : std::size_t { Enable, CobId, Type, Dim, TimeOut, Byte1, Byte8 = Byte1 + 7, Mnemonic, Count };
};
struct CanTransmitColumn {
  enum : std::size_t { Enable, CobId, Type, Dim, OnChange, OnTimer, Time, Byte1, Byte8 = Byte1 + 7, Mnemonic, Count };
};

inline constexpr std::size_t kCanAccessRows = 512;
// The size of the exchange memory (the windows' MAX_Byte): the byte lists run from 0 to MAX_Byte - 1.
inline constexpr std::int32_t MAX_Byte = 1440;
inline constexpr std::int32_t kCanLastPosition = MAX_Byte - 1;
inline constexpr std::size_t kCanDataBytes = 8;

// The CAN types of the Type lists.
inline constexpr std::string_view kCan20A = "2.0A (11 bits)";
inline constexpr std::string_view kCan20B = "2.0B (29 bits)";
inline constexpr std::int32_t kCanLastStandardId = 2047;       // 11 bits
inline constexpr std::int32_t kCanLastExtendedId = 536870911;  // 29 bits, 0x1FFFFFFF

// `text` with every blank removed (the rules read Enable, Type and the byte cells so).
std::string WithoutBlanks(std::string_view text);

// The hints over the column headers, one per column from column 1 (the receive table skips entry 1033, a
// time-out switch that the table has no column for).
const std::vector<TextId>& CanReceiveHeaderHints();
const std::vector<TextId>& CanTransmitHeaderHints();

const TableSchema& CanReceiveSchema();
const TableSchema& CanTransmitSchema();
const XmlBinding& CanReceiveAccessBinding();
const XmlBinding& CanTransmitAccessBinding();

// The first failing rule of a row, or nothing; rows whose Enable (without blanks, in upper case) is not "Y" pass.
// Byte cells are checked up to the row's Dimension only.
std::optional<RuleError> ValidateCanReceiveRow(RowRef row);
std::optional<RuleError> ValidateCanTransmitRow(RowRef row);
// The first failing row of the table in use, as the table editor takes it (table 0).
std::optional<TableFailure> ValidateCanReceiveAccess(const PointTable& table);
std::optional<TableFailure> ValidateCanTransmitAccess(const PointTable& table);

}  // namespace kp
