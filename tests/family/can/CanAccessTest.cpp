/*
 * Tests how the CAN receive and transmit access tables are validated, loaded and saved. Each case
 * table starts from a two-row table whose first row is a valid reference row, so any failure comes
 * from the second row and is reported as "row 2". The expected text is the message of the first
 * rule that fails, or "ok". Further tests check where the table ends, which defaults fill missing
 * attributes, that saving escapes XML, and that a file in the frame-list layout is refused. After
 * that refusal the document will not save over the file until ConfirmReplace is called.
 */
#include <gtest/gtest.h>

#include "family/can/CanAccess.h"
#include "family/can/CanFixtures.h"
#include "support/TempDir.h"

namespace kp::test {
namespace {

using R = CanReceiveColumn;
using T = CanTransmitColumn;

// Enable, COBID, CAN_Type, Dim, TimeOut, Byte1..8, Mnemonic
const Cells kReceive = {"Y", "100", "2.0A (11 bits)", "2", "0", "10", "11", "", "", "", "", "", "", "m"};
// Enable, COBID, CAN_Type, Dim, OnChange, OnTimer, Time, Byte1..8, Mnemonic
const Cells kTransmit = {"Y", "100", "2.0A (11 bits)", "2", "Y", "N", "0", "10", "11", "", "", "", "", "", "", "m"};

// Row 0 holds the valid kReceive so that only the row under test can fail. The message then names
// it as row 2, because rows are counted from 1.
std::string ValidateReceive(const Cells& row) {
  PointTable table(CanReceiveSchema());
  SetRow(table, 0, kReceive);
  SetRow(table, 1, row);
  return MessageOf(table, ValidateCanReceiveAccess);
}

// Uses the same arrangement with the transmit schema and validator. The transmit layout has
// OnChange, OnTimer and Time before the bytes, so its byte columns sit three places later than the
// receive ones.
std::string ValidateTransmit(const Cells& row) {
  PointTable table(CanTransmitSchema());
  SetRow(table, 0, kTransmit);
  SetRow(table, 1, row);
  return MessageOf(table, ValidateCanTransmitAccess);
}

// Sets the dimension and the cell of the 1-based byte number `byte`, counted from the column
// `first`. For example, first = R::Byte1 with byte 3 writes column R::Byte1 + 2. The dimension is
// written at R::Dim for transmit rows too, and the transmit byte cases rely on T::Dim having the
// same position.
Cells Bytes(Cells row, std::size_t first, const std::string& dim, std::size_t byte, const std::string& cell) {
  row[R::Dim] = dim;
  row[first + byte - 1] = cell;
  return row;
}

// Holds one case: a name printed when it fails, the cells of the second table row, and the
// expected message ("ok" when every rule passes).
struct Case {
  const char* name;
  Cells row;
  std::string message;
};

// The cases show the order and limits of the rules. CobID is checked before the dimension. Blanks
// are removed from the type, but letter case is kept, so any text other than the exact 11-bit
// type, even an empty one, gets the 29-bit range. Bytes are checked only up to Dim. An empty cell
// or "None" (blanks ignored) passes, but "none" fails. A row with Enable "N" is skipped, while " y
// " counts as enabled.
TEST(CanAccess, ReceiveRulesInOrderWithTheirBoundaries) {
  const Case cases[] = {
      {"11-bit top", With(kReceive, R::CobId, "2047"), "ok"},
      {"11-bit beyond", With(kReceive, R::CobId, "2048"), "Error row 2!! CobID must be between 0 and 2047"},
      {"11-bit negative", With(kReceive, R::CobId, "-1"), "Error row 2!! CobID must be between 0 and 2047"},
      {"type blanks removed", With(With(kReceive, R::CobId, "2048"), R::Type, " 2.0A(11 bits) "),
       "Error row 2!! CobID must be between 0 and 2047"},
      // The type is compared exactly: another letter case is not the 11-bit type.
      {"type letter case", With(With(kReceive, R::CobId, "2048"), R::Type, "2.0a (11 bits)"), "ok"},
      {"29-bit top", With(With(kReceive, R::CobId, "536870911"), R::Type, "2.0B (29 bits)"), "ok"},
      {"29-bit beyond", With(With(kReceive, R::CobId, "536870912"), R::Type, "2.0B (29 bits)"),
       "Error row 2!! CobID must be between 0x00000000 and 0x1FFFFFFF"},
      {"no type reads 29-bit", With(With(kReceive, R::CobId, "5000"), R::Type, ""), "ok"},
      {"CobID no number", With(kReceive, R::CobId, "1a"), "Error row 2!! CobID must be between 0 and 2047"},
      {"dimension 0", With(kReceive, R::Dim, "0"), "Error row 2!! Dimension must be between 1 and 8"},
      {"dimension 9", With(kReceive, R::Dim, "9"), "Error row 2!! Dimension must be between 1 and 8"},
      {"dimension 8", With(kReceive, R::Dim, "8"), "ok"},
      {"timeout top", With(kReceive, R::TimeOut, "100000000"), "ok"},
      {"timeout beyond", With(kReceive, R::TimeOut, "100000001"),
       "Error row 2!! TimeOut must be between 0 and 100000000 milliseconds"},
      {"timeout empty", With(kReceive, R::TimeOut, ""),
       "Error row 2!! TimeOut must be between 0 and 100000000 milliseconds"},
      {"CobID before dimension", With(With(kReceive, R::CobId, "3000"), R::Dim, "0"),
       "Error row 2!! CobID must be between 0 and 2047"},
      {"byte beyond dimension unchecked", Bytes(kReceive, R::Byte1, "2", 3, "5000"), "ok"},
      {"byte within dimension", Bytes(kReceive, R::Byte1, "3", 3, "5000"),
       "Error row 2!! Byte3 must be between 0 and 1439 or None"},
      {"byte 1", Bytes(kReceive, R::Byte1, "2", 1, "1440"), "Error row 2!! Byte1 must be between 0 and 1439 or None"},
      {"byte 8", Bytes(kReceive, R::Byte1, "8", 8, "x"), "Error row 2!! Byte8 must be between 0 and 1439 or None"},
      {"byte top", Bytes(kReceive, R::Byte1, "8", 8, "1439"), "ok"},
      {"byte None", Bytes(kReceive, R::Byte1, "2", 2, " None "), "ok"},
      {"byte empty", Bytes(kReceive, R::Byte1, "2", 2, "  "), "ok"},
      {"byte none in other case", Bytes(kReceive, R::Byte1, "2", 2, "none"),
       "Error row 2!! Byte2 must be between 0 and 1439 or None"},
      {"disabled row", With(With(kReceive, R::Enable, "N"), R::CobId, "99999"), "ok"},
      {"enable read without blanks", With(With(kReceive, R::Enable, " y "), R::CobId, "99999"),
       "Error row 2!! CobID must be between 0 and 2047"},
  };
  // Streams the case name into the failure output so a failing boundary can be identified.
  for (const Case& c : cases) EXPECT_EQ(ValidateReceive(c.row), c.message) << c.name;
}

// Time is checked only when OnTimer is set, and both " Y" and "y" count as set. An empty Enable
// disables the row just as "N" does.
TEST(CanAccess, TransmitRulesInOrderWithTheirBoundaries) {
  const Case cases[] = {
      {"29-bit top", With(With(kTransmit, T::CobId, "536870911"), T::Type, "2.0B (29 bits)"), "ok"},
      {"29-bit beyond", With(With(kTransmit, T::CobId, "536870912"), T::Type, "2.0B (29 bits)"),
       "Error row 2!! CobID must be between 0x00000000 and 0x1FFFFFFF"},
      {"11-bit beyond", With(kTransmit, T::CobId, "2048"), "Error row 2!! CobID must be between 0 and 2047"},
      {"dimension", With(kTransmit, T::Dim, ""), "Error row 2!! Dimension must be between 1 and 8"},
      {"no timer, empty time", With(kTransmit, T::Time, ""), "ok"},
      {"timer, empty time", With(With(kTransmit, T::Time, ""), T::OnTimer, " Y"),
       "Error row 2!! Time must be between 0 and 100000000 milliseconds"},
      {"timer, time top", With(With(kTransmit, T::Time, "100000000"), T::OnTimer, "y"), "ok"},
      {"timer, time beyond", With(With(kTransmit, T::Time, "100000001"), T::OnTimer, "Y"),
       "Error row 2!! Time must be between 0 and 100000000 milliseconds"},
      {"byte 2", Bytes(kTransmit, T::Byte1, "2", 2, "-1"), "Error row 2!! Byte2 must be between 0 and 1439 or None"},
      {"byte beyond dimension unchecked", Bytes(kTransmit, T::Byte1, "1", 2, "-1"), "ok"},
      {"disabled row", With(With(kTransmit, T::Enable, ""), T::CobId, "99999"), "ok"},
  };
  for (const Case& c : cases) EXPECT_EQ(ValidateTransmit(c.row), c.message) << c.name;
}

// UsedRows stops at the first CobID that is blank after trimming. The third row, whose "bad" CobID
// would fail, therefore lies beyond the end and validation returns "ok".
TEST(CanAccess, TheTableEndsAtTheFirstCobIdWithoutText) {
  PointTable table(CanReceiveSchema());
  SetRow(table, 0, kReceive);
  SetRow(table, 1, With(kReceive, R::CobId, "  "));
  SetRow(table, 2, With(kReceive, R::CobId, "bad"));  // beyond the end: neither validated nor saved
  EXPECT_EQ(table.UsedRows(), 1U);
  EXPECT_EQ(MessageOf(table, ValidateCanReceiveAccess), "ok");
}

// A row carrying only COBID gets these defaults: receive fills Enable "Y" and TimeOut "0", and
// transmit also fills CAN_Type "2.0A (11 bits)", OnChange "Y", OnTimer "N" and Time "0". All other
// cells stay empty. The row after the last loaded one is left reset, with only Enable "Y".
TEST(CanAccess, MissingAttributesLoadTheirDefaults) {
  TempDir dir;
  PointTable receive(CanReceiveSchema());
  const auto r = LoadTables(WriteFile(dir / "r.xml", "<Receive_Frames><row COBID=\"5\"/></Receive_Frames>"),
                            CanReceiveAccessBinding(), {&receive});
  ASSERT_TRUE(r.Ok());
  EXPECT_EQ(RowOf(receive, 0), (Cells{"Y", "5", "", "", "0", "", "", "", "", "", "", "", "", ""}));
  EXPECT_EQ(RowOf(receive, 1), With(Cells(R::Count), R::Enable, "Y"));  // a reset row

  PointTable transmit(CanTransmitSchema());
  const auto t = LoadTables(WriteFile(dir / "t.xml", "<Transmit_Frames><row COBID=\"5\"/></Transmit_Frames>"),
                            CanTransmitAccessBinding(), {&transmit});
  ASSERT_TRUE(t.Ok());
  EXPECT_EQ(RowOf(transmit, 0),
            (Cells{"Y", "5", "2.0A (11 bits)", "", "Y", "N", "0", "", "", "", "", "", "", "", "", ""}));
}

// Saving writes each used row with every column as an attribute in schema order. Mnemonic blanks
// are kept and "&" becomes "&amp;". Nothing precedes the root element. Saving and then loading
// gives back the second row cell for cell.
TEST(CanAccess, SavesTheRowsInUseUnchangedWithoutVersionComment) {
  PointTable table(CanTransmitSchema());
  SetRow(table, 0, kTransmit);
  SetRow(table, 1, With(With(kTransmit, T::Enable, "N"), T::Mnemonic, " a&b "));
  EXPECT_EQ(TablesToXml(CanTransmitAccessBinding(), {&table}),
            "<Transmit_Frames>"
            "<row Enable=\"Y\" COBID=\"100\" CAN_Type=\"2.0A (11 bits)\" Dim=\"2\" OnChange=\"Y\" OnTimer=\"N\" "
            "Time=\"0\" Byte1=\"10\" Byte2=\"11\" Byte3=\"\" Byte4=\"\" Byte5=\"\" Byte6=\"\" Byte7=\"\" Byte8=\"\" "
            "Mnemonic=\"m\"/>"
            "<row Enable=\"N\" COBID=\"100\" CAN_Type=\"2.0A (11 bits)\" Dim=\"2\" OnChange=\"Y\" OnTimer=\"N\" "
            "Time=\"0\" Byte1=\"10\" Byte2=\"11\" Byte3=\"\" Byte4=\"\" Byte5=\"\" Byte6=\"\" Byte7=\"\" Byte8=\"\" "
            "Mnemonic=\" a&amp;b \"/>"
            "</Transmit_Frames>");
  TempDir dir;
  ASSERT_EQ(SaveTables(dir / "t.xml", CanTransmitAccessBinding(), {&table}), std::nullopt);
  PointTable again(CanTransmitSchema());
  ASSERT_TRUE(LoadTables(dir / "t.xml", CanTransmitAccessBinding(), {&again}).Ok());
  EXPECT_EQ(RowOf(again, 1), RowOf(table, 1));
}

// The root BACnet_Master_to_CAN_Receive is the frame-list layout. Loading it fails with
// WrongLayout, takes no row, and makes ReplaceNeedsAsking true.
TEST(CanAccess, AFileOfTheFrameListLayoutIsAWrongLayoutFaultAndArmsTheGuard) {
  TempDir dir;
  const auto file = WriteFile(dir / "CAN_Receive_Frames.xml",
                              "<BACnet_Master_to_CAN_Receive><Receive_Frames><row Cob_Id=\"5\" Type=\"2.0A (11 bits)\" "
                              "Dimension=\"1\" TimeOut=\"0\" Mnemonic=\"\"/></Receive_Frames>"
                              "</BACnet_Master_to_CAN_Receive>");
  PointTable table(CanReceiveSchema());
  TableDocument document(CanReceiveAccessBinding(), {&table});
  const TableLoad& load = document.Load(file);
  ASSERT_TRUE(load.error.has_value());
  EXPECT_EQ(load.error->kind, LoadFault::WrongLayout);
  EXPECT_EQ(load.error->Message(), "Cannot load " + file.string() +
                                       ": the root element is BACnet_Master_to_CAN_Receive, not Receive_Frames: the "
                                       "file holds another layout");
  EXPECT_EQ(table.UsedRows(), 0U);  // nothing of the other layout is taken for a row
  EXPECT_TRUE(document.ReplaceNeedsAsking());
  // While the replace guard is armed, Save returns an error instead of writing. Only after
  // ConfirmReplace does it write the now empty table as "<Receive_Frames/>".
  EXPECT_NE(document.Save(file), std::nullopt);
  document.ConfirmReplace();
  EXPECT_EQ(document.Save(file), std::nullopt);
  EXPECT_EQ(ReadFile(file), "<Receive_Frames/>");
}

}  // namespace
}  // namespace kp::test
