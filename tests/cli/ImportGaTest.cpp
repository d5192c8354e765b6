// kp40318 import-ga: the rows it adds and writes, what it leaves out and why, the range filter, the dry run,
// and its exit codes (1 when the table fails the window's checks, 2 when something cannot be read).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "knx/KnxAccess.h"
#include "support/CliRun.h"
#include "support/TempDir.h"

namespace kp::test {
namespace {

using C = KnxColumn;

// The DatapointType column holds both DPST-x-y and plain x.yyy forms. An empty type gives "no
// known datapoint type". The lines whose address has "-" in it never show up in the report: the
// second run counts 4 left out, which are exactly the four three-part addresses.
constexpr const char* kExport =
    "\"Group name\";\"Address\";\"Central\";\"Unfiltered\";\"Description\";\"DatapointType\";\"Security\"\n"
    "\"Light\";\"1/-/-\";\"\";\"\";\"\";\"\";\"Auto\"\n"
    "\"Hall\";\"1/0/-\";\"\";\"\";\"\";\"\";\"Auto\"\n"
    "\"Hall switch\";\"1/0/1\";\"\";\"\";\"\";\"DPST-1-1\";\"Auto\"\n"
    "\"Hall temp\";\"1/0/2\";\"\";\"\";\"\";\"9.001\";\"Auto\"\n"
    "\"Hall note\";\"1/0/3\";\"\";\"\";\"\";\"\";\"Auto\"\n"
    "\"Kitchen\";\"1/1/-\";\"\";\"\";\"\";\"\";\"Auto\"\n"
    "\"Kitchen dim\";\"1/1/1\";\"\";\"\";\"\";\"DPST-3-7\";\"Auto\"\n";

// A configuration folder whose ParGen.xml carries the device id 1.1.30, the source address the
// first test expects on added rows, together with the export file.
struct Project {
  TempDir dir;
  std::filesystem::path exportFile;
  Project() {
    WriteFile(dir / "ParGen.xml", "<Par_Gen><KNX_ID_DEV>1.1.30</KNX_ID_DEV></Par_Gen>");
    exportFile = WriteFile(dir / "ga.csv", kExport);
  }
  // No file is here until WriteTable or an import without --dry-run creates it, so tests can check
  // that it does not exist.
  std::filesystem::path Knx() const { return dir / "KNX_SetAccess.xml"; }
  // One existing row at bytes 0 .. 3; `apci` lets a test make it fail the checks.
  void WriteTable(const char* apci = "Write") const {
    // The row's cells are given in the schema's column order. The destination 1/0/2 is why "Hall
    // temp" is later left out as already in the table.
    PointTable table(KnxWriteSchema());
    const std::vector<std::string> row = {"Y", "1.1.30", "1/0/2", apci, "Low", "None", "N", "N",
                                          "N", "Y",      "N",     "0",  "0",   "No",   "4", "Existing"};
    // The cells are set by column index c, so the vector must keep the length and order of
    // KnxWriteSchema's columns.
    for (std::size_t c = 0; c < row.size(); ++c) table.SetCell(0, c, row[c]);
    // SaveKnxAccess gives a false value on success. ASSERT_FALSE in a void helper only returns
    // from the helper, and the calling test goes on with a missing file.
    ASSERT_FALSE(SaveKnxAccess(Knx(), table));
  }
  PointTable Load() const {
    PointTable table(KnxWriteSchema());
    // The load result is not checked. Callers assert on UsedRows and cells, which show whether the
    // load worked.
    LoadKnxAccess(Knx(), table);
    return table;
  }
};

// Trace: the existing row takes bytes 0 to 3, so the first free place is Position 4. Both new rows
// are given Position 4 there, with Bit Mode 0 and Bit Mode 1. Printed row numbers count from 1
// after the existing row.
TEST(CliImportGa, AddsTheRowsAndWritesTheTable) {
  Project p;
  p.WriteTable();
  const CliResult run = RunKp({"import-ga", p.dir.Path().string(), p.exportFile.string()});
  ASSERT_EQ(run.code, 0) << run.err << run.out;
  EXPECT_EQ(run.out,
            "added row 2: 1/0/1 \"Hall switch\" DPST-1-1: Position 4, Bit Mode 0, Length 1, Format None\n"
            "added row 3: 1/1/1 \"Kitchen dim\" DPST-3-7: Position 4, Bit Mode 1, Length 4, Format None\n"
            "left out: 1/0/2 \"Hall temp\" 9.001: already in the KNX table\n"
            "left out: 1/0/3 \"Hall note\": no known datapoint type, its size cannot be told\n"
            "2 added, 2 left out\n");
  // Rows are indexed from 0 here, so index 1 is the printed "row 2" and index 2 is "row 3". Apci
  // Write and Priority Low are what the command fills in.
  const PointTable table = p.Load();
  EXPECT_EQ(table.UsedRows(), 3u);
  EXPECT_EQ(table.Cell(1, C::SourceAddress), "1.1.30");
  EXPECT_EQ(table.Cell(1, C::Apci), "Write");
  EXPECT_EQ(table.Cell(1, C::Priority), "Low");
  EXPECT_EQ(table.Cell(2, C::Mnemonic), "Kitchen dim");

  // A second run finds every placeable address in the table and leaves the file as it is.
  const std::string before = ReadFile(p.Knx());
  // This time 1/0/1 and 1/1/1 are found as well, so all four addresses are left out and the file
  // bytes must stay identical.
  const CliResult again = RunKp({"import-ga", p.dir.Path().string(), p.exportFile.string()});
  EXPECT_EQ(again.code, 0);
  EXPECT_NE(again.out.find("0 added, 4 left out\n"), std::string::npos) << again.out;
  EXPECT_EQ(ReadFile(p.Knx()), before);
}

// With no table yet, placing starts at Position 0. Hall switch takes 1 byte at 0, and Hall temp
// (9.001) takes 2 bytes at 1 with Bit Mode No and a float conversion. --range 1/0 keeps only the
// 1/0/x addresses.
TEST(CliImportGa, RangeAndDryRun) {
  Project p;
  const CliResult run =
      RunKp({"import-ga", p.dir.Path().string(), p.exportFile.string(), "--range", "1/0", "--dry-run"});
  ASSERT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(run.out,
            "added row 1: 1/0/1 \"Hall switch\" DPST-1-1: Position 0, Bit Mode 0, Length 1, Format None\n"
            "added row 2: 1/0/2 \"Hall temp\" 9.001: Position 1, Bit Mode No, Length 2, Format Float16 to Float32\n"
            "left out: 1/0/3 \"Hall note\": no known datapoint type, its size cannot be told\n"
            "2 added, 1 left out\n");
  EXPECT_FALSE(std::filesystem::exists(p.Knx())) << "a dry run writes nothing";

  // The dry run left no file, so this run starts from an empty table, and --range 1/1 puts only
  // 1/1/1 into row index 0.
  const CliResult written = RunKp({"import-ga", p.dir.Path().string(), p.exportFile.string(), "--range", "1/1"});
  ASSERT_EQ(written.code, 0) << written.err;
  EXPECT_EQ(p.Load().UsedRows(), 1u);
  EXPECT_EQ(p.Load().Cell(0, C::DestinationAddress), "1/1/1");
}

TEST(CliImportGa, ATableThatFailsTheChecksIsNotWritten) {
  Project p;
  // An Apci of "Send" makes the existing row fail the window's checks. The import then reports the
  // failure with exit 1 and must not touch the file.
  p.WriteTable("Send");
  const std::string before = ReadFile(p.Knx());
  const CliResult run = RunKp({"import-ga", p.dir.Path().string(), p.exportFile.string()});
  EXPECT_EQ(run.code, 1);
  EXPECT_NE(run.out.find("KNX_SetAccess.xml: Error row 1"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("KNX_SetAccess.xml not written\n"), std::string::npos) << run.out;
  EXPECT_EQ(ReadFile(p.Knx()), before);
}

// Each case must give exit 2 and a non-empty stderr. The cases are: a missing export, an export
// with no header, a missing folder, a truncated KNX table, range values "32" and "1/x", and no
// export argument. args.back() names the failing case.
TEST(CliImportGa, WhatCannotBeReadExitsWithTwo) {
  Project p;
  const std::filesystem::path junk = WriteFile(p.dir / "junk.csv", "nothing to see\n");
  WriteFile(p.dir / "sub" / "KNX_SetAccess.xml", "<BACnet_to_KNX><KNX_in_Write>");
  const std::string dir = p.dir.Path().string();
  const std::vector<std::vector<std::string>> cases = {
      {"import-ga", dir, (p.dir / "missing.csv").string()},
      {"import-ga", dir, junk.string()},
      {"import-ga", (p.dir / "nowhere").string(), p.exportFile.string()},
      {"import-ga", (p.dir / "sub").string(), p.exportFile.string()},
      {"import-ga", dir, p.exportFile.string(), "--range", "32"},
      {"import-ga", dir, p.exportFile.string(), "--range", "1/x"},
      {"import-ga", dir},
  };
  for (const auto& args : cases) {
    const CliResult run = RunKp(args);
    EXPECT_EQ(run.code, 2) << args.back();
    EXPECT_NE(run.err, "") << args.back();
  }
  // The unreadable table must not be overwritten, and no table may appear in the main folder,
  // since every case there failed.
  EXPECT_EQ(ReadFile(p.dir / "sub" / "KNX_SetAccess.xml"), "<BACnet_to_KNX><KNX_in_Write>");
  EXPECT_FALSE(std::filesystem::exists(p.Knx()));
}

}  // namespace
}  // namespace kp::test
