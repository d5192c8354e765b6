/*
 * Tests the CAN frame-list tables for both directions and the byte-position info that goes with
 * them. Validation cases use a valid first row and a varied second row, and CobIdEndsList decides
 * where the list stops. Loading a frame list needs every attribute and refuses the access layout.
 * The info tests cover parsing positions 0 to 1439 or none, writing all eight bytes with -1 for
 * none, loading an info file against the frame list with notes and a replace guard, and finding
 * two bytes mapped to one exchange memory position.
 */
#include <gtest/gtest.h>

#include "family/can/CanFixtures.h"
#include "family/can/CanFrames.h"
#include "support/TempDir.h"

namespace kp::test {
namespace {

using R = CanReceiveFrameColumn;
using Sd = CanSendFrameColumn;

// Cob_Id, Type, Dimension, TimeOut, Mnemonic
const Cells kReceive = {"100", "2.0A (11 bits)", "2", "0", "m"};
// Cob_Id, Type, Dimension, Send_Type, Timer_Send, Mnemonic
const Cells kSend = {"100", "2.0B (29 bits)", "8", "On Timer", "1000", "m"};

// Picks the reference row for the direction. The lambda binds the direction so that MessageOf
// receives a validator taking only the table.
std::string Validate(CanDirection direction, const Cells& row) {
  PointTable table(CanFramesSchema(direction));
  SetRow(table, 0, direction == CanDirection::Receive ? kReceive : kSend);
  SetRow(table, 1, row);
  return MessageOf(table, [&](const PointTable& t) { return ValidateCanFrames(direction, t); });
}

struct Case {
  const char* name;
  Cells row;
  std::string message;
};

// The list ends on an empty or blank Cob_Id, on zero, on a negative value, and on "$0" (hex zero).
// It does not end on text that is not a plain number, such as "abc", "5 " with a trailing blank,
// or "0x10", nor on values above the 29-bit range.
TEST(CanFrames, TheListEndsAtTheFirstEmptyOrNonPositiveCobId) {
  const struct {
    const char* cobId;
    bool ends;
  } cases[] = {{"", true},   {"  ", true},    {"0", true},    {"-3", true},  {"$0", true},
               {"1", false}, {"0x10", false}, {"abc", false}, {"5 ", false}, {"536870912", false}};
  for (const auto& c : cases) EXPECT_EQ(CobIdEndsList(c.cobId), c.ends) << '"' << c.cobId << '"';

  // The zero Cob_Id in the second row leaves one used row. The third row's empty Type would fail,
  // but it lies beyond the end and is never validated.
  PointTable table(CanFramesSchema(CanDirection::Receive));
  SetRow(table, 0, kReceive);
  SetRow(table, 1, With(kReceive, R::CobId, "0"));
  SetRow(table, 2, With(kReceive, R::Type, ""));  // beyond the end: not validated
  EXPECT_EQ(table.UsedRows(), 1U);
  EXPECT_EQ(MessageOf(table, [](const PointTable& t) { return ValidateCanFrames(CanDirection::Receive, t); }), "ok");
}

// These rules differ from the access table in several ways. The type is compared ignoring blanks
// and letter case, so "2.0a(11BITS) " is the 11-bit type. A blank type fails with "Type must be
// chosen" before CobID is looked at. A CobID that is not a number has its own message. TimeOut
// tops out at 10000000, and the message has no unit. Any other non-empty type gets the 29-bit
// range.
TEST(CanFrames, ReceiveRulesInOrderWithTheirBoundaries) {
  const Case cases[] = {
      {"11-bit top", With(kReceive, R::CobId, "2047"), "ok"},
      {"11-bit beyond", With(kReceive, R::CobId, "2048"), "Error row 2!! CobID must be between 0 and 2047"},
      {"11-bit without blanks and letter case", With(With(kReceive, R::CobId, "2048"), R::Type, "2.0a(11BITS) "),
       "Error row 2!! CobID must be between 0 and 2047"},
      {"29-bit top", With(With(kReceive, R::CobId, "536870911"), R::Type, "2.0B (29 bits)"), "ok"},
      {"29-bit beyond", With(With(kReceive, R::CobId, "536870912"), R::Type, "2.0B (29 bits)"),
       "Error row 2!! CobID must be between 0x00000000 and 0x1FFFFFFF"},
      {"other type reads 29-bit", With(With(kReceive, R::CobId, "3000"), R::Type, "x"), "ok"},
      {"type first", With(With(kReceive, R::Type, "  "), R::CobId, "99999"), "Error row 2!! Type must be chosen"},
      {"CobID no number", With(kReceive, R::CobId, "12a"), "Error row 2!! CobID must be an integer"},
      {"dimension 0", With(kReceive, R::Dimension, "0"), "Error row 2!! Dimension must be between 1 and 8"},
      {"dimension 9", With(kReceive, R::Dimension, "9"), "Error row 2!! Dimension must be between 1 and 8"},
      {"timeout top", With(kReceive, R::TimeOut, "10000000"), "ok"},
      {"timeout beyond", With(kReceive, R::TimeOut, "10000001"),
       "Error row 2!! TimeOut must be between 0 and 10000000"},
      {"timeout negative", With(kReceive, R::TimeOut, "-1"), "Error row 2!! TimeOut must be between 0 and 10000000"},
  };
  for (const Case& c : cases) EXPECT_EQ(Validate(CanDirection::Receive, c.row), c.message) << c.name;
}

// Send_Type accepts any text. Timer_Send must be a number from 0 to 10000000, and an empty cell
// fails, as seen with the reference row's "On Timer" setting.
TEST(CanFrames, SendRulesInOrderWithTheirBoundaries) {
  const Case cases[] = {
      {"29-bit top", With(kSend, Sd::CobId, "536870911"), "ok"},
      {"29-bit beyond", With(kSend, Sd::CobId, "536870912"),
       "Error row 2!! CobID must be between 0x00000000 and 0x1FFFFFFF"},
      {"11-bit", With(With(kSend, Sd::CobId, "2048"), Sd::Type, "2.0A (11 bits)"),
       "Error row 2!! CobID must be between 0 and 2047"},
      {"send type unchecked", With(kSend, Sd::SendType, "whatever"), "ok"},
      {"timer top", With(kSend, Sd::TimerSend, "10000000"), "ok"},
      {"timer beyond", With(kSend, Sd::TimerSend, "10000001"),
       "Error row 2!! Timer Send must be between 0 and 10000000"},
      {"timer empty", With(kSend, Sd::TimerSend, ""), "Error row 2!! Timer Send must be between 0 and 10000000"},
  };
  for (const Case& c : cases) EXPECT_EQ(Validate(CanDirection::Send, c.row), c.message) << c.name;
}

// Saving wraps Send_Frames in the BACnet_Master_to_CAN_Send root and writes the attributes in
// column order.
TEST(CanFrames, FileLayoutAndFaults) {
  TempDir dir;
  PointTable table(CanFramesSchema(CanDirection::Send));
  SetRow(table, 0, kSend);
  EXPECT_EQ(TablesToXml(CanFramesBinding(CanDirection::Send), {&table}),
            "<BACnet_Master_to_CAN_Send><Send_Frames><row Cob_Id=\"100\" Type=\"2.0B (29 bits)\" Dimension=\"8\" "
            "Send_Type=\"On Timer\" Timer_Send=\"1000\" Mnemonic=\"m\"/></Send_Frames></BACnet_Master_to_CAN_Send>");

  // No defaults for a missing attribute: the row is not taken and the loading stops.
  PointTable receive(CanFramesSchema(CanDirection::Receive));
  // The second row lacks TimeOut. The first row stays loaded, loading stops with MissingAttribute
  // naming TimeOut, and UsedRows is 1.
  const auto missing = WriteFile(dir / "m.xml",
                                 "<BACnet_Master_to_CAN_Receive><Receive_Frames>"
                                 "<row Cob_Id=\"1\" Type=\"t\" Dimension=\"1\" TimeOut=\"0\" Mnemonic=\"\"/>"
                                 "<row Cob_Id=\"2\" Type=\"t\" Dimension=\"1\" Mnemonic=\"\"/>"
                                 "</Receive_Frames></BACnet_Master_to_CAN_Receive>");
  TableLoad load = LoadTables(missing, CanFramesBinding(CanDirection::Receive), {&receive});
  ASSERT_TRUE(load.error);
  EXPECT_EQ(load.error->kind, LoadFault::MissingAttribute);
  EXPECT_EQ(load.error->attribute, "TimeOut");
  EXPECT_EQ(receive.UsedRows(), 1U);

  // A root of Receive_Frames belongs to the access layout and is a WrongLayout fault. The row
  // loaded before is gone, so the table is empty after this failed load.
  const auto access = WriteFile(dir / "a.xml", "<Receive_Frames><row COBID=\"1\"/></Receive_Frames>");
  load = LoadTables(access, CanFramesBinding(CanDirection::Receive), {&receive});
  ASSERT_TRUE(load.error);
  EXPECT_EQ(load.error->kind, LoadFault::WrongLayout);
  EXPECT_EQ(receive.UsedRows(), 0U);
}

// ---- Frame info

TEST(CanFrameInfo, ByteFieldTexts) {
  // Empty text and "none" in any letter case give kNoPosition, which is a valid "none" and
  // distinct from nullopt. Numbers from 0 to 1439 and "$" hex ("$10" is 16) are accepted.
  // Out-of-range values, negative values, trailing characters and "none " with a blank give
  // nullopt.
  const struct {
    const char* text;
    std::optional<std::uint16_t> position;
  } cases[] = {
      {"", kNoPosition}, {"none", kNoPosition},  {"NONE", kNoPosition}, {"nOnE", kNoPosition}, {"0", 0},
      {"1439", 1439},    {"1440", std::nullopt}, {"-1", std::nullopt},  {"12x", std::nullopt}, {"none ", std::nullopt},
      {"$10", 16}};
  for (const auto& c : cases) EXPECT_EQ(ParseBytePosition(c.text), c.position) << '"' << c.text << '"';
  EXPECT_EQ(BytePositionText(kNoPosition), "none");
  EXPECT_EQ(BytePositionText(1439), "1439");
}

// Sets Dim and the first positions.size() entries of PosB; the other entries keep their TRecInfo
// defaults. The next test shows those defaults are written as -1, the same as none.
TRecInfo Info(std::uint8_t dim, std::vector<std::uint16_t> positions) {
  TRecInfo info{.Dim = dim};
  for (std::size_t b = 0; b < positions.size(); ++b) info.PosB[b] = positions[b];
  return info;
}

// All eight B attributes are written whatever the Dim, and none is written as -1. An empty frame
// list gives a self-closing root.
TEST(CanFrameInfo, AllEightBytesAreWrittenNoneAsMinusOne) {
  EXPECT_EQ(CanInfoToXml(CanDirection::Receive, {Info(2, {0, 1439}), Info(8, {})}),
            "<CAN_Receive_Frames_Info>"
            "<row B1=\"0\" B2=\"1439\" B3=\"-1\" B4=\"-1\" B5=\"-1\" B6=\"-1\" B7=\"-1\" B8=\"-1\"/>"
            "<row B1=\"-1\" B2=\"-1\" B3=\"-1\" B4=\"-1\" B5=\"-1\" B6=\"-1\" B7=\"-1\" B8=\"-1\"/>"
            "</CAN_Receive_Frames_Info>");
  EXPECT_EQ(CanInfoToXml(CanDirection::Send, {}), "<CAN_Send_Frames_Info/>");
}

// The frame list has three rows, and the third one's Cob_Id 0 ends it, giving two frames. The
// second frame's Dimension 12 comes back as Dim 8. Each test writes into its own TempDir, and
// LoadCanInfo fills `loaded`.
class CanInfoLoadTest : public testing::Test {
 protected:
  void SetUp() override {
    WriteFile(frames,
              "<BACnet_Master_to_CAN_Send><Send_Frames>"
              "<row Cob_Id=\"300\" Type=\"2.0A (11 bits)\" Dimension=\"2\" Send_Type=\"\" Timer_Send=\"0\" "
              "Mnemonic=\"\"/>"
              "<row Cob_Id=\"301\" Type=\"2.0A (11 bits)\" Dimension=\"12\" Send_Type=\"\" Timer_Send=\"0\" "
              "Mnemonic=\"\"/>"
              "<row Cob_Id=\"0\" Type=\"2.0A (11 bits)\" Dimension=\"1\" Send_Type=\"\" Timer_Send=\"0\" "
              "Mnemonic=\"\"/>"
              "</Send_Frames></BACnet_Master_to_CAN_Send>");
  }
  CanInfoLoad Load() { return LoadCanInfo(CanDirection::Send, frames, info, loaded); }

  TempDir dir;
  std::filesystem::path frames = dir / "CAN_Send_Frames.xml";
  std::filesystem::path info = dir / "CAN_Send_Info.xml";
  CanFrameInfos loaded;
};

// Without an info file the frames load with every position none, infoFound is false and there is
// no notice. With an info file, the first frame's B3=7 lies beyond its Dim of 2, so it is dropped
// and not written back.
TEST_F(CanInfoLoadTest, FramesOfTheListWithThePositionsOfTheInfoFile) {
  CanInfoLoad load = Load();                                           // no info file yet
  EXPECT_EQ(loaded.cobIds, (std::vector<std::string>{"300", "301"}));  // the list ends at Cob-ID 0
  EXPECT_EQ(loaded.Data_arr, (std::vector<TRecInfo>{Info(2, {}), Info(8, {})}));
  EXPECT_FALSE(load.infoFound);
  EXPECT_EQ(load.Notice(), std::nullopt);

  // Bytes beyond a frame's Dim stay none; -1 is none.
  WriteFile(info,
            "<CAN_Send_Frames_Info>"
            "<row B1=\"5\" B2=\"-1\" B3=\"7\" B4=\"-1\" B5=\"-1\" B6=\"-1\" B7=\"-1\" B8=\"-1\"/>"
            "<row B1=\"0\" B2=\"1\" B3=\"2\" B4=\"3\" B5=\"4\" B6=\"5\" B7=\"6\" B8=\"1439\"/>"
            "</CAN_Send_Frames_Info>");
  load = Load();
  EXPECT_EQ(loaded.Data_arr, (std::vector<TRecInfo>{Info(2, {5}), Info(8, {0, 1, 2, 3, 4, 5, 6, 1439})}));
  EXPECT_FALSE(load.ReplaceNeedsAsking());
  EXPECT_EQ(CanInfoToXml(CanDirection::Send, loaded.Data_arr).find("B3=\"7\""), std::string::npos);
}

// "1440" and "x" are each noted and shown as none, while the second row's B1=9 is kept. The third
// row has no frame, so it is noted as dropped and the guard is armed. The three notes are indexed
// 0 to 2.
TEST_F(CanInfoLoadTest, WhatCannotBeShownIsNotedAndArmsTheGuard) {
  WriteFile(info,
            "<CAN_Send_Frames_Info>"
            "<row B1=\"1440\" B2=\"x\" B3=\"-1\" B4=\"-1\" B5=\"-1\" B6=\"-1\" B7=\"-1\" B8=\"-1\"/>"
            "<row B1=\"9\" B2=\"-1\" B3=\"-1\" B4=\"-1\" B5=\"-1\" B6=\"-1\" B7=\"-1\" B8=\"-1\"/>"
            "<row B1=\"9\" B2=\"-1\" B3=\"-1\" B4=\"-1\" B5=\"-1\" B6=\"-1\" B7=\"-1\" B8=\"-1\"/>"
            "</CAN_Send_Frames_Info>");
  CanInfoLoad load = Load();
  EXPECT_EQ(loaded.Data_arr, (std::vector<TRecInfo>{Info(2, {}), Info(8, {9})}));
  EXPECT_TRUE(load.ReplaceNeedsAsking());
  ASSERT_EQ(load.notes.size(), 3U);
  EXPECT_EQ(load.notes[0],
            info.string() + ": row 1: B1 \"1440\" is no position 0 to 1439 (-1 for none) and is shown as none");
  EXPECT_EQ(load.notes[2], info.string() +
                               ": row 3 and the rows after it belong to no frame of the list and were not loaded; "
                               "saving drops them");

  WriteFile(info,
            "<CAN_Send_Frames_Info><row B1=\"5\" B2=\"-1\" B3=\"-1\" B4=\"-1\" B6=\"-1\" B7=\"-1\" B8=\"-1\"/>"
            "</CAN_Send_Frames_Info>");
  // The missing B5 makes the info load fail with MissingAttribute, and the first frame keeps its
  // positions none. A root from the other direction is a WrongLayout fault.
  load = Load();
  ASSERT_TRUE(load.infoError);
  EXPECT_EQ(load.infoError->kind, LoadFault::MissingAttribute);
  EXPECT_EQ(load.infoError->Message(), "Cannot load " + info.string() + ": row 1: the attribute \"B5\" is missing");
  EXPECT_EQ(loaded.Data_arr[0], Info(2, {}));

  WriteFile(info, "<CAN_Receive_Frames_Info/>");
  load = Load();
  ASSERT_TRUE(load.infoError);
  EXPECT_EQ(load.infoError->kind, LoadFault::WrongLayout);
  EXPECT_TRUE(load.ReplaceNeedsAsking());

  // A frame list in the access layout gives no frames; the info file is then not replaced unasked.
  WriteFile(info, "<CAN_Send_Frames_Info/>");
  WriteFile(frames, "<Transmit_Frames><row COBID=\"1\"/></Transmit_Frames>");
  load = Load();
  ASSERT_TRUE(load.framesError);
  EXPECT_EQ(load.framesError->kind, LoadFault::WrongLayout);
  EXPECT_TRUE(loaded.cobIds.empty());
  EXPECT_TRUE(load.ReplaceNeedsAsking());
}

// The clash found is the later byte that reuses a position, together with its first user. Indices
// are 0-based. Here it is frame 2, byte 1 reusing 10 from frame 0, byte 1, found before frame 2's
// own repeat at byte 2. The message prints CobIDs and 1-based byte numbers.
TEST(CanFrameInfo, ClashCheckNamesBothFramesAndBytes) {
  CanFrameInfos frames{{"100", "200", "300"}, {Info(2, {0, 10}), Info(8, {1439, 5}), Info(3, {7, 10, 10})}};
  const std::optional<CanPositionClash> clash = FindPositionClash(frames.Data_arr);
  EXPECT_EQ(clash, (CanPositionClash{.position = 10, .frame = 2, .byte = 1, .firstFrame = 0, .firstByte = 1}));
  EXPECT_EQ(PositionClashMessage(*clash, frames),
            "Error!! Exchange memory byte 10 of CobID 300, Byte 2 is already used by CobID 100, Byte 2");

  // Within one frame, and at the ends of the exchange memory.
  EXPECT_EQ(FindPositionClash({Info(8, {1439, 0, 3, 1439})}),
            (CanPositionClash{.position = 1439, .frame = 0, .byte = 3, .firstFrame = 0, .firstByte = 0}));
  // Bytes left as none do not clash with one another, and 0 and 1439 are ordinary positions.
  EXPECT_EQ(FindPositionClash({Info(8, {0, 1, 2}), Info(1, {1439}), Info(2, {})}), std::nullopt);
}

}  // namespace
}  // namespace kp::test
