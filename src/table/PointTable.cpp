/*
 * Loads schema-declared tables from XML with pugixml, writes them back, and checks their rows
 * against per-row validators. Both loaders first run StartLoad, which resets every table and sizes
 * `rowsRead` to the section count. They then parse, and FillTables reads section i into table i,
 * stopping at the first fault it records in `load.error`. Saving goes the other way: BuildDocument
 * appends one row element per used row of each table, and TablesToXml or SaveTables turn that
 * document into text or a file. A PointTable's key column decides UsedRows, which bounds both
 * saving and, by default, validation.
 */
#include "table/PointTable.h"

#include <fmt/format.h>

#include <algorithm>
#include <pugixml.hpp>

#include "base/NumberRule.h"
#include "base/Text.h"
#include "lang/TextTable.h"

namespace kp {
namespace {

// Fills the tables from a parsed document; `load.found` is already set.
void FillTables(const pugi::xml_document& doc, const std::filesystem::path& file, const XmlBinding& binding,
                const std::vector<PointTable*>& tables, TableLoad& load) {
  const pugi::xml_node root = RootOf(doc);
  // A document without a root element is a NoRoot fault; the tables keep the reset state StartLoad
  // gave them.
  if (!root) {
    load.error = LoadError{.file = file, .kind = LoadFault::NoRoot, .fault = "the document has no root element"};
    return;
  }
  // The root's name is compared only when the binding asks for it; otherwise any first element is
  // taken as the root.
  if (binding.rootChecked && binding.root != root.name()) {
    load.error = LoadError{.file = file,
                           .kind = LoadFault::WrongLayout,
                           .fault = fmt::format("the root element is {}, not {}: the file holds another layout",
                                                root.name(), binding.root)};
    return;
  }
  for (std::size_t s = 0; s < binding.sections.size(); ++s) {
    const XmlSection& section = binding.sections[s];
    // An empty element name reads the rows straight under the root; otherwise only the first child
    // of that name holds them.
    const pugi::xml_node holder = section.element.empty() ? root : root.child(section.element.c_str());
    if (!holder) {
      // An absent required section stops the loading; an absent optional one is skipped and its
      // `rowsRead` entry stays 0.
      if (section.required) {
        load.error = LoadError{.file = file,
                               .kind = LoadFault::MissingSection,
                               .fault = fmt::format("the element {} is missing", section.element)};
        return;
      }
      continue;
    }
    // A section past the end of `tables`, or with a nullptr entry, is still checked for presence
    // but none of its rows is read.
    PointTable* table = s < tables.size() ? tables[s] : nullptr;
    if (table == nullptr) continue;
    const std::vector<ColumnSpec>& columns = table->Schema().columns;
    std::size_t row = 0;
    for (const pugi::xml_node element : holder.children()) {
      // Text and comment nodes are passed over; every element counts as a row, whatever its name.
      if (element.type() != pugi::node_element) continue;
      // Extra rows are counted, not stored, and the loop goes on so that every one is counted: a
      // 512-row table and 520 row elements give `rowsBeyondCapacity` 8.
      if (row >= table->RowCount()) {
        ++load.rowsBeyondCapacity;
        continue;
      }
      // A row lacking a required attribute is not taken at all: the table keeps the rows before it.
      for (const ColumnSpec& column : columns) {
        if (column.attribute.empty() || !column.missing.required) continue;
        // The required attributes are all checked before any cell of the row is written, so the
        // failing row keeps its reset cells; `row + 1` reports it 1-based.
        if (!element.attribute(column.attribute.c_str())) {
          load.error = LoadError{.file = file,
                                 .kind = LoadFault::MissingAttribute,
                                 .section = std::string(holder.name()),
                                 .row = row + 1,
                                 .attribute = column.attribute,
                                 .fault = fmt::format("the attribute \"{}\" is missing", column.attribute)};
          return;
        }
      }
      for (std::size_t c = 0; c < columns.size(); ++c) {
        const ColumnSpec& column = columns[c];
        if (column.attribute.empty()) continue;
        const pugi::xml_attribute attribute = element.attribute(column.attribute.c_str());
        // Only an absent attribute takes `missing.value`; a present but empty attribute keeps its
        // empty text.
        std::string_view text = attribute ? std::string_view(attribute.value()) : column.missing.value;
        // The comparison is exact and case-sensitive: with items {"0", "1"}, a text " 1" is
        // replaced by `missing.value`, which is stored even when it is not an item itself.
        if (column.itemsOnly && std::find(column.items.begin(), column.items.end(), text) == column.items.end()) {
          text = column.missing.value;
        }
        table->SetCell(row, c, std::string(text));
      }
      ++row;
      // Updated after each row, so the count stays right when a later row stops the loading;
      // StartLoad sized `rowsRead`, so `s` is in range.
      load.rowsRead[s] = row;
    }
  }
}

// Resetting before parsing means that any failure leaves the tables reset, holding only the rows
// read before the fault.
void StartLoad(const XmlBinding& binding, const std::vector<PointTable*>& tables, TableLoad& load) {
  load.rowsRead.assign(binding.sections.size(), 0);
  for (PointTable* table : tables) {
    if (table != nullptr) table->Reset();
  }
}

void BuildDocument(const XmlBinding& binding, const std::vector<const PointTable*>& tables, pugi::xml_document& doc) {
  pugi::xml_node root = StartDocument(doc, binding.root.c_str(), binding.comment);
  for (std::size_t s = 0; s < binding.sections.size(); ++s) {
    const XmlSection& section = binding.sections[s];
    // The section element is appended even when its table is nullptr, so such a section is written
    // empty.
    pugi::xml_node holder = section.element.empty() ? root : root.append_child(section.element.c_str());
    const PointTable* table = s < tables.size() ? tables[s] : nullptr;
    if (table == nullptr) continue;
    const std::vector<ColumnSpec>& columns = table->Schema().columns;
    // Only the used rows are written: filled rows after the first key that ends the table are
    // dropped from the file.
    const std::size_t used = table->UsedRows();
    for (std::size_t row = 0; row < used; ++row) {
      pugi::xml_node element = holder.append_child(binding.rowElement.c_str());
      for (std::size_t c = 0; c < columns.size(); ++c) {
        // Columns without an attribute are not stored; the others are written in column order,
        // with the cell text unchanged.
        if (columns[c].attribute.empty()) continue;
        element.append_attribute(columns[c].attribute.c_str()).set_value(table->Cell(row, c).c_str());
      }
    }
  }
}

}  // namespace

bool CheckTicked(std::string_view cell, bool blanksCount) {
  // With `blanksCount` the cell is compared untrimmed, so " Y" reads unticked; otherwise the
  // blanks are trimmed first.
  return EqualsIgnoreCase(blanksCount ? cell : Trim(cell), "Y");
}

std::vector<GridColumnTraits> TableSchema::GridTraits() const {
  std::vector<GridColumnTraits> traits;
  traits.reserve(columns.size());
  // Each column passes on only whether it is a check box and whether it is hidden.
  for (const ColumnSpec& column : columns) traits.push_back({column.editor == Editor::Check, column.hidden});
  return traits;
}

std::vector<std::string> NumberItems(int first, int last) {
  std::vector<std::string> items;
  // NumberItems(0, 7) gives "0" to "7", eight items; when `last` is below `first`, nothing is
  // reserved and the result is empty.
  if (last >= first) items.reserve(static_cast<std::size_t>(last) - static_cast<std::size_t>(first) + 1);
  for (int i = first; i <= last; ++i) items.push_back(std::to_string(i));
  return items;
}

PointTable::PointTable(const TableSchema& schema)
    : TextGrid(schema.rows, schema.GridTraits()), schema_(&schema), key_(schema.keyColumn) {
  // Reset runs here so that a new table already holds the schema's new-row cells.
  Reset();
}

void PointTable::Reset() {
  Clear();
  const std::vector<ColumnSpec>& columns = schema_->columns;
  for (std::size_t c = 0; c < columns.size(); ++c) {
    // Only columns with new-row text are written; the others keep what Clear left.
    if (columns[c].newRow.empty()) continue;
    for (std::size_t row = 0; row < RowCount(); ++row) SetCell(row, c, std::string(columns[c].newRow));
  }
}

void PointTable::SetRowCount(std::size_t rows) {
  // The grid is rebuilt only when the count changes, but Reset runs either way, so the same count
  // still resets every row.
  if (rows != RowCount()) static_cast<TextGrid&>(*this) = TextGrid(rows, schema_->GridTraits());
  Reset();
}

void PointTable::ResetRow(std::size_t row) {
  if (row >= RowCount()) return;
  const std::vector<ColumnSpec>& columns = schema_->columns;
  // Unlike Reset, every column is written here, so a column without new-row text gets an empty
  // cell.
  for (std::size_t c = 0; c < columns.size(); ++c) SetCell(row, c, std::string(columns[c].newRow));
}

bool PointTable::KeyEmpty(std::size_t row) const {
  // A table without a key column, or with a key index past the columns, never reports an ending
  // key.
  if (key_ >= ColumnCount()) return false;
  if (schema_->keyEnds != nullptr) return schema_->keyEnds(Cell(row, key_));
  return Trim(Cell(row, key_)).empty();
}

std::size_t PointTable::UsedRows() const {
  if (key_ >= ColumnCount()) return RowCount();
  // Counting stops at the first key that ends the table: keys "1", "2", "", "4" give 2 used rows.
  std::size_t row = 0;
  while (row < RowCount() && !KeyEmpty(row)) ++row;
  return row;
}

std::size_t PointTable::ValidatedRows() const {
  const std::optional<std::size_t> key = schema_->validationKey;
  // A validation key past the columns falls back to UsedRows; this count always trims and never
  // uses `keyEnds`.
  if (!key || *key >= ColumnCount()) return UsedRows();
  std::size_t row = 0;
  while (row < RowCount() && !Trim(Cell(row, *key)).empty()) ++row;
  return row;
}

std::string RowError::Message(const TextTable& texts) const {
  // A rule over whole tables (row 0), or one marked `withoutRow`, gets neither the prefix nor a
  // row number.
  std::string message = withoutRow || row == 0
                            ? texts.Text(text.index) + suffix
                            : texts.Text(prefix.index) + std::to_string(row) + texts.Text(text.index) + suffix;
  if (tail) message += texts.Text(tail->index);
  return message;
}

std::optional<RowError> ValidateRows(const PointTable& table, const RowValidator& validator) {
  const std::size_t validated = table.ValidatedRows();
  for (std::size_t row = 0; row < validated; ++row) {
    // The rows are tried in order and the first failure wins; the reported row is 1-based.
    if (std::optional<RuleError> error = validator(table.Row(row))) {
      return RowError{table.Schema().rowMessage, row + 1, error->text, std::move(error->suffix), error->withoutRow,
                      error->tail};
    }
  }
  return std::nullopt;
}

TableLoad LoadTables(const std::filesystem::path& file, const XmlBinding& binding,
                     const std::vector<PointTable*>& tables) {
  TableLoad load;
  StartLoad(binding, tables, load);
  pugi::xml_document doc;
  XmlFileRead read = ReadXmlFile(file, doc);
  load.found = read.found;
  // A missing file is no error: `found` stays false and the tables stay reset.
  if (read.error) {
    load.error = std::move(read.error);
  } else if (read.found) {
    FillTables(doc, file, binding, tables, load);
  }
  return load;
}

TableLoad LoadTablesFromText(std::string_view xml, const std::filesystem::path& file, const XmlBinding& binding,
                             const std::vector<PointTable*>& tables) {
  TableLoad load;
  StartLoad(binding, tables, load);
  pugi::xml_document doc;
  XmlFileRead read = ParseXmlText(xml, file, doc);
  // A text in memory always counts as found, so a parse error gives `found` true with an error.
  load.found = true;
  if (read.error) {
    load.error = std::move(read.error);
  } else {
    FillTables(doc, file, binding, tables, load);
  }
  return load;
}

std::string TablesToXml(const XmlBinding& binding, const std::vector<const PointTable*>& tables) {
  pugi::xml_document doc;
  BuildDocument(binding, tables, doc);
  return DocumentText(doc);
}

std::optional<std::string> SaveTables(const std::filesystem::path& file, const XmlBinding& binding,
                                      const std::vector<const PointTable*>& tables) {
  pugi::xml_document doc;
  BuildDocument(binding, tables, doc);
  return SaveDocument(doc, file);
}

}  // namespace kp
