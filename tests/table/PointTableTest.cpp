/*
 * Tests PointTable against a four-row schema with one column of each editor kind. It covers the
 * state of new rows, how the first blank key ends the used rows, and writing the tables to XML and
 * reading them back through an XmlBinding. It also covers the defaults and capacity limit applied
 * while loading, the faults a load reports, other text encodings, and row validation.
 */
#include <gtest/gtest.h>

#include "table/PointTable.h"
#include "lang/TextTable.h"
#include "support/TempDir.h"

namespace kp::test {
namespace {

// Column indices in schema order; the unscoped enum lets them pass straight as std::size_t.
struct Col {
  enum : std::size_t { Enable, Key, Kind, Note };
};

// A small table with every kind of column: a check box that defaults to "Y", the required key, a list
// that accepts only its items and a free text.
const TableSchema& Schema() {
  // Built once and shared by every Fixture; the Enable column's new-row value "Y" is what reset
  // rows show, as the first test checks.
  static const TableSchema schema{.rows = 4,
                                  .keyColumn = Col::Key,
                                  .numberHeader = TextId{2116},
                                  .rowMessage = TextId{2132},
                                  .columns = {
                                      {TextId{2117}, "Enable", Editor::Check, {}, Missing::Value("Y"), 50, false, "Y"},
                                      {TextId{2118}, "Key", Editor::Text, {}, Missing::Required},
                                      {.header = TextId{2121},
                                       .attribute = "Kind",
                                       .editor = Editor::List,
                                       .items = {"Low", "High"},
                                       .missing = Missing::Value("Low"),
                                       .itemsOnly = true},
                                      {.header = TextId{2131}, .attribute = "Note"},
                                  }};
  return schema;
}

// The tests fill Write: a file without a Read element still loads, while one without Write fails.
const XmlBinding kBinding{.root = "Root", .sections = {{"Read", false}, {"Write", true}}};

struct Fixture {
  PointTable table{Schema()};
  // Sets only the leading cells given; later columns keep what they held.
  void Row(std::size_t row, std::vector<std::string> cells) {
    for (std::size_t c = 0; c < cells.size(); ++c) table.SetCell(row, c, cells[c]);
  }
  std::vector<std::string> Cells(std::size_t row) const {
    std::vector<std::string> cells;
    for (std::size_t c = 0; c < table.ColumnCount(); ++c) cells.push_back(table.Cell(row, c));
    return cells;
  }
};

TEST(PointTable, ResetGivesTheNewRowStateAndTheKeyEndsTheTable) {
  Fixture f;
  EXPECT_EQ(f.table.RowCount(), 4U);
  EXPECT_EQ(f.Cells(3), (std::vector<std::string>{"Y", "", "", ""}));
  EXPECT_EQ(f.table.UsedRows(), 0U);
  f.Row(0, {"Y", "a"});
  f.Row(1, {"N", " b "});
  f.Row(2, {"Y", " \t"});  // blank after trimming: ends the table
  f.Row(3, {"Y", "d"});
  // Row 1's key " b " counts, but row 2's key is blank after trimming, so rows 0 and 1 are used
  // and row 3's key "d" is never reached.
  EXPECT_EQ(f.table.UsedRows(), 2U);
  f.table.SetKeyColumn(Col::Enable);  // a key chosen at run time
  // Every Enable cell is "Y" or "N", so no row ends the table and all four count.
  EXPECT_EQ(f.table.UsedRows(), 4U);
  f.table.SetKeyColumn(kNoKey);
  EXPECT_EQ(f.table.UsedRows(), 4U);
  EXPECT_FALSE(f.table.Column(Col::Key).checkBox);
  EXPECT_TRUE(f.table.Column(Col::Enable).checkBox);
}

// Row 1 writes its empty attributes as they are, not the defaults loading would apply. The key
// keeps its spaces, since trimming only decides where the table ends. Row 2's empty key stops the
// writing, so "lost" never appears.
TEST(PointTable, SavesRowsUpToTheFirstEmptyKeyWithEveryAttributeUnchanged) {
  Fixture f;
  f.Row(0, {"Y", " 1.1.1 ", "High", "a \"quoted\" <note> & more"});
  f.Row(1, {"", "x", "", ""});
  f.Row(3, {"Y", "lost", "Low", "after the end"});
  // The null first table still writes its section as an empty Read element; in attribute values
  // quotes, < and & are escaped while > is left as it is.
  EXPECT_EQ(TablesToXml(kBinding, {nullptr, &f.table}),
            "<Root><Read/><Write>"
            "<row Enable=\"Y\" Key=\" 1.1.1 \" Kind=\"High\" Note=\"a &quot;quoted&quot; &lt;note> &amp; more\"/>"
            "<row Enable=\"\" Key=\"x\" Kind=\"\" Note=\"\"/>"
            "</Write></Root><!--SW_VERSION = 1.009-->");
  // An empty table still writes its section.
  Fixture empty;
  EXPECT_EQ(TablesToXml(kBinding, {&empty.table, &empty.table}),
            "<Root><Read/><Write/></Root><!--SW_VERSION = 1.009-->");
}

TEST(PointTable, RoundTripKeepsEveryCell) {
  TempDir dir;
  Fixture f;
  f.Row(0, {"N", "  k1", "High", "tab\there, line\nbreak"});
  f.Row(1, {"", "k2", "Low", ""});
  f.Row(2, {"Y", "k3", "Low", "\xC3\xA4\xE2\x82\xAC"});
  ASSERT_EQ(SaveTables(dir / "t.xml", kBinding, {nullptr, &f.table}), std::nullopt);
  Fixture back;
  back.Row(3, {"N", "stale", "High", "stale"});  // loading resets first
  const TableLoad load = LoadTables(dir / "t.xml", kBinding, {nullptr, &back.table});
  ASSERT_TRUE(load.Ok()) << load.error->Message();
  EXPECT_TRUE(load.found);
  // One count per section: 0 for Read, which has no table, and 3 for Write.
  EXPECT_EQ(load.rowsRead, (std::vector<std::size_t>{0, 3}));
  for (std::size_t row = 0; row < 3; ++row) EXPECT_EQ(back.Cells(row), f.Cells(row)) << row;
  EXPECT_EQ(back.Cells(3), (std::vector<std::string>{"Y", "", "", ""}));
}

// Every child element of Write is a row whatever its name; text and comments between them are
// skipped, and the root name Any is accepted. Missing attributes take the column default (Enable
// "Y", Kind "Low") or stay empty (Note). "HIGH" differs in case from the item High, so it falls
// back to Low; unknown attributes are ignored. Six rows meet a capacity of four, so four are read
// and two are counted beyond capacity.
TEST(PointTable, LoadingAppliesDefaultsAndTakesEveryChildElementAsARow) {
  Fixture f;
  const TableLoad load = LoadTablesFromText(
      "<?xml version=\"1.0\"?><!-- before --><Any>"
      "<Write><row Key=\"a\"/>text<!-- c --><other Key=\"b\" Kind=\"HIGH\" Enable=\"N\" Note=\"n\"/>"
      "<row Key=\"c\" Kind=\"High\" Extra=\"ignored\"/><row Key=\"d\"/><row Key=\"e\"/><row Key=\"f\"/></Write>"
      "</Any>",
      "t.xml", kBinding, {nullptr, &f.table});
  ASSERT_TRUE(load.Ok()) << load.error->Message();
  EXPECT_EQ(f.Cells(0), (std::vector<std::string>{"Y", "a", "Low", ""}));
  EXPECT_EQ(f.Cells(1), (std::vector<std::string>{"N", "b", "Low", "n"}));  // not an item: the default
  EXPECT_EQ(f.Cells(2), (std::vector<std::string>{"Y", "c", "High", ""}));
  EXPECT_EQ(f.Cells(3), (std::vector<std::string>{"Y", "d", "Low", ""}));
  EXPECT_EQ(load.rowsRead[1], 4U);
  EXPECT_EQ(load.rowsBeyondCapacity, 2U);
}

TEST(PointTable, LoadingFaultsNameTheFileAndThePlaceAndKeepTheRowsReadSoFar) {
  struct Case {
    const char* xml;
    std::size_t rowsKept;
    std::string message;
  };
  // A syntax fault or a missing Write element leaves no rows, even when a row came before the
  // fault. A missing key keeps the rows before it, here two, and the message counts rows from 1.
  const Case cases[] = {
      {"<Root><Write><row Key=\"a\"/>\n<row Key=\"b\"></Write></Root>", 0,
       "Cannot load t.xml: line 2, column 16: Start-end tags mismatch"},
      {"", 0, "Cannot load t.xml: line 1, column 1: No document element found"},
      {"<Root><Read/></Root>", 0, "Cannot load t.xml: the element Write is missing"},
      {"<Root><Write><row Key=\"a\" Note=\"1\"/><row Key=\"b\"/><row Note=\"no key\"/><row Key=\"d\"/></Write></Root>",
       2, "Cannot load t.xml: row 3 of Write: the attribute \"Key\" is missing"},
  };
  for (const Case& c : cases) {
    Fixture f;
    const TableLoad load = LoadTablesFromText(c.xml, "t.xml", kBinding, {nullptr, &f.table});
    ASSERT_FALSE(load.Ok()) << c.xml;
    EXPECT_EQ(load.error->Message(), c.message);
    EXPECT_EQ(f.table.UsedRows(), c.rowsKept) << c.xml;
    EXPECT_EQ(f.Cells(c.rowsKept), (std::vector<std::string>{"Y", "", "", ""})) << c.xml;
  }
  Fixture f;
  const TableLoad missingAttribute =
      LoadTablesFromText("<Root><Write><row Key=\"a\"/><row/></Write></Root>", "t.xml", kBinding, {nullptr, &f.table});
  // The fault also carries its place as fields: the second row, counted from 1, of Write, lacking
  // Key.
  EXPECT_EQ(missingAttribute.error->row, 2U);
  EXPECT_EQ(missingAttribute.error->attribute, "Key");
  EXPECT_EQ(missingAttribute.error->section, "Write");
}

TEST(PointTable, AMissingFileIsAResetTableAndAFolderIsAFault) {
  TempDir dir;
  Fixture f;
  f.Row(0, {"N", "old"});
  const TableLoad missing = LoadTables(dir / "none.xml", kBinding, {nullptr, &f.table});
  EXPECT_TRUE(missing.Ok());
  // A missing file is no fault: found is false and the table is reset, so row 0's "N" and "old"
  // are gone.
  EXPECT_FALSE(missing.found);
  EXPECT_EQ(f.Cells(0), (std::vector<std::string>{"Y", "", "", ""}));
  const TableLoad folder = LoadTables(dir.Path(), kBinding, {nullptr, &f.table});
  ASSERT_FALSE(folder.Ok());
  // A folder passed as the file fails to load, with a message saying it cannot be read.
  EXPECT_NE(folder.error->Message().find("cannot be read"), std::string::npos);
}

TEST(PointTable, RowsDirectlyUnderTheRootWithoutComment) {
  // An empty section name puts the rows straight under the root, and rowElement renames each row.
  // An empty comment leaves no trailing comment, so the text ends with </Values>.
  const XmlBinding binding{.root = "Values", .sections = {{""}}, .rowElement = "Row", .comment = ""};
  Fixture f;
  f.table.SetKeyColumn(kNoKey);
  f.Row(0, {"Y", "a", "Low", "x"});
  const std::string xml = TablesToXml(binding, {&f.table});
  // With no key column all four rows are written, so a second Row follows the first.
  EXPECT_TRUE(xml.starts_with("<Values><Row Enable=\"Y\" Key=\"a\" Kind=\"Low\" Note=\"x\"/><Row ")) << xml;
  EXPECT_TRUE(xml.ends_with("</Values>")) << xml;
  Fixture back;
  ASSERT_TRUE(LoadTablesFromText(xml, "v.xml", binding, {&back.table}).Ok());
  EXPECT_EQ(back.Cells(0), f.Cells(0));
}

TEST(PointTable, FilesInOtherEncodingsAreDecoded) {
  // A byte that is not valid UTF-8, in a file with no declaration, is still accepted and comes
  // back in its two-byte UTF-8 form.
  const std::string latin =
      "<Root><Write><row Key=\"a\" Note=\"20\xB0"
      "C\"/></Write></Root>";
  Fixture f;
  ASSERT_TRUE(LoadTablesFromText(latin, "t.xml", kBinding, {nullptr, &f.table}).Ok());
  EXPECT_EQ(f.table.Cell(0, Col::Note),
            "20\xC2\xB0"
            "C");
  // A little-endian UTF-16 byte order mark, then each ASCII character followed by a zero byte,
  // gives the same markup in UTF-16.
  std::string utf16 = "\xFF\xFE";
  for (char ch : std::string("<Root><Write><row Key=\"k\"/></Write></Root>")) {
    utf16 += ch;
    utf16 += '\0';
  }
  ASSERT_TRUE(LoadTablesFromText(utf16, "t.xml", kBinding, {nullptr, &f.table}).Ok());
  EXPECT_EQ(f.table.Cell(0, Col::Key), "k");
}

// The validator sees row numbers counted from 1 and passes disabled rows itself. ValidateRows
// stops at the first error, so row 4 is never visited. It wraps the rule error with the schema's
// row message and the row number.
TEST(PointTable, ValidationStopsAtTheFirstFailureOfTheRowsInUse) {
  TextTable texts;
  texts.LoadDefaultTexts();
  Fixture f;
  f.Row(0, {"Y", "a", "Low"});
  f.Row(1, {"N", "b", "bad"});  // disabled: the validator skips it
  f.Row(2, {"Y", "c", "bad"});
  f.Row(3, {"Y", "d", "bad"});
  std::vector<std::size_t> visited;
  const RowValidator validator = [&](RowRef row) -> std::optional<RuleError> {
    visited.push_back(row.Number());
    if (row[Col::Enable] != "Y") return std::nullopt;
    if (row[Col::Kind] != "Low") return RuleError{TextId{2147}, "1438"};
    return std::nullopt;
  };
  const std::optional<RowError> error = ValidateRows(f.table, validator);
  ASSERT_TRUE(error);
  EXPECT_EQ(*error, (RowError{TextId{2132}, 3, TextId{2147}, "1438"}));
  EXPECT_EQ(error->Message(texts), "Error row 3!! [KNX in Write] Position must be between 0 and 1438");
  EXPECT_EQ(visited, (std::vector<std::size_t>{1, 2, 3}));
  // Emptying row 3's key cuts the used rows to two, and both of them pass.
  f.table.SetCell(2, Col::Key, "");
  EXPECT_EQ(ValidateRows(f.table, validator), std::nullopt);  // row 3 ends the table; row 4 is not looked at
}

}  // namespace
}  // namespace kp::test
