#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>

#include "app/Workspace.h"
#include "table/PointTable.h"
#include "table/TableDocument.h"

namespace kp {

// The Modbus master point tables of the family's converters that poll Modbus slaves: a read table and a write
// table of 2000 rows each, over RTU (Modbus_Master_Access.xml) or TCP (Modbus_TCP_Master_Access.xml, where
// every row also names the slave's IP address and port). Both files hold every attribute of every row, in
// column order, and no version comment.

inline constexpr std::size_t kModbusRows = 2000;
// The values of both tables live in the bytes 0 .. 1439 of the exchange memory.
inline constexpr std::int32_t kModbusLastPosition = 1439;
inline constexpr std::int32_t kModbusMemoryBytes = 1440;

inline constexpr const char* kModbusRtuFileName = "Modbus_Master_Access.xml";
inline constexpr const char* kModbusTcpFileName = "Modbus_TCP_Master_Access.xml";

// Column indices; the TCP tables have IP address and port first, the write tables On Change after Poll Time.
struct ModbusColumns {
  bool tcp = false;
  bool write = false;

  constexpr std::size_t First() const { return tcp ? 2 : 0; }
  constexpr std::size_t IpAddress() const { return 0; }  // TCP only
  constexpr std::size_t Port() const { return 1; }       // TCP only
  constexpr std::size_t SlaveId() const { return First(); }
  constexpr std::size_t Type() const { return First() + 1; }
  constexpr std::size_t Address() const { return First() + 2; }
  constexpr std::size_t NPoint() const { return First() + 3; }
  constexpr std::size_t PollTime() const { return First() + 4; }
  constexpr std::size_t OnChange() const { return First() + 5; }  // write only
  constexpr std::size_t MaxError() const { return First() + (write ? 6 : 5); }
  constexpr std::size_t Position() const { return MaxError() + 1; }
  constexpr std::size_t Bit() const { return MaxError() + 2; }
  constexpr std::size_t Mnemonic() const { return MaxError() + 3; }
  constexpr std::size_t Count() const { return MaxError() + 4; }
  // The key: the first row without it (after trimming) ends the table.
  constexpr std::size_t Key() const { return tcp ? IpAddress() : SlaveId(); }
};

inline constexpr ModbusColumns kModbusRtuRead{false, false};
inline constexpr ModbusColumns kModbusRtuWrite{false, true};
inline constexpr ModbusColumns kModbusTcpRead{true, false};
inline constexpr ModbusColumns kModbusTcpWrite{true, true};

const TableSchema& ModbusRtuReadSchema();
const TableSchema& ModbusRtuWriteSchema();
const TableSchema& ModbusTcpReadSchema();
const TableSchema& ModbusTcpWriteSchema();
// Root BACnet_Master_to_Modbus_Master, sections Modbus_Read and Modbus_Write, no comment.
const XmlBinding& ModbusRtuBinding();
// Root BACnet_Master_to_Modbus_TCP_Master, sections Modbus_Read and Modbus_Write, no comment.
const XmlBinding& ModbusTcpBinding();

// The files in the open configuration (empty while none is open).
std::filesystem::path ModbusRtuAccessPath(const Workspace& workspace);
std::filesystem::path ModbusTcpAccessPath(const Workspace& workspace);

// Whether a type reads as a bit type of its table: "Coil Status" and (read tables) "Input Status", compared
// trimmed and in any letter case; every other text is a register type.
bool IsModbusBitType(std::string_view type, bool write);
// The most points one row may read or write: 2000 coils or inputs and 125 registers to read, 1968 coils and
// 123 registers to write.
std::int32_t ModbusMaxPoints(std::string_view type, bool write);

// The first failing rule of a row of an RTU table: Slave ID, Type, Address, NPoint, Poll Time, Max Error,
// Start Bit (bit types), and last the room in the exchange memory from Position on.
std::optional<RuleError> ValidateModbusRtuReadRow(RowRef row);
std::optional<RuleError> ValidateModbusRtuWriteRow(RowRef row);
// The first failing rule of a row of a TCP table, in column order: IP address, Port, Slave ID, Type, Address,
// NPoint, Poll Time, Max Error, Position, Start Bit (bit types), room in the exchange memory.
std::optional<RuleError> ValidateModbusTcpReadRow(RowRef row);
std::optional<RuleError> ValidateModbusTcpWriteRow(RowRef row);

// The read table and then the write table, each down to its first row without key (table 0 read, 1 write).
std::optional<TableFailure> ValidateModbusRtuAccess(const PointTable& read, const PointTable& write);
std::optional<TableFailure> ValidateModbusTcpAccess(const PointTable& read, const PointTable& write);

}  // namespace kp
