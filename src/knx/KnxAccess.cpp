/*
 * Describes the KNX point table to the generic table machinery and checks its rows. KnxWriteSchema
 * gives the grid its columns, editors, fill-ins for missing attributes and widths.
 * KnxAccessBinding names the file's root and two sections, and LoadKnxAccess and SaveKnxAccess
 * pass both to LoadTables and SaveTables with no table for the read section. ValidateKnxRow holds
 * the rules a ticked row must pass and is reused by ValidateKnxTable and ValidateKnxAccess.
 * KnxRowAt copies one row into named fields. Both descriptions are function-local statics, built
 * on the first call and shared after that.
 */
#include "knx/KnxAccess.h"

#include <algorithm>

#include "base/NumberRule.h"
#include "knx/KnxAddress.h"
#include "memmap/Occupancy.h"

namespace kp {
namespace {

// Copies any range of string-like texts, such as kKnxPriorities or kKnxFormats, into owned strings
// so they can fill a column's item list.
std::vector<std::string> Items(auto const& texts) { return {texts.begin(), texts.end()}; }

// The Bit_Mode choices are "No" first and then the items NumberItems gives for 0 to 7. These are
// the two forms ValidateKnxRow accepts: byte mode, or a bit number.
std::vector<std::string> BitModeItems() {
  std::vector<std::string> items{"No"};
  for (std::string& item : NumberItems(0, 7)) items.push_back(std::move(item));
  return items;
}

// A switch of a row: read as the validation and the image compiler read it, "Y" in any letter case, blanks
// kept (" Y" is not ticked).
ColumnSpec Check(std::int32_t header, const char* attribute, int width, Missing missing = Missing::Required) {
  return {.header = TextId{header},
          .attribute = attribute,
          .editor = Editor::Check,
          .missing = missing,
          .width = width,
          .tickBlanksCount = true};
}

// A required column edited as plain text with the default editor.
ColumnSpec Text(std::int32_t header, const char* attribute, int width) {
  return {.header = TextId{header}, .attribute = attribute, .missing = Missing::Required, .width = width};
}

}  // namespace

// The columns are listed in KnxColumn order, Enable through Mnemonic, because ValidateKnxRow and
// KnxRowAt index cells by those constants. Reordering only one side would send every rule to the
// wrong cell.
const TableSchema& KnxWriteSchema() {
  static const TableSchema schema{.rows = kKnxRows,
                                  .keyColumn = KnxColumn::SourceAddress,
                                  .numberHeader = TextId{2116},
                                  .numberWidth = 40,
                                  .rowMessage = TextId{2132},
                                  .columns = {
                                      {.header = TextId{2117},
                                       .attribute = "Enable",
                                       .editor = Editor::Check,
                                       .missing = Missing::Value("Y"),
                                       .width = 50,
                                       .newRow = "Y"},
                                      Text(2118, "Source_Address", 70),
                                      Text(2119, "Destination_Address", 80),
                                      {.header = TextId{2120},
                                       .attribute = "APCI",
                                       .editor = Editor::Combo,
                                       .items = {"Read", "Write"},
                                       .missing = Missing::Required,
                                       .width = 60},
                                      {.header = TextId{2121},
                                       .attribute = "Priority",
                                       .editor = Editor::List,
                                       .items = Items(kKnxPriorities),
                                       .missing = Missing::Value("Normal"),
                                       .width = 75,
                                       .itemsOnly = true},
                                      {.header = TextId{2122},
                                       .attribute = "Format",
                                       .editor = Editor::List,
                                       .items = Items(kKnxFormats),
                                       .missing = Missing::Value("None"),
                                       .width = 110},
                                      Check(2123, "Extended", 68),
                                      Check(2124, "ReTest", 50),
                                      Check(2154, "On_Command", 52, Missing::Value("N")),
                                      Check(2125, "On_Change", 71),
                                      Check(2126, "On_Timer", 62, Missing::Value("N")),
                                      Text(2127, "Poll_Time", 67),
                                      {.header = TextId{2128},
                                       .attribute = "Position",
                                       .editor = Editor::List,
                                       .items = NumberItems(0, kKnxLastPosition),
                                       .missing = Missing::Required,
                                       .width = 55},
                                      {.header = TextId{2129},
                                       .attribute = "Bit_Mode",
                                       .editor = Editor::List,
                                       .items = BitModeItems(),
                                       .missing = Missing::Required,
                                       .width = 55},
                                      Text(2130, "Length", 55),
                                      Text(2131, "Mnemonic", 96),
                                  }};
  return schema;
}

// Sections are paired by position with the table list given to LoadTables and SaveTables.
// KNX_in_Read is not required and pairs with nullptr; KNX_in_Write is required and pairs with the
// grid.
const XmlBinding& KnxAccessBinding() {
  static const XmlBinding binding{
      .root = "BACnet_to_KNX",
      .sections = {{.element = "KNX_in_Read", .required = false}, {.element = "KNX_in_Write", .required = true}}};
  return binding;
}

// The nullptr comes first, so the read section is bound to no table and only KNX_in_Write fills
// `table`.
TableLoad LoadKnxAccess(const std::filesystem::path& file, PointTable& table) {
  return LoadTables(file, KnxAccessBinding(), {nullptr, &table});
}

std::optional<std::string> SaveKnxAccess(const std::filesystem::path& file, const PointTable& table) {
  return SaveTables(file, KnxAccessBinding(), {nullptr, &table});
}

std::optional<RuleError> ValidateKnxRow(RowRef row) {
  using C = KnxColumn;
  // A row is checked exactly when the compiler compiles it and the grid shows it ticked: "Y" in any letter
  // case, blanks around it ignored.
  if (!EqualsIgnoreCase(Trim(row[C::Enable]), "Y")) return std::nullopt;

  // The source must be an individual address, and 0.0.0 is accepted.
  if (CheckKnxAddress(Trim(row[C::SourceAddress]), false, true) != 0) return RuleError{TextId{2141}, {}};
  // The destination's kind comes from its own text. "1/2/3" has no "." and is checked as a group
  // address; "1.1.5" is checked as an individual one. Each kind fails with its own message.
  const std::string_view destination = Trim(row[C::DestinationAddress]);
  const bool group = IsKnxGroupAddress(destination);
  if (CheckKnxAddress(destination, group, true) != 0) return RuleError{TextId{group ? 2143 : 2142}, {}};

  // Accepts Read or Write in any letter case, or a raw service number 0..1023; the cell is
  // compared untrimmed.
  const std::string& apci = row[C::Apci];
  if (!EqualsIgnoreCase(apci, "READ") && !EqualsIgnoreCase(apci, "WRITE") && !NumberInRange(apci, 0, 1023)) {
    return RuleError{TextId{2144}, {}};
  }
  // Only the exact spelling passes: "normal" fails here even though KnxPriorityCode would read it.
  const std::string& priority = row[C::Priority];
  if (std::find(kKnxPriorities.begin(), kKnxPriorities.end(), priority) == kKnxPriorities.end()) {
    return RuleError{TextId{2145}, {}};
  }
  // Any non-blank Format passes; KnxFormatCode later turns a text outside kKnxFormats into 0.
  if (Trim(row[C::Format]).empty()) return RuleError{TextId{2153}, {}};
  // Poll_Time is checked only for timer-driven rows, and must then be 1..100000000.
  if (EqualsIgnoreCase(row[C::OnTimer], "Y") && !NumberInRange(row[C::PollTime], 1, 100000000))
    return RuleError{TextId{2146}, {}};

  // The -1 fallback of NumberOr makes a non-number fail the range check too. The error carries the
  // highest position, 1438.
  const std::int32_t position = NumberOr(row[C::Position], -1);
  if (position < 0 || position > kKnxLastPosition) return RuleError{TextId{2147}, std::to_string(kKnxLastPosition)};

  // "No" selects byte mode, with bit 0; any other cell must be a bit number 0..7.
  const bool byteMode = EqualsIgnoreCase(row[C::BitMode], "NO");
  const std::int32_t bit = byteMode ? 0 : NumberOr(row[C::BitMode], -1);
  if (!byteMode && (bit < 0 || bit > 7)) return RuleError{TextId{2148}, {}};

  const bool extended = EqualsIgnoreCase(row[C::Extended], "Y");
  // In byte mode the length limit is 14, or 255 when Extended is ticked. Bit mode allows eight
  // times those, 112 or 2040. For example, a bit-mode row without Extended and with length 113
  // fails, and the message gives 112.
  const std::int32_t maximum = byteMode ? (extended ? 255 : 14) : (extended ? 2040 : 112);
  const std::int32_t length = NumberOr(row[C::Length], -1);
  if (length < 1 || length > maximum) return RuleError{TextId{2149}, std::to_string(maximum)};

  // The bytes the row takes, as the compiler places it (the cells are numbers in range by now).
  if (KnxRowSpan(row).EndByte() > static_cast<std::uint32_t>(kKnxMemoryBytes))
    return RuleError{TextId{2150}, std::to_string(kKnxMemoryBytes)};
  return std::nullopt;
}

// Leaves the row walk to ValidateRows and supplies this file's row rule.
std::optional<RowError> ValidateKnxTable(const PointTable& table) { return ValidateRows(table, ValidateKnxRow); }

std::optional<TableFailure> ValidateKnxAccess(const PointTable& table) {
  return ValidateTables({{&table, ValidateKnxRow}});
}

// Builds the struct by aggregate initialisation, so the cell order here must follow KnxAccessRow's
// field order. Each field gets table.Cell(row, column) for its column.
KnxAccessRow KnxRowAt(const PointTable& table, std::size_t row) {
  using C = KnxColumn;
  const auto cell = [&](std::size_t column) { return table.Cell(row, column); };
  return {cell(C::Enable),   cell(C::SourceAddress), cell(C::DestinationAddress),
          cell(C::Apci),     cell(C::Priority),      cell(C::Format),
          cell(C::Extended), cell(C::ReTest),        cell(C::OnCommand),
          cell(C::OnChange), cell(C::OnTimer),       cell(C::PollTime),
          cell(C::Position), cell(C::BitMode),       cell(C::Length),
          cell(C::Mnemonic)};
}

}  // namespace kp
