/*
 * Reads and writes the two DeviceNet master files and checks their data. ReadDeviceNetSlaves turns
 * each network row into a TSlave_DN whose byte lists are sized from its input and output counts
 * and start as "None". ReadDeviceNetOffsets must come after it, since it only fills slots that
 * already exist and matches nodes and rows by position. Saving writes one Nodo_DNET per slave in
 * the same order, so loading a saved file fills the same slots. FindOutputClash and
 * OutputClashMessage report the first output offset used twice.
 */
#include "family/devicenet/DeviceNet.h"

#include <fmt/format.h>

#include <map>
#include <pugixml.hpp>

#include "base/NumberRule.h"
#include "lang/TextTable.h"

namespace kp {
namespace {

ColumnSpec Text(std::int32_t header, const char* attribute, int width = 90) {
  return {.header = TextId{header}, .attribute = attribute, .width = width};
}

// The pieces of the clash message after text 1619 (they have no entry in the text table).
constexpr const char* kClashLineBreak = "\n\r";
constexpr const char* kClashFirstId = "(First ID = ";
constexpr const char* kClashByte = " Byte = ";
constexpr const char* kClashSecondId = ", Second ID = ";
constexpr const char* kClashEnd = ")";

// Row j fills byte j, and rows past the slave's byte count are ignored. A row without Offset keeps
// the byte's current offset, while a missing Mnemonic attribute reads as empty text in pugixml.
void ReadBytes(const pugi::xml_node holder, std::vector<std::string>& offsets, std::vector<std::string>& mnemonics) {
  std::size_t j = 0;
  for (const pugi::xml_node row : holder.children("row")) {
    if (j >= offsets.size()) break;
    if (const pugi::xml_attribute offset = row.attribute("Offset")) offsets[j] = offset.value();
    mnemonics[j] = row.attribute("Mnemonic").value();
    ++j;
  }
}

void WriteBytes(pugi::xml_node holder, const std::vector<std::string>& offsets,
                const std::vector<std::string>& mnemonics) {
  // Every byte gets a row even when its offset is "None", so row positions keep matching byte
  // numbers.
  for (std::size_t j = 0; j < offsets.size(); ++j) {
    pugi::xml_node row = holder.append_child("row");
    row.append_attribute("Offset").set_value(offsets[j].c_str());
    row.append_attribute("Mnemonic").set_value(j < mnemonics.size() ? mnemonics[j].c_str() : "");
  }
}

void BuildOffsets(const std::vector<TSlave_DN>& slaves, pugi::xml_document& doc) {
  pugi::xml_node root = StartDocument(doc, "Define_Offset");
  for (const TSlave_DN& slave : slaves) {
    pugi::xml_node node = root.append_child("Nodo_DNET");
    WriteBytes(node.append_child("ByteIN"), slave.SL_ByteIN, slave.SL_ByteIN_M);
    WriteBytes(node.append_child("ByteOUT"), slave.SL_ByteOUT, slave.SL_ByteOUT_M);
  }
}

}  // namespace

const TableSchema& DeviceNetNetworkSchema() {
  static const TableSchema schema{
      .rows = kDeviceNetSlaves,
      .keyColumn = DeviceNetColumn::Id,
      .numberHeader = TextId{1506},
      .rowMessage = TextId{1512},
      .columns = {Text(1507, "ID"), Text(1508, "NB_IN"), Text(1509, "NB_OUT"), Text(1510, "Mnemonic", 200)}};
  return schema;
}

const XmlBinding& DeviceNetNetworkBinding() {
  static const XmlBinding binding{.root = "DeviceNet_Master_Net", .sections = {{.element = ""}}};
  return binding;
}

std::optional<RuleError> ValidateDeviceNetRow(RowRef row) {
  using C = DeviceNetColumn;
  // The editor caps the ID at 63, while loading the network file accepts up to 255.
  if (!NumberInRange(row[C::Id], 0, 63)) return RuleError{TextId{1513}, {}};
  if (!NumberInRange(row[C::ByteIn], 0, 65535)) return RuleError{TextId{1514}, {}};
  if (!NumberInRange(row[C::ByteOut], 0, 65535)) return RuleError{TextId{1515}, {}};
  return std::nullopt;
}

std::optional<TableFailure> ValidateDeviceNetNetwork(const PointTable& table) {
  return ValidateTables({{&table, ValidateDeviceNetRow}});
}

Loaded<std::vector<TSlave_DN>> ReadDeviceNetSlaves(const std::filesystem::path& network, bool* found) {
  PointTable table(DeviceNetNetworkSchema());
  // Every row of the file is a slave, whatever its ID cell holds; the table only reads the cells.
  table.SetKeyColumn(kNoKey);
  const TableLoad load = LoadTables(network, DeviceNetNetworkBinding(), {&table});
  if (found != nullptr) *found = load.found;
  if (load.error) return Unexpected(*load.error);
  std::vector<TSlave_DN> slaves;
  // The binding has a single section, so its count is the number of rows read; a file without rows
  // gives no slaves.
  const std::size_t rows = load.rowsRead.empty() ? 0 : load.rowsRead.front();
  for (std::size_t r = 0; r < rows; ++r) {
    TSlave_DN slave;
    for (std::size_t c = 0; c < DeviceNetColumn::Count; ++c) slave.cells[c] = table.Cell(r, c);
    // Parses one cell into value, or builds an error naming the 1-based row and the column's
    // attribute. For example, row index 1 with NB_IN "abc" gives row 2 and: the NB_IN "abc" is not
    // a number from 0 to 65535.
    const auto number = [&](std::size_t column, std::int32_t low, std::int32_t high,
                            std::int32_t& value) -> std::optional<LoadError> {
      const std::optional<std::int32_t> read = ParseNumber(slave.cells[column]);
      if (read && *read >= low && *read <= high) {
        value = *read;
        return std::nullopt;
      }
      const std::string& attribute = DeviceNetNetworkSchema().columns[column].attribute;
      return LoadError{.file = network,
                       .kind = LoadFault::BadValue,
                       .section = DeviceNetNetworkBinding().root,
                       .row = r + 1,
                       .attribute = attribute,
                       .fault = fmt::format("the {} \"{}\" is not a number from {} to {}", attribute,
                                            slave.cells[column], low, high)};
    };
    // The first bad cell refuses the whole file, and no slaves are returned.
    if (auto error = number(DeviceNetColumn::Id, 0, 255, slave.ID)) return Unexpected(*error);
    if (auto error = number(DeviceNetColumn::ByteIn, 0, 65535, slave.ByteIN)) return Unexpected(*error);
    if (auto error = number(DeviceNetColumn::ByteOut, 0, 65535, slave.ByteOUT)) return Unexpected(*error);
    // A slave with NB_IN 3 and NB_OUT 0 gets three "None" input offsets with empty mnemonics and
    // no output slots.
    slave.SL_ByteIN.assign(static_cast<std::size_t>(slave.ByteIN), kNoOffset);
    slave.SL_ByteIN_M.assign(static_cast<std::size_t>(slave.ByteIN), std::string{});
    slave.SL_ByteOUT.assign(static_cast<std::size_t>(slave.ByteOUT), kNoOffset);
    slave.SL_ByteOUT_M.assign(static_cast<std::size_t>(slave.ByteOUT), std::string{});
    slaves.push_back(std::move(slave));
  }
  return slaves;
}

std::optional<LoadError> ReadDeviceNetOffsets(const std::filesystem::path& offsets, std::vector<TSlave_DN>& slaves,
                                              bool* found) {
  pugi::xml_document doc;
  XmlFileRead read = ReadXmlFile(offsets, doc);
  if (found != nullptr) *found = read.found;
  if (read.error) return read.error;
  // A missing file is not an error and leaves every slave as ReadDeviceNetSlaves made it.
  if (!read.found) return std::nullopt;
  const pugi::xml_node root = RootOf(doc);
  if (!root) return LoadError{.file = offsets, .kind = LoadFault::NoRoot, .fault = "the document has no root element"};
  std::size_t i = 0;
  // Nodes beyond the slave count are dropped. If there are fewer nodes than slaves, the remaining
  // slaves keep their defaults.
  for (const pugi::xml_node node : root.children("Nodo_DNET")) {
    if (i >= slaves.size()) break;
    TSlave_DN& slave = slaves[i++];
    ReadBytes(node.child("ByteIN"), slave.SL_ByteIN, slave.SL_ByteIN_M);
    ReadBytes(node.child("ByteOUT"), slave.SL_ByteOUT, slave.SL_ByteOUT_M);
  }
  return std::nullopt;
}

// Builds the same document SaveDeviceNetOffsets writes, returned as text instead of saved.
std::string DeviceNetOffsetsXml(const std::vector<TSlave_DN>& slaves) {
  pugi::xml_document doc;
  BuildOffsets(slaves, doc);
  return DocumentText(doc);
}

std::optional<std::string> SaveDeviceNetOffsets(const std::filesystem::path& offsets,
                                                const std::vector<TSlave_DN>& slaves) {
  pugi::xml_document doc;
  BuildOffsets(slaves, doc);
  return SaveDocument(doc, offsets);
}

// The map keeps the first slave and byte to use each offset; "None" and unreadable offsets read as
// -1 and are skipped. With slave 3 byte 0 and slave 4 byte 2 both on offset 10, the result is {3,
// 0, 4, 2}. Two bytes of one slave clash the same way.
std::optional<OutputClash> FindOutputClash(const std::vector<TSlave_DN>& slaves) {
  struct User {
    std::int32_t id = 0;
    std::size_t byte = 0;
  };
  // Offsets past the exchange memory (a hand-edited file) are recorded too.
  std::map<std::int32_t, User> users;
  for (const TSlave_DN& slave : slaves) {
    for (std::size_t j = 0; j < slave.SL_ByteOUT.size(); ++j) {
      const std::int32_t offset = NumberOr(slave.SL_ByteOUT[j], -1);
      if (offset < 0) continue;
      const auto [user, added] = users.try_emplace(offset, User{slave.ID, j});
      if (!added) return OutputClash{user->second.id, user->second.byte, slave.ID, j};
    }
  }
  return std::nullopt;
}

std::string OutputClashMessage(const TextTable& texts, const OutputClash& clash) {
  // Only the leading sentence comes from the text table; the separator and brackets are fixed
  // text.
  return fmt::format("{}{}{}{}{}{}{}{}{}{}{}", texts.Text(1619), kClashLineBreak, kClashFirstId, clash.firstId,
                     kClashByte, clash.firstByte, kClashSecondId, clash.secondId, kClashByte, clash.secondByte,
                     kClashEnd);
}

}  // namespace kp
