// kp40318 import-ede and kp40318 ede: the rows the import adds and writes, the marks narrowed by its options,
// the address and validation failures (exit 1, nothing written), what cannot be read (exit 2), and what the
// reader reports about a file, as text and as JSON.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "bacnet/BacnetAccess.h"
#include "support/CliRun.h"
#include "support/TempDir.h"

namespace kp::test {
namespace {

using R = BacnetReadColumn;
using W = BacnetWriteColumn;

// A comma-separated export without marks: an Analog Input and an Analog Output of device 10, a Binary Value
// of device 20, a device object.
constexpr const char* kEde =
    "PROJECT_NAME,Plant\n"
    "VERSION_OF_REFERENCEFILE,1\n"
    "TIMESTAMP_OF_LAST_CHANGE,1/7/2021\n"
    "AUTHOR_OF_LAST_CHANGE,me\n"
    "VERSION_OF_LAYOUT,2.1\n"
    "#keyname,device-object-instance,object-name,object-type,object-instance,description,present-value-default,"
    "min-present-value,max-present-value,commandable,supports-COV\n"
    "k1,10,Temp,0,1,\"Room 1, east\",,,,N,Y\n"
    "k2,10,Valve,1,2,Heating,,,,Y,Y\n"
    "k3,20,Pump,5,3,Boiler,,,,,N\n"
    "k4,10,Controller,8,10,,,,,N,N\n";

// A configuration folder whose ParGen.xml sets only BACnet_Master_Type, plus the kEde export
// written as plant.csv. Type 0 is the default, and type 1 is used for MS/TP station numbers.
struct Project {
  TempDir dir;
  std::filesystem::path ede;
  explicit Project(int bacnetType = 0) {
    WriteFile(dir / "ParGen.xml",
              "<Par_Gen><BACnet_Master_Type>" + std::to_string(bacnetType) + "</BACnet_Master_Type></Par_Gen>");
    ede = WriteFile(dir / "plant.csv", kEde);
  }
  std::filesystem::path Access() const { return dir / "BACnet_Master_Access.xml"; }
  // Reads the access file back through the library loader so tests check the rows as the program
  // would load them, not the raw XML.
  BacnetAccessTable Load() const {
    BacnetAccessTable tables;
    LoadBacnetAccess(Access(), tables);
    return tables;
  }
  // Every import targets this project's folder and its EDE file, and the caller appends the
  // options.
  CliResult Import(std::vector<std::string> more) const {
    std::vector<std::string> args = {"import-ede", dir.Path().string(), ede.string()};
    args.insert(args.end(), more.begin(), more.end());
    return RunKp(args);
  }
};

TEST(CliImportEde, AddsTheObjectsWithTheWindowsMarksAndWritesTheFile) {
  Project p;
  const CliResult run = p.Import({"--address", "192.168.1.20"});
  ASSERT_EQ(run.code, 0) << run.err << run.out;
  EXPECT_EQ(run.out, p.ede.string() +
                         ": read as comma-separated, column titles on line 6\n"
                         "read table: 3 rows added (rows 1 to 3)\n"
                         "write table: 2 rows added (rows 1 to 2)\n"
                         "left out: line 10: object type 8 is not one the BACnet table accepts\n");
  const BacnetAccessTable tables = p.Load();
  EXPECT_EQ(tables.read.UsedRows(), 3U);
  EXPECT_EQ(tables.read.Cell(0, R::Address), "192.168.1.20");
  // The mnemonic is the object name, " - ", then the description, and the comma inside the quoted
  // description survives.
  EXPECT_EQ(tables.read.Cell(0, R::Mnemonic), "Temp - Room 1, east");
  EXPECT_EQ(tables.read.Cell(2, R::ObjectType), "Binary Value");
  EXPECT_EQ(tables.read.Cell(2, R::Position), "8");
  // Write = commandable: the Valve by its column, the Binary Value by its type (empty column).
  EXPECT_EQ(tables.write.UsedRows(), 2U);
  EXPECT_EQ(tables.write.Cell(0, W::ObjectType), "Analog Output");
  EXPECT_EQ(tables.write.Cell(1, W::ObjectType), "Binary Value");
  EXPECT_EQ(tables.write.Cell(1, W::Position), "4");

  // Again: the rows come a second time, after the first ones; the message names the repeats.
  const CliResult again = p.Import({"--address", "192.168.1.20"});
  ASSERT_EQ(again.code, 0) << again.out;
  EXPECT_NE(again.out.find("read table: 3 rows added (rows 4 to 6)\n"), std::string::npos) << again.out;
  EXPECT_NE(again.out.find("3 imported rows of the read table repeat objects already in it"), std::string::npos)
      << again.out;
  EXPECT_NE(again.out.find("2 imported rows of the write table repeat objects"), std::string::npos) << again.out;
  EXPECT_EQ(p.Load().read.UsedRows(), 6U);
}

TEST(CliImportEde, OptionsNarrowTheMarks) {
  struct Case {
    std::vector<std::string> options;
    std::vector<std::string> readNames, writeNames;  // the mnemonics' names in table order
    const char* note;                                // a line the output holds
  };
  // --read-only keeps all three objects for reading. --write-only keeps the commandable Valve and
  // Pump. --device 10 leaves out only Pump, because the Controller was already dropped for its
  // type. --device 99 leaves out all three, so no file is written.
  const Case cases[] = {
      {{"--read-only"}, {"Temp", "Valve", "Pump"}, {}, "write table: 0 rows added\n"},
      {{"--write-only"}, {}, {"Valve", "Pump"}, "read table: 0 rows added\n"},
      {{"--device", "10"}, {"Temp", "Valve"}, {"Valve"}, "left out: 1 object of other devices than 10\n"},
      {{"--device", "20", "--write-only"}, {}, {"Pump"}, "write table: 1 row added (row 1)\n"},
      {{"--device", "99"}, {}, {}, "left out: 3 objects of other devices than 99\n"},
  };
  for (const Case& c : cases) {
    // Labels each case with its first option and, when there is one, the second.
    SCOPED_TRACE(c.options.front() + (c.options.size() > 1 ? " " + c.options[1] : ""));
    Project p;
    std::vector<std::string> args = {"--address", "10.0.0.1"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const CliResult run = p.Import(args);
    ASSERT_EQ(run.code, 0) << run.err << run.out;
    EXPECT_NE(run.out.find(c.note), std::string::npos) << run.out;
    const BacnetAccessTable tables = p.Load();
    std::vector<std::string> reads, writes;
    for (std::size_t r = 0; r < tables.read.UsedRows(); ++r) {
      // Cuts the mnemonic at " - " to get the object name back. Without a separator, find gives
      // npos and the whole cell is kept.
      reads.push_back(tables.read.Cell(r, R::Mnemonic).substr(0, tables.read.Cell(r, R::Mnemonic).find(" - ")));
    }
    for (std::size_t r = 0; r < tables.write.UsedRows(); ++r) {
      writes.push_back(tables.write.Cell(r, W::Mnemonic).substr(0, tables.write.Cell(r, W::Mnemonic).find(" - ")));
    }
    EXPECT_EQ(reads, c.readNames);
    EXPECT_EQ(writes, c.writeNames);
    if (c.readNames.empty() && c.writeNames.empty()) {
      EXPECT_FALSE(std::filesystem::exists(p.Access()));
    }
  }
}

TEST(CliImportEde, AddressAndValidationFailuresWriteNothing) {
  struct Case {
    int bacnetType;
    std::string address;
    std::string message;
  };
  // With type 0 the address must be four dotted parts with nothing after them. With type 1 it is a
  // station number from 0 to 254, so 255 and non-numeric text are refused.
  const Case cases[] = {
      {0, "192.168.1", "Error!! IP Address is not correct\n"},
      {0, "192.168.1.20 ", "Error!! IP Address is not correct\n"},
      {1, "255", "Error!! Slave ID must be between 0 and 254\n"},
      {1, "abc", "Error!! Slave ID must be between 0 and 254\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address);
    Project p(c.bacnetType);
    const CliResult run = p.Import({"--address", c.address});
    EXPECT_EQ(run.code, 1);
    EXPECT_NE(run.out.find(c.message), std::string::npos) << run.out;
    // A refused address leaves no access file behind.
    EXPECT_FALSE(std::filesystem::exists(p.Access()));
  }
  // MS/TP station 7 passes; an existing row that fails the window's checks keeps the file as it was.
  Project p(1);
  // Station 7 is in range for MS/TP, so this import writes the file that the following steps
  // change.
  ASSERT_EQ(p.Import({"--address", "7"}).code, 0);
  EXPECT_EQ(p.Load().read.Cell(0, R::Address), "7");
  BacnetAccessTable tables = p.Load();
  tables.SetBacnetType(1);
  // A Max Err of 65536 is put into the first read row and saved through the library, bypassing the
  // window's check.
  tables.read.SetCell(0, R::MaxError, "65536");
  ASSERT_FALSE(SaveBacnetAccess(p.Access(), tables));
  const std::string before = ReadFile(p.Access());
  // The import now fails the window's check on the existing row, exits 1, names the file as not
  // written, and leaves its bytes unchanged.
  const CliResult run = p.Import({"--address", "7"});
  EXPECT_EQ(run.code, 1);
  EXPECT_NE(run.out.find("BACnet_Master_Access.xml: Error in Read, row 1!! Max Err must be between 0 and 655535\n"
                         "BACnet_Master_Access.xml not written\n"),
            std::string::npos)
      << run.out;
  EXPECT_EQ(ReadFile(p.Access()), before);
}

TEST(CliImportEde, WhatCannotBeReadExitsWithTwo) {
  Project p;
  WriteFile(p.dir / "sub" / "BACnet_Master_Access.xml", "<BACnet_Master_Access><BACnet_Read>");
  const std::string dir = p.dir.Path().string();
  // The cases are: a missing EDE file, a missing folder, an unreadable access file, no --address,
  // --read-only with --write-only, a non-numeric --device, and ede with a missing file or no file
  // at all.
  const std::vector<std::vector<std::string>> cases = {
      {"import-ede", dir, (p.dir / "missing.csv").string(), "--address", "10.0.0.1"},
      {"import-ede", (p.dir / "nowhere").string(), p.ede.string(), "--address", "10.0.0.1"},
      {"import-ede", (p.dir / "sub").string(), p.ede.string(), "--address", "10.0.0.1"},
      {"import-ede", dir, p.ede.string()},
      {"import-ede", dir, p.ede.string(), "--address", "10.0.0.1", "--read-only", "--write-only"},
      {"import-ede", dir, p.ede.string(), "--address", "10.0.0.1", "--device", "ten"},
      {"ede", (p.dir / "missing.csv").string()},
      {"ede"},
  };
  for (const auto& args : cases) {
    const CliResult run = RunKp(args);
    // The last argument serves as the case label in failure messages.
    EXPECT_EQ(run.code, 2) << args.back();
    EXPECT_NE(run.err, "") << args.back();
  }
  EXPECT_EQ(ReadFile(p.dir / "sub" / "BACnet_Master_Access.xml"), "<BACnet_Master_Access><BACnet_Read>");
  EXPECT_FALSE(std::filesystem::exists(p.Access()));
}

TEST(CliEde, ReportsTheReadingTheObjectsAndTheDroppedLines) {
  Project p;
  const CliResult json = RunKp({"ede", p.ede.string(), "--json"});
  ASSERT_EQ(json.code, 0) << json.err;
  // Pump is commandable although its column is empty, because its type is Binary Value. Temp's "N"
  // gives false. The dropped list carries the source line number and the reason.
  const nlohmann::json expected = {
      {"reading", "read as comma-separated, column titles on line 6"},
      {"objects",
       {{{"device", 10},
         {"name", "Temp"},
         {"type", 0},
         {"instance", 1},
         {"description", "Room 1, east"},
         {"commandable", false}},
        {{"device", 10},
         {"name", "Valve"},
         {"type", 1},
         {"instance", 2},
         {"description", "Heating"},
         {"commandable", true}},
        {{"device", 20},
         {"name", "Pump"},
         {"type", 5},
         {"instance", 3},
         {"description", "Boiler"},
         {"commandable", true}}}},
      {"dropped", {{{"line", 10}, {"reason", "object type 8 is not one the BACnet table accepts"}}}}};
  EXPECT_EQ(nlohmann::json::parse(json.out), expected);

  const CliResult text = RunKp({"ede", p.ede.string()});
  ASSERT_EQ(text.code, 0);
  EXPECT_NE(text.out.find("3 objects kept, 1 line dropped\n"), std::string::npos) << text.out;
  EXPECT_NE(text.out.find("Valve - Heating"), std::string::npos) << text.out;
  EXPECT_NE(text.out.find("dropped line 10: object type 8"), std::string::npos) << text.out;

  // A file without objects: exit 0, the reason, an empty list.
  const std::filesystem::path none = WriteFile(p.dir / "none.csv", "a\nb\nc\nd\ne\nf\ng\n");
  const CliResult empty = RunKp({"ede", none.string(), "--json"});
  EXPECT_EQ(empty.code, 0);
  const nlohmann::json parsed = nlohmann::json::parse(empty.out);
  EXPECT_TRUE(parsed["objects"].empty());
  EXPECT_EQ(parsed["reading"], "not read: neither a line \"# mandatory\" nor a column-title line \"keyname\"");
  EXPECT_NE(RunKp({"ede", none.string()}).out.find("not an EDE file"), std::string::npos);

  const CliResult help = RunKp({"--help"});
  EXPECT_NE(help.out.find("import-ede"), std::string::npos);
  EXPECT_NE(help.out.find("ede "), std::string::npos);
}

// The sample files: what `ede --json` lists is what the import takes.
TEST(CliEde, SampleFilesListWhatTheImportTakes) {
  const std::optional<std::filesystem::path> data = SharedDataDir();
  // Skips, rather than fails, when the shared sample folder or the Windows-1252 sample file is
  // absent.
  if (!data || !std::filesystem::is_directory(*data / "ede")) GTEST_SKIP() << "no sample EDE files";
  const std::filesystem::path file = *data / "ede" / "emqx__neuron__tests__ut__EDE_test.csv";
  if (!std::filesystem::exists(file)) GTEST_SKIP() << "no Windows-1252 sample";
  const CliResult run = RunKp({"ede", file.string(), "--json"});
  ASSERT_EQ(run.code, 0);
  const nlohmann::json json = nlohmann::json::parse(run.out);
  EXPECT_EQ(json["objects"].size(), 1495U);
  EXPECT_EQ(json["reading"], "read as semicolon-separated, column titles on line 6");
  Project p;
  const CliResult imported = RunKp({"import-ede", p.dir.Path().string(), file.string(), "--address", "10.0.0.1"});
  EXPECT_EQ(imported.code, 0) << imported.out;
  // The import adds 512 of the 1495 listed objects and reports 983 as not added, and 512 + 983 =
  // 1495 accounts for every object ede lists.
  EXPECT_NE(imported.out.find("read table: 512 rows added (rows 1 to 512)\n"), std::string::npos) << imported.out;
  EXPECT_NE(imported.out.find("983 objects were not added to the read table"), std::string::npos) << imported.out;
}

}  // namespace
}  // namespace kp::test
