/*
 * Defines the columns, XML bindings, header hints and row rules of the CAN receive and transmit
 * access tables, each description a function-local static built on first use and returned by
 * reference. A row's rules run in a fixed order and stop at the first failure: the Enable switch,
 * Cob-ID against the range its Type picks, Dimension, the time-out or timer, and last the byte
 * cells up to Dimension. The shared helpers index both tables with CanReceiveColumn, which the
 * static_assert holds valid.
 */
#include "family/can/CanAccess.h"

#include <algorithm>

#include "base/NumberRule.h"

namespace kp {
namespace {

// The byte lists offer None first, then the items NumberItems gives for 0 to kCanLastPosition, the
// positions of the exchange memory.
std::vector<std::string> ByteItems() {
  std::vector<std::string> items{"None"};
  for (std::string& item : NumberItems(0, kCanLastPosition)) items.push_back(std::move(item));
  return items;
}

ColumnSpec Text(std::int32_t header, const char* attribute, int width, Missing missing = Missing::Value("")) {
  return {.header = TextId{header}, .attribute = attribute, .missing = missing, .width = width};
}

ColumnSpec Check(std::int32_t header, const char* attribute, int width, Missing missing, std::string_view newRow = {}) {
  return {.header = TextId{header},
          .attribute = attribute,
          .editor = Editor::Check,
          .missing = missing,
          .width = width,
          .newRow = newRow};
}

// The Type column is a list of the two CAN types; only its `missing` differs between the tables,
// empty for receive and kCan20A for transmit.
ColumnSpec Type(std::int32_t header, Missing missing) {
  return {.header = TextId{header},
          .attribute = "CAN_Type",
          .editor = Editor::List,
          .items = {std::string(kCan20A), std::string(kCan20B)},
          .missing = missing,
          .width = 100};
}

// Appends the eight byte columns with consecutive headers: receive runs 1014 to 1021, transmit
// 1116 to 1123, and each table's Mnemonic takes the next id.
void AddBytes(std::vector<ColumnSpec>& columns, std::int32_t firstHeader) {
  const std::vector<std::string> items = ByteItems();
  for (std::size_t b = 0; b < kCanDataBytes; ++b) {
    static constexpr const char* kAttributes[] = {"Byte1", "Byte2", "Byte3", "Byte4",
                                                  "Byte5", "Byte6", "Byte7", "Byte8"};
    columns.push_back({.header = TextId{firstHeader + static_cast<std::int32_t>(b)},
                       .attribute = kAttributes[b],
                       .editor = Editor::List,
                       .items = items,
                       .width = 52});
  }
}

// Blanks are removed and ASCII letters raised before the compare, so " y " and "Y" switch a row on
// while "Yes", "N" or an empty cell do not.
bool Switched(std::string_view cell) {
  std::string text = WithoutBlanks(cell);
  std::transform(text.begin(), text.end(), text.begin(), UpperAscii);
  return text == "Y";
}

// The texts of one window's rules: CobID 11 and 29 bits, Dimension, the first byte's text, the " or None"
// that ends the byte messages, the second byte's text (bytes 2 to 8 follow it).
struct AccessTexts {
  std::int32_t cobId11, cobId29, dimension, byte1, orNone, byte2;
};

// Both tables keep CobID, Type and Dimension in the same columns.
static_assert(std::size_t{CanReceiveColumn::CobId} == CanTransmitColumn::CobId &&
              std::size_t{CanReceiveColumn::Dim} == CanTransmitColumn::Dim);

std::optional<RuleError> CobIdAndDimension(RowRef row, std::size_t type, const AccessTexts& texts) {
  // Only the 2.0A text (blanks aside, case kept) selects the 11-bit range 0 to 2047; any other
  // Type, empty included, is checked against 0 to 536870911.
  const bool standard = WithoutBlanks(row[type]) == WithoutBlanks(kCan20A);
  if (!NumberInRange(row[CanReceiveColumn::CobId], 0, standard ? kCanLastStandardId : kCanLastExtendedId)) {
    return RuleError{TextId{standard ? texts.cobId11 : texts.cobId29}, {}};
  }
  // Dimension must lie between 1 and 8; Bytes relies on this to bound its loop.
  if (!NumberInRange(row[CanReceiveColumn::Dim], 1, static_cast<std::int32_t>(kCanDataBytes))) {
    return RuleError{TextId{texts.dimension}, {}};
  }
  return std::nullopt;
}

std::optional<RuleError> Bytes(RowRef row, std::size_t firstByte, const AccessTexts& texts) {
  // The Dimension passed its rule: 1 to 8.
  const std::int32_t dimension = NumberOr(row[CanReceiveColumn::Dim], 0);
  // Only the first Dimension cells are read, so a Dimension of 3 leaves Byte4 to Byte8 unchecked
  // whatever they hold.
  for (std::int32_t b = 0; b < dimension; ++b) {
    const std::string cell = WithoutBlanks(row[firstByte + static_cast<std::size_t>(b)]);
    if (cell.empty() || cell == "None" || NumberInRange(cell, 0, kCanLastPosition)) continue;
    // Byte 1 has its own text; byte b+1 for b of 1 or more takes byte2 + b - 1, so a bad fourth
    // receive byte (b = 3) reports text 1053. The message ends with the last position and the
    // or-None text.
    return RuleError{.text = TextId{b == 0 ? texts.byte1 : texts.byte2 + b - 1},
                     .suffix = std::to_string(kCanLastPosition),
                     .tail = TextId{texts.orNone}};
  }
  return std::nullopt;
}

}  // namespace

std::string WithoutBlanks(std::string_view text) {
  std::string result;
  result.reserve(text.size());
  for (const char c : text) {
    if (c != ' ') result.push_back(c);
  }
  return result;
}

const std::vector<TextId>& CanReceiveHeaderHints() {
  // Fourteen hints, 1029 to 1043 without 1033, one for each of the fourteen receive columns.
  static const std::vector<TextId> hints = [] {
    std::vector<TextId> list{TextId{1029}, TextId{1030}, TextId{1031}, TextId{1032}, TextId{1034}};
    for (std::int32_t text = 1035; text <= 1043; ++text) list.push_back(TextId{text});
    return list;
  }();
  return hints;
}

const std::vector<TextId>& CanTransmitHeaderHints() {
  static const std::vector<TextId> hints = [] {
    std::vector<TextId> list;
    // Sixteen hints, 1131 to 1146, matching the sixteen transmit columns.
    for (std::int32_t text = 1131; text <= 1146; ++text) list.push_back(TextId{text});
    return list;
  }();
  return hints;
}

const TableSchema& CanReceiveSchema() {
  static const TableSchema schema = [] {
    // The order here must match CanReceiveColumn (Enable, COBID, CAN_Type, Dim, TimeOut, eight
    // bytes, Mnemonic), since the rules index rows by those enumerators.
    std::vector<ColumnSpec> columns{Check(1009, "Enable", 50, Missing::Value("Y"), "Y"), Text(1010, "COBID", 80),
                                    Type(1011, Missing::Value("")), Text(1012, "Dim", 70),
                                    Text(1013, "TimeOut", 70, Missing::Value("0"))};
    AddBytes(columns, 1014);
    columns.push_back(Text(1022, "Mnemonic", 120));
    return TableSchema{.rows = kCanAccessRows,
                       .keyColumn = CanReceiveColumn::CobId,
                       .numberHeader = TextId{1008},
                       .rowMessage = TextId{1044},
                       .columns = std::move(columns)};
  }();
  return schema;
}

const TableSchema& CanTransmitSchema() {
  static const TableSchema schema = [] {
    // The same holds for CanTransmitColumn: OnChange, OnTimer and Time sit between Dim and the
    // bytes, so Byte1 is index 7.
    std::vector<ColumnSpec> columns{Check(1109, "Enable", 50, Missing::Value("Y"), "Y"),
                                    Text(1110, "COBID", 80),
                                    Type(1111, Missing::Value(kCan20A)),
                                    Text(1112, "Dim", 70),
                                    Check(1113, "OnChange", 65, Missing::Value("Y")),
                                    Check(1114, "OnTimer", 60, Missing::Value("N")),
                                    Text(1115, "Time", 70, Missing::Value("0"))};
    AddBytes(columns, 1116);
    columns.push_back(Text(1124, "Mnemonic", 120));
    return TableSchema{.rows = kCanAccessRows,
                       .keyColumn = CanTransmitColumn::CobId,
                       .numberHeader = TextId{1108},
                       .rowMessage = TextId{1147},
                       .columns = std::move(columns)};
  }();
  return schema;
}

const XmlBinding& CanReceiveAccessBinding() {
  static const XmlBinding binding{
      .root = "Receive_Frames", .sections = {{.element = "", .required = false}}, .comment = "", .rootChecked = true};
  return binding;
}

const XmlBinding& CanTransmitAccessBinding() {
  static const XmlBinding binding{
      .root = "Transmit_Frames", .sections = {{.element = "", .required = false}}, .comment = "", .rootChecked = true};
  return binding;
}

std::optional<RuleError> ValidateCanReceiveRow(RowRef row) {
  using C = CanReceiveColumn;
  // Receive texts: 1045 and 1046 Cob-ID, 1047 Dimension, 1049 byte 1, 1050 the or-None tail, 1051
  // byte 2; 1048, the time-out text, is used directly below.
  static constexpr AccessTexts kTexts{1045, 1046, 1047, 1049, 1050, 1051};
  // A row not switched on passes whatever else it holds.
  if (!Switched(row[C::Enable])) return std::nullopt;
  if (std::optional<RuleError> error = CobIdAndDimension(row, C::Type, kTexts)) return error;
  if (!NumberInRange(row[C::TimeOut], 0, 100000000)) return RuleError{TextId{1048}, {}};
  return Bytes(row, C::Byte1, kTexts);
}

std::optional<RuleError> ValidateCanTransmitRow(RowRef row) {
  using C = CanTransmitColumn;
  static constexpr AccessTexts kTexts{1148, 1149, 1150, 1152, 1153, 1154};
  if (!Switched(row[C::Enable])) return std::nullopt;
  if (std::optional<RuleError> error = CobIdAndDimension(row, C::Type, kTexts)) return error;
  // Time is checked, 0 to 100000000, only when OnTimer is switched on; with OnTimer off any Time
  // passes.
  if (Switched(row[C::OnTimer]) && !NumberInRange(row[C::Time], 0, 100000000)) return RuleError{TextId{1151}, {}};
  return Bytes(row, C::Byte1, kTexts);
}

std::optional<TableFailure> ValidateCanReceiveAccess(const PointTable& table) {
  return ValidateTables({{&table, ValidateCanReceiveRow}});
}

std::optional<TableFailure> ValidateCanTransmitAccess(const PointTable& table) {
  return ValidateTables({{&table, ValidateCanTransmitRow}});
}

}  // namespace kp
