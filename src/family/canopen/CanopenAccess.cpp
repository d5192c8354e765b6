/*
 * Describes the three CANopen windows for the table editor: the file and XML sections each uses,
 * the columns of its two tables, and the range rules for a row. CanopenSchema builds the schemas
 * once, on its first call, into an array indexed by access and table number. Their columns must
 * stay in the order of the column enums in the header, because the row rules read cells by those
 * enums. Header texts and rule messages are numbered one after another from a base per table, so
 * adding a column or a rule shifts every later number.
 */
#include "family/canopen/CanopenAccess.h"

#include <string>
#include <utility>

#include "base/NumberRule.h"

namespace kp {
namespace {

// The suffix of every address message: the last usable address as text, so the message can name
// the upper bound.
const std::string kLastAddressText = std::to_string(kCanopenLastAddress);

ColumnSpec Text(std::int32_t header, const char* attribute, int width = 80) {
  return {.header = TextId{header}, .attribute = attribute, .width = width};
}
ColumnSpec Check(std::int32_t header, const char* attribute) {
  return {.header = TextId{header}, .attribute = attribute, .editor = Editor::Check, .width = 70};
}
// A column the table lacks.
ColumnSpec Absent() { return {.hidden = true}; }

// The address columns "Address_B1" .. from header `firstHeader` on.
void AddAddresses(std::vector<ColumnSpec>& columns, std::int32_t firstHeader, int count) {
  // With count 4 and firstHeader 1212 this adds Address_B1 .. Address_B4 under headers 1212 ..
  // 1215.
  for (int i = 0; i < count; ++i) {
    columns.push_back(Text(firstHeader + i, ("Address_B" + std::to_string(i + 1)).c_str()));
  }
}

TableSchema SdoServerSchema(std::int32_t numberHeader) {
  // Headers follow the row-number header one by one. For 1208 the columns take 1209 .. 1216, and
  // the write table starts at 1217.
  const std::int32_t h = numberHeader + 1;
  std::vector<ColumnSpec> columns{Text(h, "Index"), Text(h + 1, "SubIndex"), Text(h + 2, "NByte")};
  AddAddresses(columns, h + 3, 4);
  columns.push_back(Text(h + 7, "Mnemonic", 150));
  return {.rows = 500,
          .keyColumn = SdoServerColumn::Index,
          .numberHeader = TextId{numberHeader},
          .rowMessage = TextId{1227},
          .columns = std::move(columns)};
}

TableSchema SdoClientSchema(std::int32_t numberHeader, bool onChange) {
  const std::int32_t h = numberHeader + 1;
  std::vector<ColumnSpec> columns{Text(h, "Device_ID"), Text(h + 1, "Index"), Text(h + 2, "SubIndex"),
                                  Text(h + 3, "NByte"), Text(h + 4, "Poll_Time")};
  // The read table keeps a hidden column in the On_Change slot, so cell indices still match
  // SdoClientColumn, but that column uses no header number. For 1308 the addresses take 1314 ..
  // 1317; for 1319, On_Change takes 1325 and the addresses 1326 .. 1329.
  const std::int32_t next = onChange ? h + 6 : h + 5;
  columns.push_back(onChange ? Check(h + 5, "On_Change") : Absent());
  AddAddresses(columns, next, 4);
  columns.push_back(Text(next + 4, "Mnemonic", 150));
  return {.rows = 256,
          .keyColumn = SdoClientColumn::DeviceId,
          .numberHeader = TextId{numberHeader},
          .rowMessage = TextId{1332},
          .columns = std::move(columns)};
}

TableSchema PdoSchema(std::int32_t numberHeader, bool transmit) {
  const std::int32_t h = numberHeader + 1;
  std::vector<ColumnSpec> columns{Text(h, "COB-ID"), Text(h + 1, "Dimension")};
  AddAddresses(columns, h + 2, 8);
  columns.push_back(Text(h + 10, transmit ? "Send_Time" : "TimeOut"));
  // The receive table's hidden On_Change slot takes no header, so its Mnemonic uses h + 11. For
  // 1408 the headers end at 1420; for 1421 they end at 1434.
  columns.push_back(transmit ? Check(h + 11, "On_Change") : Absent());
  columns.push_back(Text(transmit ? h + 12 : h + 11, "Mnemonic", 150));
  return {.rows = 30,
          .keyColumn = PdoColumn::CobId,
          .numberHeader = TextId{numberHeader},
          .rowMessage = TextId{1436},
          .columns = std::move(columns)};
}

RuleError Rule(std::int32_t text, std::string suffix = {}) { return RuleError{TextId{text}, std::move(suffix)}; }

// The first `count` address bytes from `first` on, each 0 .. 1439; the messages run from `message` on.
std::optional<RuleError> AddressesFail(RowRef row, std::size_t first, std::int32_t count, std::int32_t message) {
  // Only the bytes the row declares are checked, and each byte has its own message. With NByte 2,
  // message 1231 and Address_B2 "1500", the second pass fails with 1232 and the suffix "1439".
  for (std::int32_t i = 0; i < count; ++i) {
    if (!NumberInRange(row[first + static_cast<std::size_t>(i)], 0, kCanopenLastAddress)) {
      return Rule(message + i, kLastAddressText);
    }
  }
  return std::nullopt;
}

// N Byte 1, 2 or 4: the address bytes it uses; nothing for any other value.
std::optional<std::int32_t> SdoBytes(std::string_view text) {
  // An unreadable cell becomes -1, which is none of the three sizes, so it fails like a size of 3
  // would.
  const std::int32_t bytes = NumberOr(text, -1);
  if (bytes == 1 || bytes == 2 || bytes == 4) return bytes;
  return std::nullopt;
}

// Messages of the read table from 1228, of the write table from 1235.
std::optional<RuleError> SdoServerRow(RowRef row, std::int32_t message) {
  using C = SdoServerColumn;
  // Rules stop at the first failure. For the read table: Index 1228, SubIndex 1229, N Byte 1230,
  // then addresses 1231 .. 1234.
  if (!NumberInRange(row[C::Index], 0x2000, 0x5FFF)) return Rule(message);
  if (!NumberInRange(row[C::SubIndex], 0, 255)) return Rule(message + 1);
  const std::optional<std::int32_t> bytes = SdoBytes(row[C::NByte]);
  if (!bytes) return Rule(message + 2);
  return AddressesFail(row, C::AddressB1, *bytes, message + 3);
}

// Messages of the read table from 1333, of the write table from 1342.
std::optional<RuleError> SdoClientRow(RowRef row, std::int32_t message) {
  using C = SdoClientColumn;
  // For the read table: Device ID 1333, Index 1334, SubIndex 1335, N Byte 1336, Poll Time 1337,
  // addresses 1338 .. 1341. On_Change is never checked.
  if (!NumberInRange(row[C::DeviceId], 1, 127)) return Rule(message);
  if (!NumberInRange(row[C::Index], 0x1000, 0xFFFF)) return Rule(message + 1);
  if (!NumberInRange(row[C::SubIndex], 0, 255)) return Rule(message + 2);
  const std::optional<std::int32_t> bytes = SdoBytes(row[C::NByte]);
  if (!bytes) return Rule(message + 3);
  if (!NumberInRange(row[C::PollTime], 1, 100000000)) return Rule(message + 4);
  return AddressesFail(row, C::AddressB1, *bytes, message + 5);
}

// Messages of the receive table from 1437, of the transmit table from 1448.
std::optional<RuleError> PdoRow(RowRef row, std::int32_t message, bool transmit) {
  using C = PdoColumn;
  // Receive messages run COB-ID 1437, Dimension 1438, addresses from 1439, and the time always
  // 1447 (message + 10), whatever the dimension.
  if (!NumberInRange(row[C::CobId], 0, 0x7FF)) return Rule(message);
  const std::int32_t dimension = NumberOr(row[C::Dimension], -1);
  if (dimension < 1 || dimension > 8) return Rule(message + 1);
  if (auto error = AddressesFail(row, C::AddressB1, dimension, message + 2)) return error;
  // A received PDO may wait forever (TimeOut 0); a transmitted one needs a period.
  const bool timeOk = transmit ? NumberInRange(row[C::Time], 1, 100000000) : NumberInRange(row[C::Time], 0, 65535);
  if (!timeOk) return Rule(message + 10);
  return std::nullopt;
}

}  // namespace

// Pdo, and any value outside the enum, falls through to the PDO file.
const char* CanopenFile(CanopenAccess access) {
  switch (access) {
    case CanopenAccess::SdoServer:
      return "CANopen_SDO_Server.xml";
    case CanopenAccess::SdoClient:
      return "CANopen_SDO_Client.xml";
    case CanopenAccess::Pdo:
      break;
  }
  return "CANopen_PDO_Access.xml";
}

// Each binding is built once and returned by reference. As in CanopenFile, anything other than the
// two SDO kinds gets the PDO binding.
const XmlBinding& CanopenBinding(CanopenAccess access) {
  // A section missing from the file leaves its table empty.
  static const XmlBinding server{.root = "BACnet_Master_to_CANopen_SDO_Server",
                                 .sections = {{"SDO_Read", false}, {"SDO_Write", false}}};
  static const XmlBinding client{.root = "BACnet_Master_to_CANopen_SDO_Client",
                                 .sections = {{"SDO_Read", false}, {"SDO_Write", false}}};
  static const XmlBinding pdo{.root = "BACnet_Master_to_CANopen_PDO_Access",
                              .sections = {{"Receive_PDO", false}, {"Transmit_PDO", false}}};
  switch (access) {
    case CanopenAccess::SdoServer:
      return server;
    case CanopenAccess::SdoClient:
      return client;
    case CanopenAccess::Pdo:
      break;
  }
  return pdo;
}

const TableSchema& CanopenSchema(CanopenAccess access, std::size_t table) {
  // Rows follow the enum order, since the access value indexes them. Each second base is the first
  // base plus the 9, 11 or 13 headers the first table uses.
  static const TableSchema schemas[3][2] = {
      {SdoServerSchema(1208), SdoServerSchema(1217)},
      {SdoClientSchema(1308, false), SdoClientSchema(1319, true)},
      {PdoSchema(1408, false), PdoSchema(1421, true)},
  };
  // Any table number other than 0 selects the second schema.
  return schemas[static_cast<std::size_t>(access)][table == 0 ? 0 : 1];
}

std::optional<RuleError> ValidateCanopenRow(CanopenAccess access, std::size_t table, RowRef row) {
  // Any nonzero table is the second one; for PDO, that also selects the transmit rules.
  const bool second = table != 0;
  switch (access) {
    case CanopenAccess::SdoServer:
      return SdoServerRow(row, second ? 1235 : 1228);
    case CanopenAccess::SdoClient:
      return SdoClientRow(row, second ? 1342 : 1333);
    case CanopenAccess::Pdo:
      break;
  }
  return PdoRow(row, second ? 1448 : 1437, second);
}

std::optional<TableFailure> ValidateCanopenTables(const CanopenTables& tables) {
  const CanopenAccess access = tables.access;
  // The first table is listed first, so its failure is reported before any in the second. Each
  // lambda fixes the table number that picks the message range.
  return ValidateTables({{&tables.first, [access](RowRef row) { return ValidateCanopenRow(access, 0, row); }},
                         {&tables.second, [access](RowRef row) { return ValidateCanopenRow(access, 1, row); }}});
}

}  // namespace kp
