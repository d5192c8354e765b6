/*
 * Tests TableDocument, which loads a Read and a Write table from one file and remembers when a
 * file was not loaded whole. After such a load it refuses to save over the file until
 * ConfirmReplace is called, and each call covers one attempt. It also words notices about load
 * faults and rows beyond capacity. ValidateTables is checked for the order in which it tries the
 * tables.
 */
#include <gtest/gtest.h>

#include "lang/TextTable.h"
#include "support/TempDir.h"
#include "table/TableDocument.h"

namespace kp::test {
namespace {

struct Col {
  enum : std::size_t { Enable, Key, Note };
};

// Two rows per table, so a third row in a file exceeds capacity.
const TableSchema& Schema() {
  static const TableSchema schema{
      .rows = 2,
      .keyColumn = Col::Key,
      .numberHeader = TextId{2116},
      .rowMessage = TextId{2132},
      .columns = {
          {.header = TextId{2117}, .attribute = "Enable", .editor = Editor::Check, .newRow = "Y"},
          {.header = TextId{2118}, .attribute = "Key", .missing = Missing::Required},
          {.header = TextId{2131}, .attribute = "Note"},
      }};
  return schema;
}

const XmlBinding kBinding{.root = "Root", .sections = {{"Read", true}, {"Write", true}}};

// Members are built in declaration order, so both tables exist before the document takes their
// addresses.
struct Document {
  PointTable read{Schema()};
  PointTable write{Schema()};
  TableDocument document{kBinding, {&read, &write}};
};

// Row 2 of Write lacks its key: the file cannot be loaded whole.
constexpr const char* kPartlyReadable =
    R"(<Root><Read><row Key="r1"/></Read><Write><row Key="w1"/><row Note="lost"/><row Key="w3"/></Write></Root>)";

TEST(TableDocument, AFileNotLoadedWholeIsNeverSavedOverUnasked) {
  TempDir dir;
  const std::filesystem::path file = WriteFile(dir.Path() / "t.xml", kPartlyReadable);
  Document d;
  d.document.Load(file);
  // Only w1 is kept: row 2 has no key, so loading stops there.
  EXPECT_EQ(d.write.UsedRows(), 1U);
  EXPECT_TRUE(d.document.ReplaceNeedsAsking());
  EXPECT_EQ(d.document.ReplaceQuestion(),
            file.string() + " could not be loaded when this window opened. Replace it with the rows shown?");

  // Saving without the user's word is refused, and the file keeps its rows.
  const std::optional<std::string> refused = d.document.Save(file);
  ASSERT_TRUE(refused.has_value());
  EXPECT_NE(refused->find(file.string()), std::string::npos) << *refused;
  EXPECT_EQ(ReadFile(file), kPartlyReadable);

  // A confirmation holds for one attempt: a failed save asks again.
  d.document.ConfirmReplace();
  EXPECT_FALSE(d.document.ReplaceNeedsAsking());
  // Save does not create the missing folders, so this attempt fails.
  ASSERT_TRUE(d.document.Save(dir.Path() / "missing" / "folder" / "t.xml").has_value());
  EXPECT_TRUE(d.document.ReplaceNeedsAsking());

  d.document.ConfirmReplace();
  EXPECT_EQ(d.document.Save(file), std::nullopt);
  EXPECT_FALSE(d.document.ReplaceNeedsAsking());  // the file now holds what the tables hold
  // The row "lost", dropped at loading, is no longer in the file.
  EXPECT_EQ(ReadFile(file).find("lost"), std::string::npos);

  // A new loading of a sound file, and of a missing one, arms nothing.
  d.document.Load(file);
  EXPECT_FALSE(d.document.ReplaceNeedsAsking());
  EXPECT_EQ(d.document.LoadNotice(), std::nullopt);
  d.document.Load(dir.Path() / "none.xml");
  EXPECT_FALSE(d.document.LastLoad().found);
  EXPECT_FALSE(d.document.ReplaceNeedsAsking());
  // With nothing to protect, saving to a path that has no file needs no confirmation.
  EXPECT_EQ(d.document.Save(dir.Path() / "none.xml"), std::nullopt);
}

TEST(TableDocument, NoticesAfterLoadingForTheWindowAndTheCommandLine) {
  TempDir dir;
  Document d;
  const std::filesystem::path broken = WriteFile(dir.Path() / "b.xml", kPartlyReadable);
  d.document.Load(broken);
  // For a faulty load the notice is the load error's message, naming the full path.
  EXPECT_EQ(d.document.LoadNotice(),
            "Cannot load " + broken.string() + ": row 2 of Write: the attribute \"Key\" is missing");

  const std::filesystem::path full =
      WriteFile(dir.Path() / "f.xml",
                R"(<Root><Read><row Key="1"/><row Key="2"/><row Key="3"/></Read><Write><row Key="1"/></Write></Root>)");
  d.document.Load(full);
  // Read holds three rows against a capacity of two, so one row is beyond it.
  EXPECT_EQ(d.document.LastLoad().rowsBeyondCapacity, 1U);
  EXPECT_FALSE(d.document.ReplaceNeedsAsking());  // told, not asked
  EXPECT_EQ(d.document.LoadNotice(),
            full.string() + ": 1 rows beyond the table's 2 rows were not loaded; saving the table drops them");
  // The command-line wording speaks of the tables' capacity and of what the window's OK would do.
  EXPECT_EQ(d.document.CapacityNoticeFor(NoticeReader::CommandLine),
            "1 rows beyond the tables' 2 rows are not loaded (the window's OK would drop them)");
  // The free function takes the count beyond and the capacity directly, so 3 and 512 appear as
  // given.
  EXPECT_EQ(CapacityNotice(NoticeReader::CommandLine, full, 3, 512),
            "3 rows beyond the table's 512 rows are not loaded (the window's OK would drop them)");
}

// ValidateTables runs each check in order and reports the index of the first failing table
// together with its RowError.
TEST(TableDocument, ValidationTriesTheTablesInOrderAndNamesTheFailingOne) {
  Document d;
  d.read.SetCell(0, Col::Key, "r1");
  d.read.SetCell(1, Col::Key, "r2");
  d.write.SetCell(0, Col::Key, "w1");
  const RowValidator noX = [](RowRef row) -> std::optional<RuleError> {
    if (row[Col::Note] == "x") return RuleError{TextId{2153}, {}};
    return std::nullopt;
  };
  const std::vector<TableCheck> checks{{&d.read, noX}, {&d.write, noX}};
  EXPECT_EQ(ValidateTables(checks), std::nullopt);
  d.write.SetCell(0, Col::Note, "x");
  // Write's row 1 fails while Read passes, so the index is 1.
  EXPECT_EQ(ValidateTables(checks), (TableFailure{1, RowError{TextId{2132}, 1, TextId{2153}, {}}}));
  d.read.SetCell(1, Col::Note, "x");
  // Once Read's row 2 also fails, Read is reported because it is tried first, though Write still
  // fails.
  EXPECT_EQ(ValidateTables(checks), (TableFailure{0, RowError{TextId{2132}, 2, TextId{2153}, {}}}));
}

}  // namespace
}  // namespace kp::test
