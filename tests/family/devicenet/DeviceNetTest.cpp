/*
 * Checks DeviceNet network validation, the reading of slaves and their offsets, and the rule that
 * no two output bytes share one offset. The first test validates network tables at each rule's
 * limits. The fixture writes network and offset files into a temporary folder. ReadDeviceNetSlaves
 * turns the network file into TSlave_DN records, and ReadDeviceNetOffsets fills each slave's byte
 * lists from the offset file. DeviceNetOffsetsXml writes those lists back, and FindOutputClash
 * with OutputClashMessage reports the first output clash.
 */
#include <gtest/gtest.h>

#include "family/devicenet/DeviceNet.h"
#include "lang/TextTable.h"
#include "support/TempDir.h"

namespace kp::test {
namespace {

using Cells = std::vector<std::string>;

TextTable& Texts() {
  // The texts load once and are shared by every test in the file.
  static TextTable texts = [] {
    TextTable t;
    t.LoadDefaultTexts();
    return t;
  }();
  return texts;
}

TEST(DeviceNetNetwork, EachRuleAtItsBoundaries) {
  // IDs run from 0 to 63 and byte counts from 0 to 65535, in decimal or hexadecimal ("$3F",
  // "0xFFFF"). A blank ID ends validation, so the ID 99 after it is never checked. Rows with three
  // cells leave the Mnemonic empty.
  const struct {
    const char* name;
    std::vector<Cells> rows;
    const char* outcome;
  } cases[] = {
      {"lowest", {{"0", "0", "0", "m"}}, "ok"},
      {"highest, in hexadecimal too", {{"63", "65535", "0xFFFF"}, {"$3F", "0", "0"}}, "ok"},
      {"ID 64", {{"64", "1", "1"}}, "Error in row 1!! ID must be 0 or 63"},
      {"ID not a number", {{"1", "1", "1"}, {"one", "1", "1"}}, "Error in row 2!! ID must be 0 or 63"},
      {"N Byte IN 65536", {{"1", "65536", "1"}}, "Error in row 1!! Number Byte IN must be 0 or 65535"},
      {"N Byte OUT -1", {{"1", "1", "-1"}}, "Error in row 1!! Number Byte OUT must be 0 or 65535"},
      {"N Byte OUT empty", {{"1", "1", ""}}, "Error in row 1!! Number Byte OUT must be 0 or 65535"},
      {"validation ends at the first empty ID", {{"1", "1", "1"}, {" ", "x", "x"}, {"99", "1", "1"}}, "ok"},
  };
  for (const auto& c : cases) {
    PointTable table(DeviceNetNetworkSchema());
    for (std::size_t r = 0; r < c.rows.size(); ++r) {
      for (std::size_t col = 0; col < c.rows[r].size(); ++col) table.SetCell(r, col, c.rows[r][col]);
    }
    const std::optional<TableFailure> failure = ValidateDeviceNetNetwork(table);
    EXPECT_EQ(failure ? failure->error.Message(Texts()) : "ok", c.outcome) << c.name;
  }
  // The 64th row is checked like any other.
  PointTable full(DeviceNetNetworkSchema());
  // 64 rows in which only the last has a bad ID, 70, so the message names row 64.
  for (std::size_t r = 0; r < 64; ++r) {
    full.SetCell(r, DeviceNetColumn::Id, r == 63 ? "70" : "1");
    full.SetCell(r, DeviceNetColumn::ByteIn, "0");
    full.SetCell(r, DeviceNetColumn::ByteOut, "0");
  }
  EXPECT_EQ(ValidateDeviceNetNetwork(full)->error.Message(Texts()), "Error in row 64!! ID must be 0 or 63");
}

class DeviceNetOffsets : public testing::Test {
 protected:
  void Network(const std::string& rows) {
    // Wraps the given rows in the network file's root element.
    WriteFile(network, "<DeviceNet_Master_Net>" + rows + "</DeviceNet_Master_Net>");
  }
  std::vector<TSlave_DN> Slaves() {
    // Fails the test if the network does not load, then returns an empty list so the caller can go
    // on.
    Loaded<std::vector<TSlave_DN>> slaves = ReadDeviceNetSlaves(network);
    EXPECT_TRUE(slaves.has_value());
    return slaves ? *slaves : std::vector<TSlave_DN>{};
  }

  TempDir dir;
  std::filesystem::path network = dir / kDeviceNetNetworkFile;
  std::filesystem::path offsets = dir / kDeviceNetOffsetsFile;
};

TEST_F(DeviceNetOffsets, AnIdOrByteCountThatIsNotANumberRefusesTheNetworkWithTheRowNamed) {
  // The first network row is valid, so each bad second row is reported as row 2. Reading accepts
  // an ID from 0 to 255, a wider range than validation allows, and a missing ID attribute reads as
  // an empty text.
  const struct {
    const char* row;
    const char* fault;
  } cases[] = {
      {R"(<row ID="7g" NB_IN="1" NB_OUT="1" Mnemonic=""/>)", "the ID \"7g\" is not a number from 0 to 255"},
      {R"(<row ID="7" NB_IN="" NB_OUT="1" Mnemonic=""/>)", "the NB_IN \"\" is not a number from 0 to 65535"},
      {R"(<row ID="7" NB_IN="1" NB_OUT="-2" Mnemonic=""/>)", "the NB_OUT \"-2\" is not a number from 0 to 65535"},
      {R"(<row NB_IN="1" NB_OUT="1"/>)", "the ID \"\" is not a number from 0 to 255"},
  };
  for (const auto& c : cases) {
    Network(std::string(R"(<row ID="1" NB_IN="1" NB_OUT="1" Mnemonic=""/>)") + c.row);
    const Loaded<std::vector<TSlave_DN>> slaves = ReadDeviceNetSlaves(network);
    ASSERT_FALSE(slaves.has_value()) << c.row;
    EXPECT_EQ(slaves.error().row, 2U);
    EXPECT_NE(slaves.error().Message().find(c.fault), std::string::npos) << slaves.error().Message();
  }
  // A missing file gives an empty list and sets found to false; found starts true so the change
  // shows.
  bool found = true;
  EXPECT_TRUE(ReadDeviceNetSlaves(dir / "none.xml", &found).value().empty());
  EXPECT_FALSE(found);
}

TEST_F(DeviceNetOffsets, AFileForMoreSlavesGivesTheRemainingOnesTheirOffsetsAndDropsTheRest) {
  // Slave 3 has no inputs and two outputs, and slave 4 has one input and one output.
  Network(R"(<row ID="3" NB_IN="0" NB_OUT="2" Mnemonic="a"/><row ID="4" NB_IN="1" NB_OUT="1" Mnemonic="b"/>)");
  // Nodes pair with slaves in order. The first node's input row and its third output ("beyond")
  // exceed slave 3's counts and are dropped. The third node has no slave and is dropped too.
  WriteFile(offsets,
            "<Define_Offset>"
            "<Nodo_DNET><ByteIN><row Offset=\"9\" Mnemonic=\"x\"/></ByteIN>"
            "<ByteOUT><row Offset=\"10\" Mnemonic=\"o0\"/><row Offset=\"11\" Mnemonic=\"o1\"/>"
            "<row Offset=\"12\" Mnemonic=\"beyond\"/></ByteOUT></Nodo_DNET>"
            "<Nodo_DNET><ByteIN><row Offset=\"20\" Mnemonic=\"i\"/></ByteIN><ByteOUT/></Nodo_DNET>"
            "<Nodo_DNET><ByteIN/><ByteOUT><row Offset=\"30\" Mnemonic=\"third\"/></ByteOUT></Nodo_DNET>"
            "</Define_Offset>");
  std::vector<TSlave_DN> slaves = Slaves();
  ASSERT_EQ(slaves.size(), 2U);
  ASSERT_EQ(ReadDeviceNetOffsets(offsets, slaves), std::nullopt);
  EXPECT_EQ(slaves[0].ID, 3);
  EXPECT_TRUE(slaves[0].SL_ByteIN.empty());
  EXPECT_EQ(slaves[0].SL_ByteOUT, (Cells{"10", "11"}));
  EXPECT_EQ(slaves[1].SL_ByteIN, (Cells{"20"}));
  EXPECT_EQ(slaves[1].SL_ByteOUT, (Cells{"None"}));  // its node had no output rows
  EXPECT_EQ(DeviceNetOffsetsXml(slaves),
            "<Define_Offset>"
            "<Nodo_DNET><ByteIN/><ByteOUT><row Offset=\"10\" Mnemonic=\"o0\"/><row Offset=\"11\" Mnemonic=\"o1\"/>"
            "</ByteOUT></Nodo_DNET>"
            "<Nodo_DNET><ByteIN><row Offset=\"20\" Mnemonic=\"i\"/></ByteIN>"
            "<ByteOUT><row Offset=\"None\" Mnemonic=\"\"/></ByteOUT></Nodo_DNET>"
            "</Define_Offset><!--SW_VERSION = 1.009-->");
}

TEST_F(DeviceNetOffsets, TwoOutputBytesOnOneOffsetClashInputsMayShare) {
  // Builds a slave from an ID and its input and output offset texts.
  const auto slave = [](std::int32_t id, Cells in, Cells out) {
    TSlave_DN s;
    s.ID = id;
    s.SL_ByteIN = std::move(in);
    s.SL_ByteOUT = std::move(out);
    return s;
  };
  const struct {
    const char* name;
    std::vector<TSlave_DN> slaves;
    // OutputClash holds the first ID, the first byte index, the second ID and the second byte
    // index. For slave 3 output 1 ("100") and slave 4 output 2 ("0x64", also 100) this gives {3,
    // 1, 4, 2}, counting from 0. "None", negative numbers and non-numbers never clash, while large
    // offsets such as 99999 still do.
    std::optional<OutputClash> clash;
  } cases[] = {
      {"inputs on one offset", {slave(1, {"100"}, {"None"}), slave(2, {"100", "100"}, {})}, std::nullopt},
      {"an input and an output", {slave(1, {"100"}, {}), slave(2, {}, {"100"})}, std::nullopt},
      {"two slaves' outputs",
       {slave(3, {}, {"None", "100"}), slave(4, {}, {"7", "8", "0x64"})},
       OutputClash{3, 1, 4, 2}},
      {"one slave's outputs", {slave(5, {}, {"0", "1", "0"})}, OutputClash{5, 0, 5, 2}},
      {"offsets past the memory count too",
       {slave(5, {}, {"99999"}), slave(6, {}, {"99999"})},
       OutputClash{5, 0, 6, 0}},
      {"texts that are not numbers do not", {slave(5, {}, {"abc", "abc", "", "-1", "-1"})}, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(FindOutputClash(c.slaves), c.clash) << c.name;
  // The message prints the clash's four numbers as they are stored.
  EXPECT_EQ(OutputClashMessage(Texts(), {3, 1, 4, 2}),
            "Error in ByteOUT! The same byte of BACnet Master is used in two bytes DeviceNet\n\r"
            "(First ID = 3 Byte = 1, Second ID = 4 Byte = 2)");
}

}  // namespace
}  // namespace kp::test
