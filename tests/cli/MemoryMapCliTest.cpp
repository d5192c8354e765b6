// kp40318 memory-map: the finding lines, the exit codes (0 without overlaps, 1 with rows of one table on the
// same bits, 2 for what cannot be read), the JSON of every row, the SVG picture and the BACnet arrangement.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <pugixml.hpp>
#include <string>
#include <vector>

#include "bacnet/BacnetAccess.h"
#include "bacnet/Ede.h"
#include "bacnet/EdeImport.h"
#include "knx/KnxAccess.h"
#include "support/CliRun.h"
#include "support/TempDir.h"

namespace kp::test {
namespace {

// A row's place given as the cell strings that the helpers write into either table.
struct Place {
  const char* position;
  const char* size;
  const char* mode = "0";  // Start Bit of a BACnet row, Bit_Mode of a KNX row
};

// A configuration folder whose tables hold rows reduced to their places.
struct Project {
  TempDir dir;

  // This file holds both the BACnet read table and the write table.
  std::filesystem::path Bacnet() const { return dir / "BACnet_Master_Access.xml"; }

  // The write rows default to none, so most cases only give read rows.
  void WriteBacnet(const std::vector<Place>& read, const std::vector<Place>& write = {}) const {
    BacnetAccessTable tables(kBacnetIp);
    // The column indices are passed in because the read and write tables number their Position,
    // StartBit and NumByte columns differently.
    const auto fill = [](PointTable& table, const std::vector<Place>& rows, std::size_t position, std::size_t bit,
                         std::size_t bytes) {
      for (std::size_t row = 0; row < rows.size(); ++row) {
        table.SetCell(row, BacnetReadColumn::Address, "10.0.0.1");
        table.SetCell(row, position, rows[row].position);
        table.SetCell(row, bit, rows[row].mode);
        table.SetCell(row, bytes, rows[row].size);
      }
    };
    using R = BacnetReadColumn;
    using W = BacnetWriteColumn;
    fill(tables.read, read, R::Position, R::StartBit, R::NumByte);
    fill(tables.write, write, W::Position, W::StartBit, W::NumByte);
    // A false result from SaveBacnetAccess means it saved. A failed assert only leaves this
    // helper.
    ASSERT_FALSE(SaveBacnetAccess(Bacnet(), tables));
  }

  // Every KNX row gets source 1.1.1. Place.mode goes into Bit_Mode, where "No" is used for
  // whole-byte rows.
  void WriteKnx(const std::vector<Place>& rows) const {
    PointTable table(KnxWriteSchema());
    for (std::size_t row = 0; row < rows.size(); ++row) {
      table.SetCell(row, KnxColumn::SourceAddress, "1.1.1");
      table.SetCell(row, KnxColumn::Position, rows[row].position);
      table.SetCell(row, KnxColumn::BitMode, rows[row].mode);
      table.SetCell(row, KnxColumn::Length, rows[row].size);
    }
    ASSERT_FALSE(SaveKnxAccess(dir / "KNX_SetAccess.xml", table));
  }

  // Runs memory-map on this folder, with any flags in extra placed after it.
  CliResult Run(std::vector<std::string> extra = {}) const {
    std::vector<std::string> args = {"memory-map", dir.Path().string()};
    args.insert(args.end(), extra.begin(), extra.end());
    return RunKp(args);
  }
};

// Exit 1 comes only from overlaps inside one table. Read and write rows on the same byte are
// reported as "shares" with exit 0, and so are rows beyond the memory. For a read row at 1439 with
// 2 bytes, the message gives 1439 as the last BACnet byte and 1438 as the last KNX byte.
TEST(CliMemoryMap, PrintsOneLinePerFindingAndExitsByOverlaps) {
  struct Case {
    const char* what;
    std::vector<Place> read;
    std::vector<Place> write;
    std::vector<Place> knx;
    int code;
    std::string out;
  };
  const Case cases[] = {
      {"matched tables",
       {{"0", "4"}},
       {{"4", "1"}},
       {{"0", "4", "No"}, {"4", "1", "No"}},
       0,
       "BACnet_Read row 1: pairs with KNX_in_Write row 1 on bytes 0 to 3\n"
       "BACnet_Write row 1: pairs with KNX_in_Write row 2 on byte 4\n"},
      {"overlap within the read table",
       {{"0", "4"}, {"2", "1"}},
       {},
       {{"0", "4", "No"}},
       1,
       "BACnet_Read row 1: overlaps BACnet_Read row 2 on byte 2\n"
       "BACnet_Read row 1: pairs with KNX_in_Write row 1 on bytes 0 to 3\n"
       "BACnet_Read row 2: pairs with KNX_in_Write row 1 on byte 2\n"},
      {"overlap within the KNX table on bits",
       {},
       {},
       {{"7", "4", "2"}, {"7", "1", "5"}},
       1,
       "KNX_in_Write row 1: overlaps KNX_in_Write row 2 on byte 7\n"
       "KNX_in_Write row 1: no BACnet row uses byte 7\n"
       "KNX_in_Write row 2: no BACnet row uses byte 7\n"},
      {"read and write on one byte is no overlap",
       {{"0", "1"}},
       {{"0", "1"}},
       {},
       0,
       "BACnet_Read row 1: shares byte 0 with BACnet_Write row 1\n"
       "BACnet_Read row 1: no KNX row uses byte 0\n"},
      {"beyond the memory",
       {{"1439", "2"}},
       {},
       {{"1439", "2"}},
       0,
       "BACnet_Read row 1: takes bytes 1439 to 1440, beyond the last byte 1439\n"
       "KNX_in_Write row 1: takes byte 1439, beyond the last byte 1438\n"
       "BACnet_Read row 1: pairs with KNX_in_Write row 1 on byte 1439\n"},
      {"empty configuration", {}, {}, {}, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Project project;
    // Files are written only for non-empty lists, so the empty case runs with no table files at
    // all and must print nothing with exit 0.
    if (!c.read.empty() || !c.write.empty()) project.WriteBacnet(c.read, c.write);
    if (!c.knx.empty()) project.WriteKnx(c.knx);
    const CliResult result = project.Run();
    EXPECT_EQ(result.code, c.code) << result.err;
    EXPECT_EQ(result.out, c.out);
  }
}

TEST(CliMemoryMap, WhatCannotBeReadExitsWithTwo) {
  Project broken;
  // A truncated KNX table must give exit 2 with the file named on stderr. So must a folder that
  // does not exist.
  WriteFile(broken.dir / "KNX_SetAccess.xml", "<BACnet_to_KNX><KNX_in_Write>");
  const CliResult unreadable = broken.Run();
  EXPECT_EQ(unreadable.code, 2);
  EXPECT_NE(unreadable.err.find("KNX_SetAccess.xml"), std::string::npos) << unreadable.err;
  EXPECT_EQ(RunKp({"memory-map", (broken.dir / "no-such-folder").string()}).code, 2);
}

// Trace: Position 10 with StartBit 3 gives firstBit 10*8+3 = 83. NumByte 2 gives bitCount 16, so
// the bits 83..98 end in byte 98/8 = 12. The KNX row at 10 with Bit_Mode 6 starts at bit 86 and
// ends in byte 11. A row with NumByte 0 has byteCount 0 and a null lastByte. The rows come in
// read, then KNX order.
TEST(CliMemoryMap, JsonGivesEveryRowsBitsAndBytes) {
  Project project;
  project.WriteBacnet({{"10", "2", "3"}, {"20", "0"}});
  project.WriteKnx({{"10", "4", "6"}});
  const CliResult result = project.Run({"--json"});
  ASSERT_EQ(result.code, 0) << result.err;
  const nlohmann::json json = nlohmann::json::parse(result.out);
  ASSERT_EQ(json["rows"].size(), 3U);
  const nlohmann::json& read = json["rows"][0];
  EXPECT_EQ(read["table"], "BACnet_Read");
  EXPECT_EQ(read["row"], 1);
  EXPECT_EQ(read["firstBit"], 83);
  EXPECT_EQ(read["bitCount"], 16);
  EXPECT_EQ(read["firstByte"], 10);
  EXPECT_EQ(read["lastByte"], 12);
  EXPECT_EQ(json["rows"][1]["byteCount"], 0);  // NByte 0
  EXPECT_TRUE(json["rows"][1]["lastByte"].is_null());
  const nlohmann::json& knx = json["rows"][2];
  EXPECT_EQ(knx["table"], "KNX_in_Write");
  EXPECT_EQ(knx["firstBit"], 86);
  EXPECT_EQ(knx["lastByte"], 11);
  // The only finding is the pairing of the read row with the KNX row. The empty second read row
  // yields none.
  EXPECT_FALSE(json["overlaps"]);
  ASSERT_EQ(json["findings"].size(), 1U);
  EXPECT_EQ(json["findings"][0]["kind"], "pairing");
  EXPECT_EQ(json["findings"][0]["other"]["table"], "KNX_in_Write");
}

TEST(CliMemoryMap, SvgIsAWellFormedPictureOfEveryByte) {
  Project project;
  // Read rows at 0..3 and 2..3 overlap, so the exit is 1, and the SVG is still written.
  project.WriteBacnet({{"0", "4"}, {"2", "2"}});
  project.WriteKnx({{"0", "4", "No"}});
  const std::filesystem::path svg = project.dir / "map.svg";
  const CliResult result = project.Run({"--svg", svg.string()});
  EXPECT_EQ(result.code, 1);
  pugi::xml_document doc;
  const std::string text = ReadFile(svg);
  ASSERT_TRUE(doc.load_string(text.c_str())) << text.substr(0, 200);
  const pugi::xml_node root = doc.document_element();
  EXPECT_STREQ(root.name(), "svg");
  EXPECT_STREQ(root.attribute("xmlns").value(), "http://www.w3.org/2000/svg");
  std::size_t cells = 0;
  std::size_t framed = 0;
  std::string byteTwo;
  // Every byte cell is either a titled rect or a grey untitled one, so their sum must be 1440.
  // Only titled rects with the red stroke count as framed overlap bytes.
  for (const pugi::xml_node rect : root.children("rect")) {
    if (!rect.child("title") && std::string(rect.attribute("fill").value()) == "#f2f2f2") ++cells;
    if (rect.child("title")) ++cells;
    if (std::string(rect.attribute("stroke").value()) == "#d00000" && rect.child("title")) ++framed;
    if (std::string(rect.child_value("title")).rfind("Byte 2:", 0) == 0) byteTwo = rect.child_value("title");
  }
  EXPECT_EQ(cells, 1440U);
  EXPECT_EQ(framed, 2U);  // bytes 2 and 3
  // A byte's title lists every row that uses it, in table order.
  EXPECT_EQ(byteTwo, "Byte 2: BACnet_Read row 1, BACnet_Read row 2, KNX_in_Write row 1");
}

TEST(CliMemoryMap, ArrangeListsTheMovesAndWritesOnlyWithWrite) {
  Project project;
  // Both read rows sit on bytes 0..3, and the write row shares those bytes with them.
  project.WriteBacnet({{"0", "4"}, {"0", "4"}}, {{"0", "4"}});
  const std::string before = ReadFile(project.Bacnet());

  // Without --write, the moves are listed, stderr says "not written" and the file keeps its bytes.
  // Only read row 2 moves, to Position 4.
  const CliResult dry = project.Run({"--arrange-bacnet"});
  EXPECT_EQ(dry.code, 0) << dry.err;
  EXPECT_EQ(dry.out, "BACnet_Read row 2: Position 0 to 4\n");
  EXPECT_NE(dry.err.find("not written"), std::string::npos);
  EXPECT_EQ(ReadFile(project.Bacnet()), before);

  // With --separate-read-write, the write row is also moved past the read rows, to Position 8.
  const CliResult apart = project.Run({"--arrange-bacnet", "--separate-read-write"});
  EXPECT_EQ(apart.out, "BACnet_Read row 2: Position 0 to 4\nBACnet_Write row 1: Position 0 to 8\n");

  const CliResult written = project.Run({"--arrange-bacnet", "--write"});
  EXPECT_EQ(written.code, 0) << written.err;
  // After a written arrangement the file differs, and a plain map finds no overlap (exit 0).
  EXPECT_NE(ReadFile(project.Bacnet()), before);
  const CliResult after = project.Run();
  EXPECT_EQ(after.code, 0) << after.out;
}

// The case that started the map: the format's 2.2 example EDE file imported for reading and writing packs
// both tables from byte 0; validate passes, the map names the shared bytes.
TEST(CliMemoryMap, TheEdeExampleImportSharesBytesBetweenReadAndWriteRows) {
  const std::optional<std::filesystem::path> data = SharedDataDir();
  // The test is skipped, not failed, when the shared sample data is not present.
  if (!data) GTEST_SKIP() << "the sample folder ../shared/data is absent";
  const std::filesystem::path ede = *data / "ede" / "bacnet-ex__bacnet_ede__samples__EDE_2_2_example_EDE.csv";
  if (!std::filesystem::exists(ede)) GTEST_SKIP() << "no " << ede;
  EdeRead read = ReadEdeFile(ede);
  ASSERT_TRUE(read.Ok());
  // Every object is marked for import, read and write so that PlaceEdeObjects fills both tables.
  for (TBACnet_Var& object : read.objects) {
    object.import = true;
    object.read = true;
    object.write = true;
  }
  Project project;
  BacnetAccessTable tables(kBacnetIp);
  PlaceEdeObjects(read.objects, "192.168.0.20", tables);
  ASSERT_FALSE(SaveBacnetAccess(project.Bacnet(), tables));

  const CliResult result = project.Run();
  EXPECT_EQ(result.code, 0) << result.err;
  // The output must begin with read row 1 sharing bytes with write row 1, since both tables were
  // packed from byte 0.
  EXPECT_EQ(result.out.rfind("BACnet_Read row 1: shares ", 0), 0U) << result.out;
  EXPECT_NE(result.out.find("with BACnet_Write row 1\n"), std::string::npos) << result.out;
}

}  // namespace
}  // namespace kp::test
