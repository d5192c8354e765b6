/*
 * Defines the four Modbus access tables, RTU and TCP each with a read and a write table, and
 * checks their rows. Schema builds the columns from a ModbusColumns layout and numbers their
 * header texts one after another. ValidateRow checks a row in column order and returns the text of
 * the first rule it breaks, taking its text ids from the table's RuleTexts set. The schemas and
 * XML bindings are built once, on first use, and then shared.
 */
#include "family/modbus/ModbusAccess.h"

#include <string>
#include <utility>

#include "base/IpAddress.h"
#include "base/NumberRule.h"
#include "base/Text.h"

namespace kp {
namespace {

// The upper bound for PollTime and MaxError.
constexpr std::int32_t kMaxTime = 100000000;

// The text of each rule of a table, by text-table index; 0: the table has no such rule.
struct RuleTexts {
  std::int32_t ipAddress, port, slaveId, type, address, nPoint, pollTime, maxError, position, bit, space;
};
// RTU tables have no address, port or position rule text, so those ids are 0. ValidateRow reaches
// them only for TCP, and an RTU position outside memory fails with the space text instead.
constexpr RuleTexts kRtuReadTexts{0, 0, 830, 831, 832, 833, 834, 835, 0, 836, 837};
constexpr RuleTexts kRtuWriteTexts{0, 0, 838, 839, 840, 841, 842, 843, 0, 844, 845};
constexpr RuleTexts kTcpReadTexts{934, 935, 936, 937, 938, 939, 940, 941, 942, 943, 944};
constexpr RuleTexts kTcpWriteTexts{945, 946, 947, 948, 949, 950, 951, 952, 953, 954, 955};

ColumnSpec Text(std::int32_t header, const char* attribute, int width) {
  return {.header = TextId{header}, .attribute = attribute, .missing = Missing::Required, .width = width};
}

ColumnSpec List(std::int32_t header, const char* attribute, std::vector<std::string> items, int width) {
  return {.header = TextId{header},
          .attribute = attribute,
          .editor = Editor::List,
          .items = std::move(items),
          .missing = Missing::Required,
          .width = width};
}

// The columns of a table; `header` is the text of its first column's header, the others follow in order.
TableSchema Schema(ModbusColumns layout, std::int32_t numberHeader, std::int32_t rowMessage) {
  // Headers are consecutive after the number column: for the RTU read table, 808 is the number
  // header, Slave_ID gets 809, Type 810 and so on, so the column order here must match the text
  // order.
  std::int32_t header = numberHeader + 1;
  std::vector<ColumnSpec> columns;
  // TCP tables put IP_Address and Port first; the ModbusColumns accessors must give the same
  // positions.
  if (layout.tcp) {
    columns.push_back(Text(header++, "IP_Address", 110));
    columns.push_back(Text(header++, "Port", 50));
  }
  columns.push_back(Text(header++, "Slave_ID", 55));
  // Write tables offer only the two writable types.
  columns.push_back(
      List(header++, "Type",
           layout.write ? std::vector<std::string>{"Coil Status", "Holding Register"}
                        : std::vector<std::string>{"Coil Status", "Input Status", "Holding Register", "Input Register"},
           115));
  columns.push_back(Text(header++, "Address", 60));
  columns.push_back(Text(header++, "NPoint", 55));
  columns.push_back(Text(header++, "PollTime", 65));
  // Only write tables have OnChange, placed between PollTime and MaxError, which shifts every
  // later header by one.
  if (layout.write) {
    columns.push_back({.header = TextId{header++},
                       .attribute = "OnChange",
                       .editor = Editor::Check,
                       .missing = Missing::Required,
                       .width = 65});
  }
  columns.push_back(Text(header++, "MaxError", 65));
  columns.push_back(List(header++, "Position", NumberItems(0, kModbusLastPosition), 60));
  columns.push_back(List(header++, "Bit", NumberItems(0, 7), 55));
  columns.push_back(Text(header++, "Mnemonic", 150));
  return {.rows = kModbusRows,
          .keyColumn = layout.Key(),
          .numberHeader = TextId{numberHeader},
          .numberWidth = 40,
          .rowMessage = TextId{rowMessage},
          .columns = std::move(columns)};
}

// Checks run in column order and the first failure is returned, so a row with several faults
// reports only the leftmost.
std::optional<RuleError> ValidateRow(RowRef row, ModbusColumns c, const RuleTexts& t) {
  const auto fail = [](std::int32_t text, std::string suffix = {}) {
    return RuleError{TextId{text}, std::move(suffix)};
  };
  if (c.tcp) {
    Ipv4Bytes bytes{};
    if (ParseIpAddress(row[c.IpAddress()], bytes)) return fail(t.ipAddress);
    if (!NumberInRange(row[c.Port()], 0, 65535)) return fail(t.port);
  }
  if (!NumberInRange(row[c.SlaveId()], 1, 247)) return fail(t.slaveId);
  const std::string& type = row[c.Type()];
  if (Trim(type).empty()) return fail(t.type);
  if (!NumberInRange(row[c.Address()], 0, 65535)) return fail(t.address);
  // The NPoint limit depends on the type and travels with the message as its suffix: 126 holding
  // registers on a read table fail with "125".
  const std::int32_t maxPoints = ModbusMaxPoints(type, c.write);
  const std::int32_t points = NumberOr(row[c.NPoint()], 0);
  if (points < 1 || points > maxPoints) return fail(t.nPoint, std::to_string(maxPoints));
  // Write tables accept a PollTime of 0; read tables need at least 1.
  if (!NumberInRange(row[c.PollTime()], c.write ? 0 : 1, kMaxTime)) return fail(t.pollTime);
  if (!NumberInRange(row[c.MaxError()], 0, kMaxTime)) return fail(t.maxError);

  const std::optional<std::int32_t> position = ParseNumber(row[c.Position()]);
  const bool positionInMemory = position && *position >= 0 && *position <= kModbusLastPosition;
  // TCP rejects a position outside memory with its own text; RTU goes on to the space rule.
  if (c.tcp && !positionInMemory) return fail(t.position, std::to_string(kModbusLastPosition));
  const bool bitType = IsModbusBitType(type, c.write);
  std::int32_t bit = 0;
  if (bitType) {
    // The drop-down offers 0 .. 7; a file may hold anything, and the room below is counted from this bit.
    const std::optional<std::int32_t> start = ParseNumber(row[c.Bit()]);
    if (!start || *start < 0 || *start > 7) return fail(t.bit);
    bit = *start;
  }
  // A position outside the memory (possible only from a file) leaves no room either.
  if (!positionInMemory) return fail(t.space);
  // This is the last byte used. A bit type packs eight points per byte starting at `bit`: position
  // 10 with 20 points from bit 3 ends at 10 + 22 / 8 = 12. Registers take two bytes each, so 3
  // points at position 10 end at 15.
  const std::int32_t last = bitType ? *position + (points + bit - 1) / 8 : *position + points * 2 - 1;
  if (last >= kModbusMemoryBytes) return fail(t.space);
  return std::nullopt;
}

}  // namespace

const TableSchema& ModbusRtuReadSchema() {
  // Built once on the first call and kept; the RTU tables share row message 829, and the TCP
  // tables share 933.
  static const TableSchema schema = Schema(kModbusRtuRead, 808, 829);
  return schema;
}

const TableSchema& ModbusRtuWriteSchema() {
  static const TableSchema schema = Schema(kModbusRtuWrite, 818, 829);
  return schema;
}

const TableSchema& ModbusTcpReadSchema() {
  static const TableSchema schema = Schema(kModbusTcpRead, 908, 933);
  return schema;
}

const TableSchema& ModbusTcpWriteSchema() {
  static const TableSchema schema = Schema(kModbusTcpWrite, 920, 933);
  return schema;
}

const XmlBinding& ModbusRtuBinding() {
  static const XmlBinding binding{.root = "BACnet_Master_to_Modbus_Master",
                                  .sections = {{.element = "Modbus_Read"}, {.element = "Modbus_Write"}},
                                  .comment = ""};
  return binding;
}

const XmlBinding& ModbusTcpBinding() {
  static const XmlBinding binding{.root = "BACnet_Master_to_Modbus_TCP_Master",
                                  .sections = {{.element = "Modbus_Read"}, {.element = "Modbus_Write"}},
                                  .comment = ""};
  return binding;
}

// With no open project this gives an empty path rather than a name relative to the working folder.
std::filesystem::path ModbusRtuAccessPath(const Workspace& workspace) {
  return workspace.projectDir.empty() ? std::filesystem::path{} : workspace.projectDir / kModbusRtuFileName;
}

std::filesystem::path ModbusTcpAccessPath(const Workspace& workspace) {
  return workspace.projectDir.empty() ? std::filesystem::path{} : workspace.projectDir / kModbusTcpFileName;
}

bool IsModbusBitType(std::string_view type, bool write) {
  const std::string_view trimmed = Trim(type);
  // Input Status counts as a bit type only on read tables; letter case and surrounding blanks are
  // ignored.
  return EqualsIgnoreCase(trimmed, "COIL STATUS") || (!write && EqualsIgnoreCase(trimmed, "INPUT STATUS"));
}

std::int32_t ModbusMaxPoints(std::string_view type, bool write) {
  // Unrecognised types, blank ones included, get the register limits.
  if (IsModbusBitType(type, write)) return write ? 1968 : 2000;
  return write ? 123 : 125;
}

std::optional<RuleError> ValidateModbusRtuReadRow(RowRef row) {
  return ValidateRow(row, kModbusRtuRead, kRtuReadTexts);
}

std::optional<RuleError> ValidateModbusRtuWriteRow(RowRef row) {
  return ValidateRow(row, kModbusRtuWrite, kRtuWriteTexts);
}

std::optional<RuleError> ValidateModbusTcpReadRow(RowRef row) {
  return ValidateRow(row, kModbusTcpRead, kTcpReadTexts);
}

std::optional<RuleError> ValidateModbusTcpWriteRow(RowRef row) {
  return ValidateRow(row, kModbusTcpWrite, kTcpWriteTexts);
}

std::optional<TableFailure> ValidateModbusRtuAccess(const PointTable& read, const PointTable& write) {
  // Pairs each table with its row check; ValidateTables decides what is reported when a row fails.
  return ValidateTables({{&read, ValidateModbusRtuReadRow}, {&write, ValidateModbusRtuWriteRow}});
}

std::optional<TableFailure> ValidateModbusTcpAccess(const PointTable& read, const PointTable& write) {
  return ValidateTables({{&read, ValidateModbusTcpReadRow}, {&write, ValidateModbusTcpWriteRow}});
}

}  // namespace kp
