/*
 * Checks the EDE import path that turns imported objects into rows of a BacnetAccessTable.
 * EdeObjectMapping supplies each object type's name, data type and byte count. PlaceEdeObjects
 * writes rows for objects marked for reading into the read table and for writing into the write
 * table, each table counting its own byte positions. EdePlacement reports the counts, which
 * EdePlacementNotice turns into the message shown after an import. The helpers build objects and
 * prefilled rows so each test can set up the tables it needs.
 */
#include <gtest/gtest.h>

#include "bacnet/EdeImport.h"
#include "support/TempDir.h"

namespace kp::test {
namespace {

using R = BacnetReadColumn;
using W = BacnetWriteColumn;
using Cells = std::vector<std::string>;

// Builds an object marked for import with the given read and write flags; the default name and
// description give the Mnemonic "Temp - Room 1" that later tests expect.
TBACnet_Var Object(std::int32_t type, std::int32_t instance, bool read, bool write, std::string name = "Temp",
                   std::string description = "Room 1") {
  TBACnet_Var object;
  object.object_type = type;
  object.object_instance = instance;
  object.object_name = std::move(name);
  object.description = std::move(description);
  // Objects whose import flag is false are skipped by PlaceEdeObjects, so the helper always sets
  // it.
  object.import = true;
  object.read = read;
  object.write = write;
  return object;
}

// Copies every column of one row, so a whole row can be compared in a single EXPECT_EQ.
Cells RowOf(const PointTable& table, std::size_t row) {
  Cells cells;
  for (std::size_t c = 0; c < table.ColumnCount(); ++c) cells.push_back(table.Cell(row, c));
  return cells;
}

// A filled read row at `position` with `bytes` bytes.
void FillRead(PointTable& table, std::size_t row, const std::string& position, const std::string& bytes) {
  table.SetCell(row, R::Address, "10.0.0.1");
  table.SetCell(row, R::Position, position);
  table.SetCell(row, R::NumByte, bytes);
  // The "kept" Mnemonic lets a test see that placement left this row alone.
  table.SetCell(row, R::Mnemonic, "kept");
}

TEST(EdeMapping, EveryObjectTypeGivesItsCells) {
  struct Case {
    std::int32_t type;
    const char* objectType;
    const char* dataType;
    int bytes;
  };
  // Codes 8 and -1 have no mapping; they give an empty object type, "Null" and 4 bytes.
  const std::vector<Case> cases = {
      {0, "Analog Input", "Real", 4},
      {1, "Analog Output", "Real", 4},
      {2, "Analog Value", "Real", 4},
      {3, "Binary Input", "Enumerated", 1},
      {4, "Binary Output", "Enumerated", 1},
      {5, "Binary Value", "Enumerated", 1},
      {13, "Multi-State Input", "Unsigned Int", 4},
      {14, "Multi-State Output", "Unsigned Int", 4},
      {19, "Multi-State Value", "Unsigned Int", 4},
      {21, "Life Safety Point", "Enumerated", 2},
      {22, "Life Safety Zone", "Enumerated", 2},
      {23, "Accumulator", "Unsigned Int", 4},
      {45, "Integer Value", "Signed Int", 4},
      {46, "Large Analog Value", "Double", 8},
      {48, "Positive Integer Value", "Unsigned Int", 4},
      {8, "", "Null", 4},
      {-1, "", "Null", 4},
  };
  for (const Case& c : cases) {
    const EdeObjectCells cells = EdeObjectMapping(c.type);
    // Streaming c.type into each expectation names the failing code, since all cases share one
    // test.
    EXPECT_STREQ(cells.objectType, c.objectType) << c.type;
    EXPECT_STREQ(cells.dataType, c.dataType) << c.type;
    EXPECT_EQ(cells.bytes, c.bytes) << c.type;
    // Every mapped name is a name of the table's vocabulary.
    if (*c.objectType != '\0') {
      // The name looked up in the vocabulary must lead back to the same code; empty names are not
      // looked up.
      EXPECT_EQ(FindBacnetObjectType(c.objectType)->code, c.type);
    }
  }
}

// Positions follow each other: the Analog Input takes bytes 0..3, so the Binary Input starts at 4,
// and its single byte puts the Analog Output at 5.
TEST(PlaceEdeObjects, EmptyTablesGetRowsFromPositionZeroOn) {
  BacnetAccessTable tables;
  const EdePlacement placement =
      PlaceEdeObjects({Object(0, 1, true, false, "AI", "Inlet"), Object(3, 2, true, false), Object(1, 3, true, false)},
                      "10.0.0.9", tables);
  EXPECT_EQ(placement.read.placed, 3U);
  EXPECT_EQ(placement.write.placed, 0U);
  // The Mnemonic is the object's name and description joined by " - ".
  EXPECT_EQ(RowOf(tables.read, 0), (Cells{"Y", "10.0.0.9", "Analog Input", "1", "Present Value (85)", "4", "N", "", "",
                                          "", "1000", "0", "0", "0", "AI - Inlet"}));
  EXPECT_EQ(tables.read.Cell(1, R::ObjectType), "Binary Input");
  EXPECT_EQ(tables.read.Cell(1, R::Position), "4");
  EXPECT_EQ(tables.read.Cell(1, R::NumByte), "1");
  EXPECT_EQ(tables.read.Cell(2, R::Position), "5");
  EXPECT_EQ(tables.read.Cell(2, R::NumByte), "4");
  EXPECT_EQ(tables.read.UsedRows(), 3U);
  // With nothing left out, repeated, overlapping or beyond memory, the notice is empty.
  EXPECT_EQ(EdePlacementNotice(placement), "");
}

// Analog Output 8 goes only to the write table and Binary Value 9 only to the read table. The
// 8-byte Large Analog Value at 0 puts each table's second row at 8.
TEST(PlaceEdeObjects, WriteRowsCarryTheDataTypeAndBothTablesCountTheirOwnPositions) {
  BacnetAccessTable tables;
  const std::string address = " 12 ";  // copied with its blanks
  PlaceEdeObjects({Object(46, 7, true, true, "Big", "Value"), Object(1, 8, false, true), Object(5, 9, true, false)},
                  address, tables);
  // Write rows carry a DataType column, here "Double", which read rows lack.
  EXPECT_EQ(RowOf(tables.write, 0), (Cells{"Y", " 12 ", "Large Analog Value", "Double", "7", "Present Value (85)", "0",
                                           "8", "N", "", "", "", "N", "N", "1000", "0", "0", "0", "Big - Value"}));
  EXPECT_EQ(RowOf(tables.write, 1)[W::Position], "8");
  EXPECT_EQ(RowOf(tables.write, 1)[W::DataType], "Real");
  EXPECT_EQ(RowOf(tables.read, 0)[R::Position], "0");
  EXPECT_EQ(RowOf(tables.read, 1)[R::ObjectType], "Binary Value");
  EXPECT_EQ(RowOf(tables.read, 1)[R::Position], "8");
  EXPECT_EQ(tables.write.UsedRows(), 2U);
  EXPECT_EQ(tables.read.UsedRows(), 2U);
}

// One object is skipped because its import flag is false, though it is marked for both tables. The
// other is imported but marked for neither, so it gives no row.
TEST(PlaceEdeObjects, UnmarkedObjectsAreSkipped) {
  BacnetAccessTable tables;
  TBACnet_Var notImported = Object(0, 1, true, true);
  notImported.import = false;
  const EdePlacement placement = PlaceEdeObjects({notImported, Object(0, 2, false, false)}, "1.2.3.4", tables);
  EXPECT_EQ(placement.read.placed + placement.write.placed, 0U);
  EXPECT_EQ(tables.read.UsedRows(), 0U);
  EXPECT_EQ(tables.write.UsedRows(), 0U);
}

// The start is the largest Position + NumByte of the filled rows: 10 + 4 = 14 beats 0 + 2 = 2. The
// row with Position "x" is ignored even though it claims 100 bytes.
TEST(PlaceEdeObjects, StartsAfterTheFilledRowsAtTheirLargestEnd) {
  BacnetAccessTable tables;
  FillRead(tables.read, 0, "10", "4");  // ends at 14
  FillRead(tables.read, 1, "0", "2");
  FillRead(tables.read, 2, "x", "100");  // not a number: does not count
  const EdePlacement placement = PlaceEdeObjects({Object(0, 1, true, false)}, "10.0.0.2", tables);
  // Placement begins in row 3, the first row after the filled ones.
  EXPECT_EQ(placement.read.firstRow, 3U);
  EXPECT_EQ(tables.read.Cell(3, R::Position), "14");
  EXPECT_EQ(tables.read.Cell(2, R::Mnemonic), "kept");
}

// The row ends are 4, 8 and 22, so the import starts at byte 22. The first object takes the empty
// row 2, and the second overwrites the filled row 3 at 23.
TEST(PlaceEdeObjects, OverwritesRowsBehindTheTablesEndAndCountsTheirPositions) {
  BacnetAccessTable tables;
  FillRead(tables.read, 0, "0", "4");
  FillRead(tables.read, 1, "4", "4");
  FillRead(tables.read, 3, "20", "2");  // behind the empty row 3: still counts for the next position
  PlaceEdeObjects({Object(3, 1, true, false), Object(3, 2, true, false)}, "10.0.0.2", tables);
  EXPECT_EQ(tables.read.Cell(2, R::Position), "22");
  EXPECT_EQ(tables.read.Cell(2, R::ObjectType), "Binary Input");
  EXPECT_EQ(tables.read.Cell(3, R::Position), "23");
  EXPECT_EQ(tables.read.Cell(3, R::Mnemonic), "Temp - Room 1");
  EXPECT_EQ(tables.read.Cell(3, R::NumByte), "1");
  EXPECT_EQ(tables.read.UsedRows(), 4U);
}

// The read table has 512 rows. With 510 filled, only rows 510 and 511 are free: instances 0 and 1
// fit, and 2..4 are left out.
TEST(PlaceEdeObjects, ObjectsThatFindNoRowAreLeftOutAndReported) {
  BacnetAccessTable tables;
  for (std::size_t r = 0; r < 510; ++r) FillRead(tables.read, r, "0", "1");
  std::vector<TBACnet_Var> objects;
  objects.reserve(5);
  for (int i = 0; i < 5; ++i) objects.push_back(Object(0, i, true, true));
  const EdePlacement placement = PlaceEdeObjects(objects, "10.0.0.3", tables);
  EXPECT_EQ(placement.read.placed, 2U);
  EXPECT_EQ(placement.read.leftOut, 3U);
  // The write table is empty, so all five objects reach it.
  EXPECT_EQ(placement.write.placed, 5U);  // the other table still receives its objects
  EXPECT_EQ(tables.read.Cell(511, R::Instance), "1");
  EXPECT_EQ(EdePlacementNotice(placement),
            "3 objects were not added to the read table: all of its 512 rows are in use.");

  // A full table stays unchanged.
  const Cells last = RowOf(tables.read, 511);
  // A second import into the full table places nothing and leaves its last row as it was. The
  // notice then uses the singular "object".
  const EdePlacement again = PlaceEdeObjects({Object(0, 9, true, false)}, "10.0.0.3", tables);
  EXPECT_EQ(again.read.leftOut, 1U);
  EXPECT_EQ(RowOf(tables.read, 511), last);
  EXPECT_EQ(EdePlacementNotice(again), "1 object was not added to the read table: all of its 512 rows are in use.");
}

// The write row at 1432 with 4 bytes ends at 1436. The first Analog Output fits in 1436..1439; the
// second starts at 1440, and the 1-byte Binary Output at 1444.
TEST(PlaceEdeObjects, RowsBeyondTheExchangeMemoryArePlacedAndReported) {
  BacnetAccessTable tables;
  tables.write.SetCell(0, W::Address, "10.0.0.1");
  tables.write.SetCell(0, W::Position, "1432");
  tables.write.SetCell(0, W::NumByte, "4");
  // 1436..1439 fits; the next one starts at 1440.
  const EdePlacement placement =
      PlaceEdeObjects({Object(1, 1, false, true), Object(1, 2, false, true), Object(4, 3, false, true)}, "x", tables);
  // Rows beyond byte 1439 are still placed; they are only counted in beyondMemory for the notice.
  EXPECT_EQ(placement.write.placed, 3U);
  EXPECT_EQ(placement.write.beyondMemory, 2U);
  EXPECT_EQ(tables.write.Cell(2, W::Position), "1440");
  EXPECT_EQ(tables.write.Cell(3, W::Position), "1444");
  EXPECT_EQ(EdePlacementNotice(placement),
            "2 imported rows of the write table reach beyond byte 1439 of the exchange memory; change their Position "
            "before the converter can use them.");
}

// Importing objects the table already holds, or next to a row whose value spills over its last byte (a
// Start Bit): the rows are placed all the same and counted in the one message after the import.
TEST(PlaceEdeObjects, RepeatedObjectsAndOverlappingBytesAreCounted) {
  // Each case holds an existing read row and the objects to import, with the expected counts of
  // repeated and overlapping rows.
  struct Case {
    const char* what;
    Cells existing;                    // read row 1
    std::vector<TBACnet_Var> objects;  // all for the read table
    std::size_t repeated, overlapping;
  };
  // An Analog Input 3 at Position 0 with 4 bytes, so imported read rows start at byte 4.
  const Cells kAnalogInput3 = {
      "Y", "10.0.0.1", "Analog Input", "3", "Present Value (85)", "4", "N", "", "", "", "1000", "0", "0", "0", "kept"};
  // Returns a copy of that row with one cell changed, so each case differs from it in one column
  // only.
  const auto with = [&](std::size_t column, const char* text) {
    Cells cells = kAnalogInput3;
    cells[column] = text;
    return cells;
  };
  // A repeat needs the same address, object type, instance and property. The " analog input " case
  // still counts as a repeat despite its blanks and lower case. With NumByte "0", the existing row
  // ends at 0, so the import starts at byte 0 and overlaps nothing.
  const Case cases[] = {
      {"a different instance", kAnalogInput3, {Object(0, 4, true, false)}, 0, 0},
      {"the same object", kAnalogInput3, {Object(0, 3, true, false), Object(0, 4, true, false)}, 1, 0},
      {"the same, compared as validation compares",
       with(R::ObjectType, " analog input "),
       {Object(0, 3, true, false)},
       1,
       0},
      {"another address", with(R::Address, "10.0.0.2"), {Object(0, 3, true, false)}, 0, 0},
      {"another property", with(R::Property, "Units (117)"), {Object(0, 3, true, false)}, 0, 0},
      // Four bytes from bit 3 of byte 0 reach into byte 4, where the import starts.
      {"a Start Bit spills into the next row", with(R::StartBit, "3"), {Object(0, 9, true, false)}, 0, 1},
      {"a value of no bytes is in nobody's way", with(R::NumByte, "0"), {Object(0, 9, true, false)}, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BacnetAccessTable tables;
    // Loads the case's row into row 0 cell by cell, since tables are rebuilt fresh for each case.
    for (std::size_t col = 0; col < c.existing.size(); ++col) tables.read.SetCell(0, col, c.existing[col]);
    const EdePlacement placement = PlaceEdeObjects(c.objects, "10.0.0.1", tables);
    // Repeated and overlapping rows are placed all the same, so placed always equals the number of
    // objects.
    EXPECT_EQ(placement.read.placed, c.objects.size());
    EXPECT_EQ(placement.read.alreadyPresent, c.repeated);
    EXPECT_EQ(placement.read.overlapping, c.overlapping);
  }

  // Both in the one message, beside the rows left out; the write table counts its own.
  BacnetAccessTable tables;
  // Start Bit 1 with 4 bytes at Position 0 reaches into byte 4. There the imported Analog Input 3
  // starts, so that row both repeats this object and overlaps it.
  tables.read.SetCell(0, R::Address, "10.0.0.1");
  tables.read.SetCell(0, R::ObjectType, "Analog Input");
  tables.read.SetCell(0, R::Instance, "3");
  tables.read.SetCell(0, R::Property, "Present Value (85)");
  tables.read.SetCell(0, R::Position, "0");
  tables.read.SetCell(0, R::NumByte, "4");
  tables.read.SetCell(0, R::StartBit, "1");
  // Analog Output 5 is repeated by the import; Analog Output 6 is new and adds no line to the
  // notice.
  tables.write.SetCell(0, W::Address, "10.0.0.1");
  tables.write.SetCell(0, W::ObjectType, "Analog Output");
  tables.write.SetCell(0, W::Instance, "5");
  tables.write.SetCell(0, W::Property, "Present Value (85)");
  tables.write.SetCell(0, W::Position, "0");
  tables.write.SetCell(0, W::NumByte, "4");
  const EdePlacement placement = PlaceEdeObjects(
      {Object(0, 3, true, false), Object(1, 5, false, true), Object(1, 6, false, true)}, "10.0.0.1", tables);
  // Each nonzero count gives one line of the notice, joined by newlines: first the read table's
  // repeats, then its overlaps, then the write table's repeats.
  EXPECT_EQ(EdePlacementNotice(placement),
            "1 imported row of the read table repeats an object already in it (same address, object type, instance "
            "and property); delete the row you do not need.\n"
            "1 imported row of the read table uses bytes of the exchange memory that another row of the table uses "
            "too.\n"
            "1 imported row of the write table repeats an object already in it (same address, object type, instance "
            "and property); delete the row you do not need.");
}

TEST(PlaceEdeObjects, ImportedRowsPassValidationUnlessTheObjectCannotBeWritten) {
  BacnetAccessTable tables;
  std::vector<TBACnet_Var> objects;
  // Each mapped type is imported for reading, and for writing only when its type is listed as
  // writable.
  for (std::int32_t type : {0, 1, 2, 3, 4, 5, 13, 14, 19, 21, 22, 23, 45, 46, 48}) {
    const bool writable = FindBacnetObjectTypeByCode(type)->writeListed;
    objects.push_back(Object(type, type, true, writable));
  }
  PlaceEdeObjects(objects, "192.168.1.5", tables);
  // With only writable types in the write table, the whole access table validates without error.
  EXPECT_EQ(ValidateBacnetAccess(tables), std::nullopt);
  // An Analog Input marked for writing gives a write row that the write table refuses.
  PlaceEdeObjects({Object(0, 1, false, true)}, "192.168.1.5", tables);
  // The added Analog Input write row must make validation fail, and the error's row and text index
  // are pinned to fixed values.
  const std::optional<RowError> error = ValidateBacnetAccess(tables);
  ASSERT_TRUE(error);
  EXPECT_EQ(error->text.index, 649);
  EXPECT_EQ(error->row, 10U);
}

// The sample EDE files of real devices: every object chosen with the import window's first marks finds its
// row while rows are free, and the rows pass validation except where the write table cannot take the object.
TEST(PlaceEdeObjects, RealEdeFilesGiveValidRows) {
  const std::optional<std::filesystem::path> data = SharedDataDir();
  // Without the shared data folder or its "ede" subfolder the test is skipped rather than failed.
  if (!data || !std::filesystem::is_directory(*data / "ede")) GTEST_SKIP() << "no sample EDE files";
  std::size_t files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(*data / "ede")) {
    const EdeRead read = ReadEdeFile(entry.path());
    // Files that ReadEdeFile cannot read are passed over and not counted.
    if (!read.Ok()) continue;
    ++files;
    BacnetAccessTable tables;
    const EdePlacement placement = PlaceEdeObjects(read.objects, "192.168.1.10", tables);
    std::size_t writes = 0;
    for (const TBACnet_Var& object : read.objects) writes += object.write ? 1 : 0;
    EXPECT_EQ(placement.read.placed + placement.read.leftOut, read.objects.size()) << entry.path();
    EXPECT_EQ(placement.write.placed + placement.write.leftOut, writes) << entry.path();
    // Every object read is counted against the read table, so its placed count is the object count
    // capped at kBacnetRows.
    EXPECT_EQ(placement.read.placed, std::min<std::size_t>(read.objects.size(), kBacnetRows));
    for (std::size_t row = 0; row < placement.read.placed; ++row) {
      const std::optional<RuleError> error = ValidateBacnetReadRow(tables.read.Row(row), kBacnetIp);
      // gtest builds the failure message only when the expectation fails, so error holds a value
      // whenever it is dereferenced here.
      EXPECT_FALSE(error) << entry.path() << " read row " << row + 1 << ": " << error->text.index;
    }
    for (std::size_t row = 0; row < placement.write.placed; ++row) {
      const std::optional<RuleError> error = ValidateBacnetWriteRow(tables.write.Row(row), kBacnetIp);
      // A write row may fail validation only when its object type is not listed as writable.
      if (!error) continue;
      const BacnetObjectType* type = FindBacnetObjectType(tables.write.Cell(row, W::ObjectType));
      ASSERT_NE(type, nullptr);
      EXPECT_FALSE(type->writeListed) << entry.path() << " write row " << row + 1 << ": " << error->text.index;
    }
  }
  // At least one sample file must be read, so a folder holding no readable EDE file fails the
  // test.
  EXPECT_GT(files, 0U);
}

}  // namespace
}  // namespace kp::test
