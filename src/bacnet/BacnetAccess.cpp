/*
 * Describes the tables a BACnet master reads and writes and checks their rows. Lookups search
 * fixed arrays of object types, properties and data types, matching trimmed text without regard to
 * case. Two table schemas, built once, give each column its header text, XML attribute, editor and
 * width, and one XML binding stores both tables as required sections of one file. The key column
 * of both tables follows the BACnet type chosen with SetBacnetType. Validation checks each enabled
 * row field by field in a fixed order and reports only the first failing rule, with its message
 * text and an optional argument.
 */
#include "bacnet/BacnetAccess.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "base/IpAddress.h"
#include "base/NumberRule.h"
#include "base/Text.h"

namespace kp {
namespace {

// Scans in array order and returns the first entry whose name equals the trimmed text, ignoring
// case, so an earlier entry wins over a later one with the same name; null when nothing matches.
template <typename Entry, std::size_t N>
const Entry* FindByName(const std::array<Entry, N>& entries, std::string_view text) {
  const std::string_view key = Trim(text);
  for (const Entry& entry : entries) {
    if (EqualsIgnoreCase(entry.name, key)) return &entry;
  }
  return nullptr;
}

// Keeps the array order, so the items of a combo column appear in the same order as the table they
// come from.
template <typename Entry, std::size_t N>
std::vector<std::string> NamesOf(const std::array<Entry, N>& entries) {
  std::vector<std::string> names;
  names.reserve(N);
  for (const Entry& entry : entries) names.emplace_back(entry.name);
  return names;
}

// Lists only the types flagged writeListed; row validation checks the separate writeAccepted flag
// instead, so the list and the check can differ.
std::vector<std::string> WriteObjectTypeItems() {
  std::vector<std::string> names;
  for (const BacnetObjectType& type : kBacnetObjectTypes) {
    if (type.writeListed) names.emplace_back(type.name);
  }
  return names;
}

// An unknown type is given code -1, which matches none of the named groups: it passes only under
// Every, or under NotMultiStateOrBinary when it is a vendor number. A vendor type under Binary or
// MultiState is therefore refused.
bool InScope(PropertyScope scope, const BacnetObjectType* type, bool vendorType) {
  const std::int32_t code = type != nullptr ? type->code : -1;
  const bool multiState = code == 13 || code == 14 || code == 19;
  const bool binary = code == 3 || code == 4 || code == 5;
  switch (scope) {
    case PropertyScope::Every:
      return true;
    case PropertyScope::NotMultiStateOrBinary:
      return vendorType || (type != nullptr && !multiState && !binary);
    case PropertyScope::Accumulator:
      return code == 23;
    case PropertyScope::Binary:
      return binary;
    case PropertyScope::MultiState:
      return multiState;
  }
  return false;
}

// Only a trimmed number inside the vendor range counts; a name never does.
bool VendorProperty(std::string_view text) {
  return NumberInRange(Trim(text), kVendorPropertyFirst, kVendorPropertyLast);
}

// Sets the read or write message for IP and MS/TP before the outcome is known. For IP the result
// is what ParseIpAddress returns. For MS/TP the address fails unless it is a number from 0 to 254.
// Any other type never fails and leaves `message` untouched.
bool AddressFails(std::string_view key, int bacnetType, TextId& message, bool write) {
  if (bacnetType == kBacnetIp) {
    Ipv4Bytes bytes{};
    message = TextId{write ? 647 : 638};
    return ParseIpAddress(key, bytes);
  }
  if (bacnetType == kBacnetMstp) {
    message = TextId{write ? 648 : 639};
    return !NumberInRange(key, 0, 254);
  }
  return false;
}

ColumnSpec Text(std::int32_t header, const char* attribute, int width) {
  return {.header = TextId{header}, .attribute = attribute, .width = width};
}

// `missing` is the value used when a loaded row has no such attribute; `newRow` is the value an
// inserted row starts with.
ColumnSpec Check(std::int32_t header, const char* attribute, int width, std::string_view missing,
                 std::string_view newRow = {}) {
  return {.header = TextId{header},
          .attribute = attribute,
          .editor = Editor::Check,
          .missing = Missing::Value(missing),
          .width = width,
          .newRow = newRow};
}

ColumnSpec List(std::int32_t header, const char* attribute, int width, std::vector<std::string> items,
                Editor editor = Editor::List) {
  return {
      .header = TextId{header}, .attribute = attribute, .editor = editor, .items = std::move(items), .width = width};
}

// Copies the fixed lengths so that the list column owns its own items.
std::vector<std::string> DestinationLengthItems() {
  return {kBacnetDestinationLengths.begin(), kBacnetDestinationLengths.end()};
}

}  // namespace

// ---- Vocabulary -------------------------------------------------------------------------------------------

const BacnetObjectType* FindBacnetObjectType(std::string_view text) { return FindByName(kBacnetObjectTypes, text); }

// Linear scan; the first type with that code wins, and null is returned for an unknown code.
const BacnetObjectType* FindBacnetObjectTypeByCode(std::int32_t code) {
  for (const BacnetObjectType& type : kBacnetObjectTypes) {
    if (type.code == code) return &type;
  }
  return nullptr;
}

const BacnetProperty* FindBacnetProperty(std::string_view text) { return FindByName(kBacnetProperties, text); }

const BacnetDataType* FindBacnetDataType(std::string_view text) { return FindByName(kBacnetDataTypes, text); }

bool IsBacnetName(std::string_view text, std::string_view name) { return EqualsIgnoreCase(Trim(text), name); }

// Accepts numbers only, and only inside the vendor object range; a number outside it gives
// nullopt, just as a name does.
std::optional<std::int32_t> VendorObjectType(std::string_view text) {
  const std::optional<std::int32_t> value = ParseNumber(Trim(text));
  if (value && *value >= kVendorObjectTypeFirst && *value <= kVendorObjectTypeLast) return value;
  return std::nullopt;
}

// A vendor property number is accepted with any object type, even an unknown one. A named property
// is accepted only when the object type falls within its scope.
bool ReadPropertyAccepted(std::string_view objectType, std::string_view property) {
  if (VendorProperty(property)) return true;
  const BacnetProperty* named = FindBacnetProperty(property);
  if (named == nullptr) return false;
  return InScope(named->scope, FindBacnetObjectType(objectType), VendorObjectType(objectType).has_value());
}

bool WritePropertyAccepted(std::string_view property) {
  return IsBacnetName(property, kPresentValue) || VendorProperty(property);
}

// An unknown or empty data type gets the fallback limit rather than failing here.
int LargestNByte(std::string_view dataType) {
  const BacnetDataType* type = FindBacnetDataType(dataType);
  return type != nullptr ? type->largestNByte : kUnknownDataTypeLargestNByte;
}

// Returns nullopt for blank text, for a property not found by name (vendor numbers included) and
// for a combination ReadPropertyAccepted refuses. For the property of code 85 the byte count comes
// from the object type, where a negative readBytes means none is known; every other property has a
// fixed count.
std::optional<int> ReadPropertyBytes(std::string_view objectType, std::string_view property) {
  if (Trim(objectType).empty() || Trim(property).empty()) return std::nullopt;
  const BacnetProperty* named = FindBacnetProperty(property);
  if (named == nullptr || !ReadPropertyAccepted(objectType, property)) return std::nullopt;
  if (named->code == 85) {
    const BacnetObjectType* type = FindBacnetObjectType(objectType);
    if (type == nullptr || type->readBytes < 0) return std::nullopt;
    return type->readBytes;
  }
  return named->readBytes;
}

// ---- Tables and file --------------------------------------------------------------------------------------

// Both tables: an inserted row starts enabled, as every row of a freshly loaded table: it is validated once it
// gets a key, and never compiled unchecked.
const TableSchema& BacnetReadSchema() {
  // A function-local static, so the schema is built on the first call and shared after that; the
  // column order must match the BacnetReadColumn indices that the validators use.
  static const TableSchema schema{.rows = kBacnetRows,
                                  .keyColumn = BacnetReadColumn::Address,
                                  .numberHeader = TextId{608},
                                  .numberWidth = 40,
                                  .rowMessage = TextId{637},
                                  .resetInsertedRow = true,
                                  .columns = {
                                      Check(690, "Enable", 50, "Y", "Y"),
                                      Text(609, "IP_Address_Slave_ID", 100),
                                      List(611, "Object_Type", 150, NamesOf(kBacnetObjectTypes), Editor::Combo),
                                      Text(612, "Instance", 75),
                                      List(613, "Property", 150, NamesOf(kBacnetProperties), Editor::Combo),
                                      Text(614, "NumByte", 50),
                                      Check(662, "Enable_Destination", 55, "N"),
                                      Text(663, "Destination_Network", 55),
                                      List(664, "Destination_Length", 50, DestinationLengthItems()),
                                      Text(665, "Destination_Address", 110),
                                      Text(615, "PollTime", 65),
                                      Text(616, "MaxError", 55),
                                      List(617, "Position", 60, NumberItems(0, kBacnetLastPosition)),
                                      List(618, "StartBit", 55, NumberItems(0, 7)),
                                      Text(619, "Mnemonic", 150),
                                  }};
  return schema;
}

const TableSchema& BacnetWriteSchema() {
  // The property column offers only the present value, matching WritePropertyAccepted; its object
  // types are the writeListed ones.
  static const TableSchema schema{.rows = kBacnetRows,
                                  .keyColumn = BacnetWriteColumn::Address,
                                  .numberHeader = TextId{620},
                                  .numberWidth = 40,
                                  .rowMessage = TextId{646},
                                  .resetInsertedRow = true,
                                  .columns = {
                                      Check(691, "Enable", 50, "Y", "Y"),
                                      Text(621, "IP_Address_Slave_ID", 100),
                                      List(623, "Object_Type", 150, WriteObjectTypeItems(), Editor::Combo),
                                      List(624, "Data_Type", 105, NamesOf(kBacnetDataTypes)),
                                      Text(625, "Instance", 75),
                                      List(626, "Property", 130, {std::string(kPresentValue)}, Editor::Combo),
                                      Text(627, "Priority", 50),
                                      Text(628, "NumByte", 50),
                                      Check(666, "Enable_Destination", 55, "N"),
                                      Text(667, "Destination_Network", 55),
                                      List(668, "Destination_Length", 50, DestinationLengthItems()),
                                      Text(669, "Destination_Address", 110),
                                      Check(629, "OnChange", 55, "N"),
                                      Check(630, "OnTimer", 50, "N"),
                                      Text(631, "PollTime", 65),
                                      Text(632, "MaxError", 55),
                                      List(633, "Position", 60, NumberItems(0, kBacnetLastPosition)),
                                      List(634, "StartBit", 55, NumberItems(0, 7)),
                                      Text(635, "Mnemonic", 150),
                                  }};
  return schema;
}

const XmlBinding& BacnetAccessBinding() {
  // Both sections are required, so a file that lacks either one is refused rather than loaded as
  // an empty table.
  static const XmlBinding binding{
      .root = "BACnet_Master_Access",
      .sections = {{.element = "BACnet_Read", .required = true}, {.element = "BACnet_Write", .required = true}}};
  return binding;
}

// The static_asserts guarantee that the two column enums share these indices, so one index serves
// both tables. IP and MS/TP rows are keyed by address; any other type is keyed by object type.
std::size_t BacnetKeyColumn(int bacnetType) {
  static_assert(std::size_t{BacnetReadColumn::Address} == std::size_t{BacnetWriteColumn::Address});
  static_assert(std::size_t{BacnetReadColumn::ObjectType} == std::size_t{BacnetWriteColumn::ObjectType});
  return bacnetType == kBacnetIp || bacnetType == kBacnetMstp ? std::size_t{BacnetReadColumn::Address}
                                                              : std::size_t{BacnetReadColumn::ObjectType};
}

// A table built without a type starts as BACnet/IP.
BacnetAccessTable::BacnetAccessTable() : BacnetAccessTable(kBacnetIp) {}

// Both schemas are bound first, then the key column is set on both, so a new table never has the
// schema's own key for a non-IP type.
BacnetAccessTable::BacnetAccessTable(int bacnetType) : read(BacnetReadSchema()), write(BacnetWriteSchema()) {
  SetBacnetType(bacnetType);
}

// Must be called whenever the type changes: validation reads bacnetType_, while the tables read
// their key column.
void BacnetAccessTable::SetBacnetType(int type) {
  bacnetType_ = type;
  read.SetKeyColumn(BacnetKeyColumn(type));
  write.SetKeyColumn(BacnetKeyColumn(type));
}

// The list gives the tables in the binding's section order: read, then write.
TableLoad LoadBacnetAccess(const std::filesystem::path& file, BacnetAccessTable& tables) {
  return LoadTables(file, BacnetAccessBinding(), {&tables.read, &tables.write});
}

std::optional<std::string> SaveBacnetAccess(const std::filesystem::path& file, const BacnetAccessTable& tables) {
  return SaveTables(file, BacnetAccessBinding(), {&tables.read, &tables.write});
}

// Returns nullopt when the element is missing from the parameter file; otherwise the value is what
// BacnetTypeOf makes of the text.
std::optional<int> ReadBacnetType(const std::filesystem::path& parGen) {
  const std::optional<std::string> text = ParGenElement(parGen, kBacnetTypeElement);
  if (!text) return std::nullopt;
  return BacnetTypeOf(*text);
}

// ---- Validation -------------------------------------------------------------------------------------------

std::optional<RuleError> ValidateBacnetDestination(std::string_view network, std::string_view length,
                                                   std::string_view address, bool write) {
  // Picks the read or the write message for the same rule, with no argument text.
  const auto fail = [write](std::int32_t readIndex, std::int32_t writeIndex) {
    return RuleError{TextId{write ? writeIndex : readIndex}, {}};
  };
  // The network is checked before the length, so a bad network hides any error in the length or
  // address.
  if (!NumberInRange(network, 1, 65535)) return fail(670, 675);
  // A numeric length chooses the address form: for example, length 2 with address "0" fails
  // because that form starts at 1, while length 1 accepts 0. Any other number, such as 3, fails
  // with the length message.
  if (const std::optional<std::int32_t> form = ParseNumber(length)) {
    switch (*form) {
      case 1:
        if (!NumberInRange(address, 0, 255)) return fail(672, 677);
        return std::nullopt;
      case 2:
        if (!NumberInRange(address, 1, 65535)) return fail(673, 678);
        return std::nullopt;
      case 6: {
        Ipv4Bytes bytes{};
        std::uint16_t port = 0;
        if (!ParseIpAddressWithPort(Trim(address), bytes, port)) return fail(674, 679);
        return std::nullopt;
      }
      default:
        return fail(671, 676);
    }
  }
  // "M1" .. "M8": exactly n byte values separated by commas.
  const std::string_view form = Trim(length);
  // The M is matched regardless of case and the digit must be 1 to 8, so "m4" passes while "M0"
  // and "M10" fail.
  if (form.size() != 2 || UpperAscii(form[0]) != 'M' || form[1] < '1' || form[1] > '8') return fail(686, 687);
  const int expected = form[1] - '0';
  std::string_view rest = Trim(address);
  // An empty address has no bytes at all: the too-few-bytes message says so.
  if (rest.empty()) return fail(688, 689);
  // Counts parts up to each comma. For example, M3 with "10, 20,30" gives three parts and passes,
  // "10,20" stops at two and fails as too few, and "1,2,3,4" fails as soon as the fourth part is
  // counted.
  int count = 0;
  while (true) {
    const std::size_t comma = rest.find(',');
    const std::string_view part = rest.substr(0, comma);
    if (!NumberInRange(Trim(part), 0, 255)) return fail(682, 683);
    if (++count > expected) return fail(684, 685);
    if (comma == std::string_view::npos) break;
    rest = rest.substr(comma + 1);
  }
  if (count < expected) return fail(688, 689);
  return std::nullopt;
}

std::optional<RuleError> ValidateBacnetReadRow(RowRef row, int bacnetType) {
  using C = BacnetReadColumn;
  // Only an exact "Y" enables the row; " Y" or "y" counts as disabled and is skipped, whereas the
  // destination box below is read with trimming and without regard to case.
  if (row[C::Enable] != "Y") return std::nullopt;
  TextId message;
  // The checks run in column order, and the first failure is the only one reported for the row.
  if (AddressFails(Trim(row[C::Address]), bacnetType, message, false)) return RuleError{message, {}};
  const std::string& objectType = row[C::ObjectType];
  // The object type must be a known name or a vendor number; the vendor range is the only way past
  // an unknown name.
  if (FindBacnetObjectType(objectType) == nullptr && !VendorObjectType(objectType)) return RuleError{TextId{640}, {}};
  if (!NumberInRange(row[C::Instance], 0, std::numeric_limits<std::int32_t>::max())) return RuleError{TextId{641}, {}};
  if (!ReadPropertyAccepted(objectType, row[C::Property])) return RuleError{TextId{642}, {}};
  if (!NumberInRange(row[C::NumByte], 0, 255)) return RuleError{TextId{643}, {}};
  if (IsBacnetName(row[C::EnableDestination], "Y")) {
    if (auto error = ValidateBacnetDestination(row[C::DestinationNetwork], row[C::DestinationLength],
                                               row[C::DestinationAddress], false)) {
      return error;
    }
  }
  // The poll time of a read row is always checked, whatever its other boxes say.
  if (!NumberInRange(row[C::PollTime], 0, 100000000)) return RuleError{TextId{644}, {}};
  if (!NumberInRange(row[C::MaxError], 0, 65535)) return RuleError{TextId{645}, {}};
  return std::nullopt;
}

std::optional<RuleError> ValidateBacnetWriteRow(RowRef row, int bacnetType) {
  using C = BacnetWriteColumn;
  if (row[C::Enable] != "Y") return std::nullopt;
  TextId message;
  if (AddressFails(Trim(row[C::Address]), bacnetType, message, true)) return RuleError{message, {}};
  const std::string& objectTypeText = row[C::ObjectType];
  const BacnetObjectType* objectType = FindBacnetObjectType(objectTypeText);
  const bool vendorType = VendorObjectType(objectTypeText).has_value();
  // A vendor type skips the write check; a named type must be flagged writeAccepted. Past this
  // line, a row that is not a vendor type always has a non-null objectType.
  if (!vendorType && (objectType == nullptr || !objectType->writeAccepted)) return RuleError{TextId{649}, {}};
  if (!NumberInRange(row[C::Instance], 0, std::numeric_limits<std::int32_t>::max())) return RuleError{TextId{650}, {}};
  if (!WritePropertyAccepted(row[C::Property])) return RuleError{TextId{651}, {}};
  // For the present value on a named type, the data type must be the one that object type expects,
  // and the expected name becomes the message argument; a type without one is refused.
  if (IsBacnetName(row[C::Property], kPresentValue) && !vendorType) {
    const char* expected = objectType->writeDataType;
    if (expected == nullptr) return RuleError{TextId{652}, {}};
    if (!IsBacnetName(row[C::DataType], expected)) return RuleError{TextId{658}, expected};
  }
  if (!NumberInRange(row[C::Priority], 0, 16)) return RuleError{TextId{653}, {}};
  // The byte limit follows the data type, with the fallback for an unknown one; the limit goes
  // into the message, so the user sees the allowed maximum.
  const int largest = LargestNByte(row[C::DataType]);
  if (!NumberInRange(row[C::NumByte], 0, largest)) return RuleError{TextId{654}, std::to_string(largest)};
  if (IsBacnetName(row[C::EnableDestination], "Y")) {
    if (auto error = ValidateBacnetDestination(row[C::DestinationNetwork], row[C::DestinationLength],
                                               row[C::DestinationAddress], true)) {
      return error;
    }
  }
  // Timer counts as ticked with blanks around its "Y" too: the compiler takes the Poll Time of such a row, so
  // it is checked here rather than compiled unchecked.
  if (IsBacnetName(row[C::OnTimer], "Y") && !NumberInRange(row[C::PollTime], 0, 100000000)) {
    return RuleError{TextId{655}, {}};
  }
  if (!NumberInRange(row[C::MaxError], 0, 65535)) return RuleError{TextId{656}, {}};
  return std::nullopt;
}

// The type is captured once, so both tables are checked against the same type, read table first.
std::optional<TableFailure> ValidateBacnetAccessTables(const BacnetAccessTable& tables) {
  const int type = tables.BacnetType();
  return ValidateTables({{&tables.read, [type](RowRef row) { return ValidateBacnetReadRow(row, type); }},
                         {&tables.write, [type](RowRef row) { return ValidateBacnetWriteRow(row, type); }}});
}

// Keeps only the row error and drops the information about which table failed.
std::optional<RowError> ValidateBacnetAccess(const BacnetAccessTable& tables) {
  std::optional<TableFailure> failure = ValidateBacnetAccessTables(tables);
  if (!failure) return std::nullopt;
  return std::move(failure->error);
}

}  // namespace kp
