/*
 * Checks the J1939 receive and transmit tables: each validation rule at its limits, using rows
 * built by Rx and Tx and run through ReceiveOutcome and TransmitOutcome, which give "ok" or an
 * error text. It also checks the "8" that a missing Num Byte gets on load, and the XML attribute
 * names written on save. The receive table has a Data Page and no Fast Packet.
 */
#include <gtest/gtest.h>

#include "family/j1939/J1939Tables.h"
#include "family/nmea/PgnTestSupport.h"
#include "support/TempDir.h"

namespace kp::test {
namespace {

// A receive row: Data Page, PGN, Source Address, Transport Protocol, Start Byte, Num Byte (no Fast Packet).
Cells Rx(const char* page, const char* pgn, const char* sa, const char* tp, const char* start, const char* count) {
  // The fifth cell stays blank and is not written to the XML; Delete is "N" and Mnemonic "m".
  return {page, pgn, sa, tp, "", start, count, "N", "m"};
}
// A transmit row: Priority, Data Page, PGN, Source Address, Num Byte.
Cells Tx(const char* priority, const char* page, const char* pgn, const char* sa, const char* count) {
  // Again the fifth cell is blank; On_Request, On_Data_Change and On_Timer are "N".
  return {priority, page, pgn, sa, "", count, "N", "N", "N", "", "m"};
}

struct Case {
  const char* name;
  std::vector<Cells> rows;
  const char* outcome;
};

TEST(J1939Receive, TheRulesOfTheTwinWithADataPageAndWithoutFastPackets) {
  // On receive, Source Address stops at 239, where transmit allows 255. Transport runs are checked
  // against 1785 (1785 + 0 passes, 1 + 1785 fails) and single frames against 8 (2 + 7 fails). A
  // Num Byte of 9 fails its range check before the sum is looked at. In the last case the two rows
  // together exceed 1440.
  const Case cases[] = {
      {"a whole single frame", {Rx("0", "0xFFFF", "239", "N", "", "")}, "ok"},
      {"Data Page empty", {Rx(" ", "1", "1", "N", "", "")}, "Error in row 1!! Data Page must be 0 or 1"},
      {"PGN past 0xFFFF",
       {Rx("1", "65536", "1", "N", "", "")},
       "Error in row 1!! PGN must be between 0x0000 and 0xFFFF"},
      {"Source Address 255",
       {Rx("1", "1", "255", "N", "", "")},
       "Error in row 1!! Source Address must be between 0 and 239"},
      {"transport run to byte 1785", {Rx("1", "1", "1", "Y", "1785", "0")}, "ok"},
      {"transport run past byte 1785",
       {Rx("1", "1", "1", "Y", "1", "1785")},
       "Error in row 1!! Start Byte plus Number Bytes must be between 0 and 1785"},
      {"single frame past byte 8",
       {Rx("1", "1", "1", "N", "2", "7")},
       "Error in row 1!! The Number Bytes plus Start Byte must be minor of 9"},
      {"single frame, only Num Byte",
       {Rx("1", "1", "1", "N", "", "7")},
       "Error in row 1!! Start Byte and Number Bytes must be both compiled"},
      // Without a fast packet a run past byte 8 is a single frame's error, whatever the file says.
      {"single frame, Num Byte 9",
       {Rx("1", "1", "1", "N", "1", "9")},
       "Error in row 1!! The Number Bytes must be between 1 and 8"},
      {"total past 1440",
       {Rx("0", "1", "1", "Y", "0", "1435"), Rx("0", "1", "1", "N", "", "")},
       "Error!! Too many bytes of data, the max number is 1440"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ReceiveOutcome(J1939ReceiveTable(), c.rows), c.outcome) << c.name;
  }
}

TEST(J1939Transmit, EachRuleAtItsBoundaries) {
  // A Priority of 9 with an empty Data Page reports Priority, so Priority is checked first;
  // "$10000" fails the PGN range, and 1440 + 1 over two rows breaks the total.
  const Case cases[] = {
      {"Source Address 255", {Tx("7", "1", "0xFFFF", "255", "1")}, "ok"},
      {"Source Address 256",
       {Tx("7", "1", "1", "256", "1")},
       "Error in row 1!! Source Address must be between 0 and 255"},
      {"Data Page empty", {Tx("7", "", "1", "1", "1")}, "Error in row 1!! Data Page must be 0 or 1"},
      {"Priority before Data Page", {Tx("9", "", "1", "1", "1")}, "Error in row 1!! Priority must be between 0 and 7"},
      {"PGN past 0xFFFF", {Tx("7", "0", "$10000", "1", "1")}, "Error in row 1!! PGN must be between 0x0000 and 0xFFFF"},
      {"Num Byte 0", {Tx("7", "0", "1", "1", "0")}, "Error in row 1!! Num Byte must be between 1 and 1440"},
      {"1441 bytes in all",
       {Tx("7", "0", "1", "1", "1440"), Tx("7", "0", "1", "1", "1")},
       "Error!! Too many bytes of data, the max number is 1440"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TransmitOutcome(J1939TransmitTable(), c.rows), c.outcome) << c.name;
  }
}

TEST(J1939Transmit, AMissingNumByteLoadsAs8AndTheFileKeepsTheJ1939Attributes) {
  TempDir dir;
  const PgnTransmitTable& declared = J1939TransmitTable();
  const auto file = WriteFile(dir / declared.declaration.file,
                              "<Transmit_J1939><row Priority=\"6\" DP=\"0\" PGN=\"61444\" SA=\"0\"/></Transmit_J1939>");
  PointTable table(declared.schema);
  TableDocument document(declared.binding, {&table});
  ASSERT_TRUE(document.Load(file).Ok());
  // The stored row has no TP_NByte or flags: load fills Num Byte with "8" and On_Timer with "N",
  // and save writes every attribute in column order, with SendTimer and Mnemonic empty.
  EXPECT_EQ(table.Cell(0, PgnTransmitColumn::NumByte), "8");
  EXPECT_EQ(table.Cell(0, PgnTransmitColumn::OnTimer), "N");
  EXPECT_EQ(Outcome(ValidatePgnTransmit(declared, table)), "ok");
  ASSERT_EQ(document.Save(file), std::nullopt);
  EXPECT_EQ(ReadFile(file),
            "<Transmit_J1939><row Priority=\"6\" DP=\"0\" PGN=\"61444\" SA=\"0\" TP_NByte=\"8\" On_Request=\"N\" "
            "On_Data_Change=\"N\" On_Timer=\"N\" SendTimer=\"\" Mnemonic=\"\"/></Transmit_J1939>");

  // The receive file has a Data Page and no Fast Packet.
  const PgnReceiveTable& receive = J1939ReceiveTable();
  // Filled builds a table from the rows; the receive XML carries DP and no Fast Packet attribute.
  const PointTable rows = Filled(receive, {Rx("1", "2", "3", "Y", "0", "4")});
  EXPECT_EQ(TablesToXml(receive.binding, {&rows}),
            "<Receive_J1939><row DP=\"1\" PGN=\"2\" SA=\"3\" TP=\"Y\" TP_Start=\"0\" TP_NByte=\"4\" Delete=\"N\" "
            "Mnemonic=\"m\"/></Receive_J1939>");
}

}  // namespace
}  // namespace kp::test
