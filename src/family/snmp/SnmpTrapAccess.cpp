/*
 * Defines the schemas, XML binding, header hints and validation of the SNMP trap read and write
 * tables. One row validator, ValidateRow, serves both tables. It is driven by a Layout giving the
 * column and message text of each rule for that table; a column the write table lacks is marked
 * kNoColumn and its rule is skipped. ValidateSnmpTrapAccess walks both tables and checks each
 * enabled row, stopping at the first failure. It then compares the collected descriptions across
 * both tables. SnmpRowEnabled and SnmpRowNumber give the grid its numbering of enabled rows.
 */
#include "family/snmp/SnmpTrapAccess.h"

#include <algorithm>
#include <string>
#include <utility>

#include "base/IpAddress.h"
#include "base/NumberRule.h"
#include "base/Text.h"

namespace kp {
namespace {

// The largest size_t, used to mark a column a table lacks; no real column has this index.
constexpr std::size_t kNoColumn = static_cast<std::size_t>(-1);

// A check-box column with a value for a missing attribute. Only the Enable columns pass a newRow
// value ("Y").
ColumnSpec Check(std::int32_t header, const char* attribute, std::string_view missing, int width,
                 std::string_view newRow = {}) {
  return {.header = TextId{header},
          .attribute = attribute,
          .editor = Editor::Check,
          .missing = Missing::Value(missing),
          .width = width,
          .newRow = newRow,
          .tickBlanksCount = true};
}

ColumnSpec Text(std::int32_t header, const char* attribute, int width) {
  return {.header = TextId{header}, .attribute = attribute, .width = width};
}

ColumnSpec List(std::int32_t header, const char* attribute, std::vector<std::string> items, int width,
                Editor editor = Editor::List) {
  return {
      .header = TextId{header}, .attribute = attribute, .editor = editor, .items = std::move(items), .width = width};
}

// A hidden list column whose cell takes "None" when the attribute is missing.
ColumnSpec Conversion(std::int32_t header) {
  ColumnSpec column = List(header, "Conversion", {"None", "Float", "Float * 10", "Float * 100"}, 90);
  column.missing = Missing::Value("None");
  column.hidden = true;
  return column;
}

// Plain ASCII ranges, so bytes of non-ASCII characters never count as letters or digits.
bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsAsciiLetterOrDigit(char c) { return IsAsciiLetter(c) || (c >= '0' && c <= '9'); }

// all_of holds over no characters, so an empty string passes.
bool LettersAndDigits(std::string_view text) { return std::ranges::all_of(text, IsAsciiLetterOrDigit); }

// Empty, or a lower-case letter followed by letters and digits.
bool ValidDescription(std::string_view text) {
  if (text.empty()) return true;
  // substr(1) is empty for a one-letter text, so "a" passes. "Ab" fails on the capital and "a_b"
  // on the underscore.
  return text.front() >= 'a' && text.front() <= 'z' && LettersAndDigits(text.substr(1));
}

// Where the rules of a table find their cells and texts; kNoColumn for a column the table lacks.
struct Layout {
  // Column indices into a row, one for each rule that reads a cell.
  std::size_t community, type, onTimer, time, position, bit, numBits, description, ipAddress, conversion;
  // Text-table indices of the message for each failing rule; 0 where the table has no such column.
  std::int32_t communityText, typeText, timeText, positionText, bitText, stringBitText, intBitsText, stringBytesText,
      descriptionText, ipText, conversionText;
};

// Initialised by position, so the order must match Layout's members: ten columns, then eleven
// texts.
constexpr Layout kReadLayout{SnmpReadColumn::CommunityName,
                             SnmpReadColumn::Type,
                             SnmpReadColumn::OnTimer,
                             SnmpReadColumn::Time,
                             SnmpReadColumn::Position,
                             SnmpReadColumn::Bit,
                             SnmpReadColumn::NumBits,
                             SnmpReadColumn::Description,
                             SnmpReadColumn::IpAddress,
                             SnmpReadColumn::Conversion,
                             2576,
                             2561,
                             2562,
                             2563,
                             2564,
                             2565,
                             2566,
                             2567,
                             2577,
                             2568,
                             2585};

// The write table has no On Timer, Time or IP column. kNoColumn skips those rules, and their texts
// are 0 and never read.
constexpr Layout kWriteLayout{SnmpWriteColumn::CommunityName,
                              SnmpWriteColumn::Type,
                              kNoColumn,
                              kNoColumn,
                              SnmpWriteColumn::Position,
                              SnmpWriteColumn::Bit,
                              SnmpWriteColumn::NumBits,
                              SnmpWriteColumn::Description,
                              kNoColumn,
                              SnmpWriteColumn::Conversion,
                              2578,
                              2569,
                              0,
                              2570,
                              2571,
                              2572,
                              2573,
                              2574,
                              2579,
                              0,
                              2586};

std::optional<RuleError> ValidateRow(RowRef row, const Layout& l, bool conversionShown) {
  // A row whose Enable cell is not ticked passes without any other check.
  if (!CheckTicked(row[0], true)) return std::nullopt;
  // Each failure carries a message text and no suffix.
  const auto fail = [](std::int32_t text) { return RuleError{TextId{text}, {}}; };
  // The community name must consist only of letters and digits. Because LettersAndDigits accepts
  // an empty string, an empty name passes here.
  if (!LettersAndDigits(row[l.community])) return fail(l.communityText);
  const std::string& type = row[l.type];
  if (Trim(type).empty()) return fail(l.typeText);
  // Time is checked only when the table has the column and On Timer is ticked. It must then be a
  // number from 1 to 1000000000, so "0" or a blank fails.
  if (l.time != kNoColumn && CheckTicked(row[l.onTimer], true) && !NumberInRange(row[l.time], 1, 1000000000)) {
    return fail(l.timeText);
  }
  if (Trim(row[l.position]).empty()) return fail(l.positionText);
  if (Trim(row[l.bit]).empty()) return fail(l.bitText);
  // Only "INT" in any letter case counts as an integer; every other type, including "String",
  // takes the string rules.
  const bool isInt = EqualsIgnoreCase(type, "INT");
  // A string must start at bit 0. With -1 as the fallback, any Bit cell not read as 0 fails.
  if (!isInt && NumberOr(row[l.bit], -1) != 0) return fail(l.stringBitText);
  // NumBits is a bit count for INT (1 to 32) and a byte count for strings (1 to 16). For example,
  // 20 passes for INT and fails for a string.
  if (isInt && !NumberInRange(row[l.numBits], 1, 32)) return fail(l.intBitsText);
  if (!isInt && !NumberInRange(row[l.numBits], 1, 16)) return fail(l.stringBytesText);
  if (!ValidDescription(row[l.description])) return fail(l.descriptionText);
  if (l.ipAddress != kNoColumn) {
    Ipv4Bytes bytes{};
    if (ParseIpAddress(row[l.ipAddress], bytes)) return fail(l.ipText);
  }
  // Checked only when the caller reports the Conversion column as shown.
  if (conversionShown && Trim(row[l.conversion]).empty()) return fail(l.conversionText);
  return std::nullopt;
}

}  // namespace

const TableSchema& SnmpReadSchema() {
  // Built on the first call and kept. The columns follow SnmpReadColumn's order, which the Layout
  // indices rely on.
  static const TableSchema schema{.rows = kSnmpRows,
                                  .keyColumn = SnmpReadColumn::CommunityName,
                                  .numberHeader = TextId{2516},
                                  .numberWidth = 40,
                                  .rowMessage = TextId{2560},
                                  .columns = {
                                      Check(2517, "Enable", "Y", 50, "Y"),
                                      List(2518, "Community_Name", {"Public", "Private"}, 110, Editor::Combo),
                                      List(2519, "Type", {"Int", "String"}, 60),
                                      Check(2520, "On_Change", "N", 65),
                                      Check(2521, "On_Command", "N", 60),
                                      Check(2522, "On_Timer", "N", 60),
                                      Text(2523, "Time", 70),
                                      List(2524, "Position", NumberItems(0, 1023), 60),
                                      List(2525, "Bit", NumberItems(0, 7), 55),
                                      Text(2526, "NumBits", 95),
                                      Text(2527, "Description", 120),
                                      Text(2528, "IP_Address", 110),
                                      Conversion(2581),
                                      Text(2529, "Mnemonic", 230),
                                  }};
  return schema;
}

const TableSchema& SnmpWriteSchema() {
  static const TableSchema schema{.rows = kSnmpRows,
                                  .keyColumn = SnmpWriteColumn::CommunityName,
                                  .numberHeader = TextId{2530},
                                  .numberWidth = 40,
                                  .rowMessage = TextId{2560},
                                  .columns = {
                                      Check(2531, "Enable", "Y", 50, "Y"),
                                      List(2532, "Community_Name", {"Public", "Private"}, 110, Editor::Combo),
                                      List(2533, "Type", {"Int", "String"}, 60),
                                      List(2534, "Position", NumberItems(0, 1023), 60),
                                      List(2535, "Bit", NumberItems(0, 7), 55),
                                      Text(2536, "NumBits", 95),
                                      Text(2537, "Description", 120),
                                      Conversion(2582),
                                      Text(2538, "Mnemonic", 600),
                                  }};
  return schema;
}

const XmlBinding& SnmpTrapBinding() {
  static const XmlBinding binding{.root = "SNMP_Trap",
                                  .sections = {{.element = "SNMP_Trap_Read"}, {.element = "SNMP_Trap_Write"}}};
  return binding;
}

const std::vector<TextId>& SnmpReadHeaderHints() {
  // Fourteen hints, one per read column in column order; 2583 sits at the Conversion position
  // between IP_Address and Mnemonic.
  static const std::vector<TextId> hints{TextId{2539}, TextId{2540}, TextId{2541}, TextId{2542}, TextId{2543},
                                         TextId{2544}, TextId{2545}, TextId{2546}, TextId{2547}, TextId{2548},
                                         TextId{2549}, TextId{2550}, TextId{2583}, TextId{2551}};
  return hints;
}

const std::vector<TextId>& SnmpWriteHeaderHints() {
  // Nine hints for the nine write columns; 2584 sits at the Conversion position.
  static const std::vector<TextId> hints{TextId{2552}, TextId{2553}, TextId{2554}, TextId{2555}, TextId{2556},
                                         TextId{2557}, TextId{2558}, TextId{2584}, TextId{2559}};
  return hints;
}

std::filesystem::path SnmpTrapPath(const Workspace& workspace) {
  // With no open configuration the path is empty rather than a bare file name.
  return workspace.projectDir.empty() ? std::filesystem::path{} : workspace.projectDir / kSnmpFileName;
}

bool SnmpRowEnabled(const PointTable& table, std::size_t row) {
  // Rows past the end count as disabled, so any index may be passed.
  return row < table.RowCount() && CheckTicked(table.Cell(row, 0), true);
}

// Counts enabled rows from the top on each call. Numbering one row costs up to row+1 checks, and
// numbering all 256 rows costs 32896 checks.
std::optional<std::size_t> SnmpRowNumber(const PointTable& table, std::size_t row) {
  if (!SnmpRowEnabled(table, row)) return std::nullopt;
  std::size_t number = 0;
  // Example: rows 0 and 2 enabled, row 1 disabled. Row 2 gets number 2 and row 1 gets nothing.
  for (std::size_t r = 0; r <= row; ++r) {
    if (SnmpRowEnabled(table, r)) ++number;
  }
  return number;
}

std::optional<RuleError> ValidateSnmpReadRow(RowRef row, bool conversionShown) {
  return ValidateRow(row, kReadLayout, conversionShown);
}

std::optional<RuleError> ValidateSnmpWriteRow(RowRef row, bool conversionShown) {
  return ValidateRow(row, kWriteLayout, conversionShown);
}

std::optional<TableFailure> ValidateSnmpTrapAccess(const PointTable& read, const PointTable& write,
                                                   bool conversionShown) {
  // Where a checked description lives: table index, row, and a pointer to the cell. The pointer is
  // read only within this call, while the tables are unchanged.
  struct Checked {
    std::size_t table, row;
    const std::string* description;
  };
  std::vector<Checked> checked;
  const PointTable* tables[] = {&read, &write};
  for (std::size_t t = 0; t < 2; ++t) {
    const PointTable& table = *tables[t];
    const std::size_t description =
        t == 0 ? std::size_t{SnmpReadColumn::Description} : std::size_t{SnmpWriteColumn::Description};
    // Rows from UsedRows on are neither validated nor compared.
    const std::size_t used = table.UsedRows();
    std::size_t number = 0;
    for (std::size_t row = 0; row < used; ++row) {
      if (!SnmpRowEnabled(table, row)) continue;
      // number counts enabled rows only, matching SnmpRowNumber. The message names the row as the
      // grid shows it, while `row` is its position.
      ++number;
      const std::optional<RuleError> error = t == 0 ? ValidateSnmpReadRow(table.Row(row), conversionShown)
                                                    : ValidateSnmpWriteRow(table.Row(row), conversionShown);
      // The first failing row ends validation. The read table is walked first, so no write row is
      // checked after a read failure.
      if (error) return TableFailure{t, {table.Schema().rowMessage, number, error->text, error->suffix}, row};
      // Only rows that passed every rule take part in the description comparison.
      checked.push_back({t, row, &table.Cell(row, description)});
    }
  }
  // Each description is compared with all earlier ones across both tables. The later row of the
  // first equal pair is reported, e.g. write row 4 repeating read row 0. Two empty descriptions
  // also count as equal here.
  for (std::size_t j = 1; j < checked.size(); ++j) {
    for (std::size_t i = 0; i < j; ++i) {
      if (*checked[i].description == *checked[j].description) {
        // No row message and number 0; the failure carries only text 2580.
        return TableFailure{checked[j].table, {TextId{}, 0, TextId{2580}, {}}, checked[j].row};
      }
    }
  }
  return std::nullopt;
}

}  // namespace kp
