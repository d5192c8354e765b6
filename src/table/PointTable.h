#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/TextGrid.h"
#include "base/TextId.h"
#include "base/XmlFile.h"

namespace kp {

class TextTable;

// The point-table machinery shared by every table editor: a table is declared as data (a TableSchema),
// stored in a PointTable (a TextGrid that knows its schema), bound to its XML file by an XmlBinding, and
// validated by a plain per-row function. A TableDocument (table/TableDocument.h) holds the tables of one file
// with their loading; a window derives from TableEditor (table/ui/TableEditor.h) and adds its own parts.
//
//   struct KnxColumn { enum : std::size_t { Enable, SourceAddress, ... }; };
//   const TableSchema& KnxSchema() {
//     static const TableSchema schema{
//         .rows = 512, .keyColumn = KnxColumn::SourceAddress, .numberHeader = TextId{2116},
//         .rowMessage = TextId{2132},
//         .columns = {
//             {.header = TextId{2117}, .attribute = "Enable", .editor = Editor::Check,
//              .missing = Missing::Value("Y"), .width = 50, .newRow = "Y"},
//             {.header = TextId{2118}, .attribute = "Source_Address", .missing = Missing::Required, .width = 70},
//             ...}};
//     return schema;
//   }
//   std::optional<RuleError> ValidateKnxRow(RowRef row);      // nothing, or {text index, variable suffix}

// How a cell is edited in the grid.
enum class Editor {
  Text,   // free text
  Check,  // check box: ticking stores "Y", unticking "N"; a cell shows ticked as CheckTicked reads it
  List,   // drop-down list: one of the column's items
  Combo,  // drop-down with free text: an item or anything typed
};

// How a check-box cell reads: ticked when, in any letter case, it is "Y" (without surrounding blanks unless
// `blanksCount`), as the image compiler and the validators read their switches; anything else, the empty text
// too, is unticked.
bool CheckTicked(std::string_view cell, bool blanksCount = false);

// What loading gives a column whose attribute is missing from a row.
struct Missing {
  bool required = false;     // the row cannot be loaded without it: loading stops with a LoadError
  std::string_view value{};  // otherwise the cell gets this text (a literal that outlives the schema)

  static constexpr Missing Value(std::string_view text) { return {false, text}; }
  static const Missing Required;
};
inline constexpr Missing Missing::Required{true, {}};

// One column of a table, in storage (and file attribute) order.
struct ColumnSpec {
  TextId header{};          // caption of the grid's header
  std::string attribute{};  // attribute in the file; empty: the column is not stored
  Editor editor = Editor::Text;
  std::vector<std::string> items{};  // entries of List and Combo editors, in list order
  Missing missing = Missing::Value("");
  int width = 64;                // pixels
  bool hidden = false;           // stored and moved with its row, but not shown, copied or pasted
  std::string_view newRow{};     // the cell of a reset row
  bool itemsOnly = false;        // loading replaces a text that is not exactly an item by `missing.value`
  bool tickBlanksCount = false;  // a check cell with blanks around its "Y" reads unticked (see CheckTicked)

  // Whether a check cell of this column reads ticked, as the rules of its table read it.
  bool Ticked(std::string_view cell) const { return CheckTicked(cell, tickBlanksCount); }
};

// A column index that is no column: a table without a key column keeps all of its rows.
inline constexpr std::size_t kNoKey = static_cast<std::size_t>(-1);

// A table declared as data: a fixed row count, the key column whose first empty cell (after trimming)
// ends the table, the grid's row-number column and the columns.
struct TableSchema {
  std::size_t rows = 512;
  std::size_t keyColumn = kNoKey;
  TextId numberHeader{};  // caption of the row-number column ("N")
  int numberWidth = 40;   // its width in pixels
  TextId rowMessage{};    // the text before the row number in validation messages ("Error row ")
  // Insert Row gives the inserted row the new-row state of the columns; otherwise every cell of it is empty.
  bool resetInsertedRow = false;
  // The column whose first empty cell (after trimming) ends validation, when that is not the key column that
  // ends saving (a transmit table checks its rows up to the first without a PGN, but saves them up to the
  // first without a Priority). Nothing: the key column ends both.
  std::optional<std::size_t> validationKey{};
  // When set, the key cells that end the table (a key that must be a positive number, say); otherwise a key
  // cell ends it when it is empty after trimming.
  bool (*keyEnds)(std::string_view key) = nullptr;
  std::vector<ColumnSpec> columns{};

  // The traits the row routines of TextGrid need.
  std::vector<GridColumnTraits> GridTraits() const;
};

// "0", "1" .. `last` as list items (Position and bit lists).
std::vector<std::string> NumberItems(int first, int last);

class PointTable;

// One row of a table, read-only, for validation functions.
class RowRef {
 public:
  RowRef(const TextGrid& grid, std::size_t row) : grid_(&grid), row_(row) {}
  const std::string& operator[](std::size_t column) const { return grid_->Cell(row_, column); }
  std::size_t Index() const { return row_; }       // 0-based
  std::size_t Number() const { return row_ + 1; }  // as the grid and the messages show it

 private:
  const TextGrid* grid_;
  std::size_t row_;
};

// The cells of a declared table. The schema must outlive the table.
class PointTable : public TextGrid {
 public:
  explicit PointTable(const TableSchema& schema);

  const TableSchema& Schema() const { return *schema_; }

  // The key column: the schema's, unless a window chose another one at run time (a table whose key
  // depends on a setting). kNoKey: every row counts.
  std::size_t KeyColumn() const { return key_; }
  void SetKeyColumn(std::size_t column) { key_ = column; }

  // Every row (or one row) to the new-row state of the schema.
  void Reset();
  // Gives the table another row count (a table sized by a setting), every row in the new-row state.
  void SetRowCount(std::size_t rows);
  void ResetRow(std::size_t row);

  // True when the row's key cell ends the table: empty after trimming, or as the schema's `keyEnds` says
  // (never for a table without a key).
  bool KeyEmpty(std::size_t row) const;
  // The rows in use: those before the first row whose key is empty (every row without a key).
  std::size_t UsedRows() const;
  // The rows validation tries: those before the first row whose validation key is empty, when the schema
  // names one; otherwise the rows in use.
  std::size_t ValidatedRows() const;

  RowRef Row(std::size_t row) const { return {*this, row}; }

 private:
  const TableSchema* schema_;
  std::size_t key_;
};

// The first failing rule of a row: the rule's text, the variable part that follows it and, for a message
// that goes on after the variable part, the text that ends it.
struct RuleError {
  TextId text{};
  std::string suffix{};
  // A rule over the rows so far (a byte total): its message stands alone, without the row prefix and number.
  bool withoutRow = false;
  std::optional<TextId> tail{};  // a text after the suffix (" or None")

  bool operator==(const RuleError&) const = default;
};

// The first failing row of a table, with the table's row prefix.
struct RowError {
  TextId prefix;    // "Error row " and similar
  std::size_t row;  // 1-based; 0: a rule over whole tables, whose message is the rule's text alone
  TextId text;
  std::string suffix;
  bool withoutRow = false;  // the message is the rule text and suffix alone (RuleError::withoutRow)
  std::optional<TextId> tail{};

  bool operator==(const RowError&) const = default;

  // The message of the error box: prefix, row number, rule text, suffix, tail (the rule text, suffix and tail
  // alone when `withoutRow` or for row 0).
  std::string Message(const TextTable& texts) const;
};

using RowValidator = std::function<std::optional<RuleError>(RowRef)>;

// Tries the rows validation takes (ValidatedRows) from the first one on, in order; returns the first failure. Which
// rows are skipped (disabled ones) is the validator's business.
std::optional<RowError> ValidateRows(const PointTable& table, const RowValidator& validator);

// Where a table lives in its file.
struct XmlSection {
  std::string element{};  // the child of the root holding the rows; empty: the rows stand under the root
  bool required = true;   // loading fails when the element is absent
};

// The layout of a table file: the root element, its sections in order, the name of a row element and the
// comment after the root. Every child element of a section is a row, whatever its name; each row carries
// the schema's attributes in column order.
struct XmlBinding {
  std::string root{};
  std::vector<XmlSection> sections{};
  std::string rowElement = "row";
  std::string comment = kVersionComment;  // empty: no comment
  // Loading takes the document's first element as the root whatever its name, unless `rootChecked`: then a
  // root of another name is a WrongLayout fault (a file name that two layouts share).
  bool rootChecked = false;
};

// What loading a table file gave. The rows read before a fault stay in the tables.
struct TableLoad {
  bool found = false;                   // the file exists (a missing file is an empty table, not an error)
  std::optional<LoadError> error{};     // the fault that stopped the loading
  std::vector<std::size_t> rowsRead{};  // per section
  std::size_t rowsBeyondCapacity = 0;   // rows of the file that did not fit into their table

  bool Ok() const { return !error; }
};

// Resets every table, then fills table i from section i of `binding` (`tables` has one entry per section;
// nullptr: the section is not read). A row whose required attribute is missing is left in its reset state
// and stops the loading.
TableLoad LoadTables(const std::filesystem::path& file, const XmlBinding& binding,
                     const std::vector<PointTable*>& tables);
// The same from a text in memory; `file` only names it in errors.
TableLoad LoadTablesFromText(std::string_view xml, const std::filesystem::path& file, const XmlBinding& binding,
                             const std::vector<PointTable*>& tables);

// The document of the tables: the root, the comment, every section with the rows in use, every attribute
// written with the cell text unchanged. nullptr: the section is written empty.
std::string TablesToXml(const XmlBinding& binding, const std::vector<const PointTable*>& tables);
// Writes that document over `file`, atomically. An error text on failure.
std::optional<std::string> SaveTables(const std::filesystem::path& file, const XmlBinding& binding,
                                      const std::vector<const PointTable*>& tables);

}  // namespace kp
