#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "table/PointTable.h"
#include "table/TableDocument.h"

namespace kp {

// The receive and transmit tables of the parameter-group (PGN) buses, NMEA 2000 and SAE J1939: the groups
// the converter receives and which of their data bytes it keeps, and the groups it sends and when. The two
// buses share one table layout and one set of rules; each declares its own columns, limits, texts and file
// (family/nmea/Nmea2000Tables.h, family/j1939/J1939Tables.h). A column a bus does not have is neither stored
// nor shown.

struct PgnReceiveColumn {
  enum : std::size_t {
    DataPage,  // J1939 only
    Pgn,       // the key: the first row without one ends the table
    SourceAddress,
    TransportProtocol,
    FastPacket,  // NMEA 2000 only
    StartByte,
    NumByte,
    CancelData,
    Mnemonic,
    Count
  };
};

struct PgnTransmitColumn {
  enum : std::size_t {
    Priority,  // the key of saving: the first row without one ends the saved rows
    DataPage,  // J1939 only
    Pgn,       // the first row without one ends validation
    SourceAddress,
    FastPacket,  // NMEA 2000 only
    NumByte,
    Request,
    DataChange,
    OnTimer,
    SendTimer,
    Mnemonic,
    Count
  };
};

inline constexpr std::size_t kPgnRows = 250;
// The data bytes one table may hold in all.
inline constexpr std::int32_t kPgnMaxBytes = 1440;
// The last data byte of a group sent through the transport protocol, and of a fast packet.
inline constexpr std::int32_t kTransportLastByte = 1785;
inline constexpr std::int32_t kFastPacketLastByte = 223;
// The data bytes of a single frame.
inline constexpr std::int32_t kSingleFrameBytes = 8;

// One bus's receive table as data: its file, header texts (0: the bus has no such column), limits and
// message texts (0: the rule does not apply to the bus).
struct PgnReceiveDeclaration {
  const char* file;
  const char* root;
  std::int32_t numberHeader;
  std::array<std::int32_t, PgnReceiveColumn::Count> headers;
  std::int32_t pgnLast;
  std::int32_t rowPrefix;
  std::int32_t dataPage;  // Data Page empty
  std::int32_t pgn;
  std::int32_t sourceAddress;
  std::int32_t transportStart;  // Start Byte 0 .. 1785
  std::int32_t transportSum;    // Start Byte + Num Byte 0 .. 1785
  std::int32_t fastStart;       // Start Byte 0 .. 223
  std::int32_t fastSum;         // Start Byte + Num Byte 0 .. 223
  std::int32_t tooManyBytes;    // the total over 1440, without row prefix
  std::int32_t singleBoth;      // only one of Start Byte and Num Byte given
  std::int32_t singleStart;     // Start Byte 1 .. 8
  std::int32_t singleNum;       // Num Byte 1 .. 8
  std::int32_t singleSum;       // Start Byte + Num Byte at most 8
};

// One bus's transmit table as data.
struct PgnTransmitDeclaration {
  const char* file;
  const char* root;
  std::int32_t numberHeader;
  std::array<std::int32_t, PgnTransmitColumn::Count> headers;
  std::int32_t pgnLast;
  std::int32_t sourceAddressLast;
  std::int32_t numByteFirst;        // the smallest Num Byte of a row
  std::string_view numByteMissing;  // the Num Byte of a row whose file lacks it
  std::int32_t rowPrefix;
  std::int32_t priority;
  std::int32_t dataPage;  // Data Page empty
  std::int32_t pgn;
  std::int32_t sourceAddress;
  std::int32_t numByte;       // followed by 1440
  std::int32_t tooManyBytes;  // the total over 1440, without row prefix
  std::int32_t sendTimer;
};

// A declared table with the schema and file binding made from its declaration.
template <typename Declaration>
struct PgnTable {
  Declaration declaration;
  TableSchema schema;
  XmlBinding binding;
};
using PgnReceiveTable = PgnTable<PgnReceiveDeclaration>;
using PgnTransmitTable = PgnTable<PgnTransmitDeclaration>;

PgnReceiveTable MakePgnReceiveTable(const PgnReceiveDeclaration& declaration);
PgnTransmitTable MakePgnTransmitTable(const PgnTransmitDeclaration& declaration);

// The rules of one receive row. `bytes` is the running total of the data bytes counted by the rows before;
// the row adds its own: Num Byte with the transport protocol or a fast packet, 8 for a single frame without
// Start Byte and Num Byte, Num Byte plus 8 for a single frame with both (as the converter counts them).
std::optional<RuleError> ValidatePgnReceiveRow(const PgnReceiveDeclaration& declaration, RowRef row,
                                               std::int32_t& bytes);
// The rules of one transmit row; `bytes` is the running total of Num Byte.
std::optional<RuleError> ValidatePgnTransmitRow(const PgnTransmitDeclaration& declaration, RowRef row,
                                                std::int32_t& bytes);

// The first failure of a whole table (table 0), the running totals starting at 0.
std::optional<TableFailure> ValidatePgnReceive(const PgnReceiveTable& table, const PointTable& cells);
std::optional<TableFailure> ValidatePgnTransmit(const PgnTransmitTable& table, const PointTable& cells);

}  // namespace kp
