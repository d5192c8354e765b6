#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "table/PointTable.h"
#include "table/TableDocument.h"

namespace kp {

// The CANopen point tables of the sibling converter with a CANopen side: each window edits two tables that
// move data between CANopen objects and the exchange memory (byte addresses 0 .. 1439), stored in one file of
// the configuration under two sections. Numbers read by the program's number rule ("0x", "x" and "$"
// hexadecimal forms too); a number that does not read counts as -1. A column one of the two tables lacks is
// neither stored nor shown.
enum class CanopenAccess {
  SdoServer,  // "SDO in Read", "SDO in Write": objects of the converter's own dictionary (CANopen_SDO_Server.xml)
  SdoClient,  // "SDO Read", "SDO Write": objects of other devices, by SDO (CANopen_SDO_Client.xml)
  Pdo,        // "Receive PDO", "Transmit PDO" (CANopen_PDO_Access.xml)
};

struct SdoServerColumn {
  enum : std::size_t { Index, SubIndex, NByte, AddressB1, AddressB2, AddressB3, AddressB4, Mnemonic, Count };
};

struct SdoClientColumn {
  enum : std::size_t {
    DeviceId,
    Index,
    SubIndex,
    NByte,
    PollTime,
    OnChange,  // the write table only
    AddressB1,
    AddressB2,
    AddressB3,
    AddressB4,
    Mnemonic,
    Count
  };
};

struct PdoColumn {
  enum : std::size_t {
    CobId,
    Dimension,
    AddressB1,             // .. AddressB1 + 7
    Time = AddressB1 + 8,  // TimeOut of a received PDO, Send Time of a transmitted one
    OnChange,              // the transmit table only
    Mnemonic,
    Count
  };
};

// The last byte address of the exchange memory that a CANopen point may use.
inline constexpr std::int32_t kCanopenLastAddress = 1439;

// The file of a window in the configuration folder.
const char* CanopenFile(CanopenAccess access);
const XmlBinding& CanopenBinding(CanopenAccess access);
// The schema of the first (0) or second (1) table of a window.
const TableSchema& CanopenSchema(CanopenAccess access, std::size_t table);

// The two tables of one window.
struct CanopenTables {
  explicit CanopenTables(CanopenAccess kind)
      : access(kind), first(CanopenSchema(kind, 0)), second(CanopenSchema(kind, 1)) {}

  CanopenAccess access;
  PointTable first;
  PointTable second;
};

// The rules of one row of table 0 or 1 of a window, in the order they are tried.
std::optional<RuleError> ValidateCanopenRow(CanopenAccess access, std::size_t table, RowRef row);
// The first failure over the first table, then the second, each up to its first row without its first cell.
std::optional<TableFailure> ValidateCanopenTables(const CanopenTables& tables);

}  // namespace kp
