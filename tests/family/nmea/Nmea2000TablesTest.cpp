/*
 * Checks the NMEA 2000 receive and transmit tables through their validators and XML binding. Rx
 * and Tx build full rows from the cells that matter, and each Case pairs rows with the expected
 * outcome, "ok" or the exact message. Receive cases cover PGN, source address, the three ways of
 * taking bytes (single frame, fast packet and transport protocol) and the total of 1440 data
 * bytes. Transmit cases cover the field ranges, the send timer, the same total and where
 * validation and saving each find the table's end. A last test loads a file with missing
 * attributes and saves it back.
 */
#include <gtest/gtest.h>

#include "family/nmea/Nmea2000Tables.h"
#include "family/nmea/PgnTestSupport.h"
#include "support/TempDir.h"

namespace kp::test {
namespace {

// A receive row: PGN, Source Address, Transport Protocol, Fast Packet, Start Byte, Num Byte (no Data Page).
Cells Rx(const char* pgn, const char* sa, const char* tp, const char* fp, const char* start, const char* count) {
  return {"", pgn, sa, tp, fp, start, count, "N", "m"};
}
// A transmit row: Priority, PGN, Source Address, Num Byte, On Timer, Send Timer.
Cells Tx(const char* priority, const char* pgn, const char* sa, const char* count, const char* onTimer = "N",
         const char* timer = "") {
  return {priority, "", pgn, sa, "N", count, "N", "N", onTimer, timer, "m"};
}

struct Case {
  const char* name;
  std::vector<Cells> rows;
  const char* outcome;
};

// PGNs are read as decimal, 0x hex or $ hex, from 0 to 0x1FFFF. With Transport Protocol set (lower
// case counts, and it takes precedence over Fast Packet), bytes run to 1785, as in 1700 + 85. With
// Fast Packet alone they run to 223, as in 200 + 23. A single frame needs both byte cells empty,
// or Start Byte 1 to 8 and Num Byte 1 to 8 with a sum under 9: 1 + 7 passes and 3 + 6 fails. A
// blank cell counts as empty, and a blank PGN ends the table.
TEST(Nmea2000Receive, EachRuleAtItsBoundaries) {
  const Case cases[] = {
      {"a whole single frame", {Rx("0", "0", "N", "N", "", "")}, "ok"},
      {"highest PGN in hexadecimal", {Rx("0x1FFFF", "239", "N", "N", "", "")}, "ok"},
      {"highest PGN with $", {Rx("$1FFFF", "1", "N", "N", "", "")}, "ok"},
      {"PGN past 0x1FFFF",
       {Rx("131072", "1", "N", "N", "", "")},
       "Error in row 1!! PGN must be between 0x00000 and 0x1FFFF"},
      {"PGN unreadable",
       {Rx("12a", "1", "N", "N", "", "")},
       "Error in row 1!! PGN must be between 0x00000 and 0x1FFFF"},
      {"negative PGN", {Rx("-1", "1", "N", "N", "", "")}, "Error in row 1!! PGN must be between 0x00000 and 0x1FFFF"},
      {"Source Address 240",
       {Rx("1", "240", "N", "N", "", "")},
       "Error in row 1!! Source Address must be between 0 and 239"},
      {"Source Address empty",
       {Rx("1", "", "N", "N", "", "")},
       "Error in row 1!! Source Address must be between 0 and 239"},
      {"transport run to byte 1785", {Rx("1", "1", "Y", "N", "1700", "85")}, "ok"},
      {"transport run past byte 1785",
       {Rx("1", "1", "Y", "N", "1700", "86")},
       "Error in row 1!! Start Byte plus Number Bytes must be between 0 and 1785"},
      {"transport start past 1785",
       {Rx("1", "1", "Y", "N", "1786", "0")},
       "Error in row 1!! Start Byte must be between 0 and 1785"},
      {"transport without Num Byte",
       {Rx("1", "1", "y", "N", "0", "")},
       "Error in row 1!! Start Byte plus Number Bytes must be between 0 and 1785"},
      {"transport before fast packet", {Rx("1", "1", "Y", "Y", "1000", "10")}, "ok"},
      {"fast packet to byte 223", {Rx("1", "1", "N", "Y", "200", "23")}, "ok"},
      {"fast packet start 224",
       {Rx("1", "1", "N", "Y", "224", "0")},
       "Error in row 1!! Start Byte must be between 0 and 223"},
      {"fast packet past 223",
       {Rx("1", "1", "N", "Y", "200", "24")},
       "Error in row 1!! Start Byte plus Number Bytes must be between 0 and 223"},
      {"single frame, only Start Byte",
       {Rx("1", "1", "N", "N", "2", " ")},
       "Error in row 1!! Start Byte and Number Bytes must be both compiled"},
      {"single frame, only Num Byte",
       {Rx("1", "1", "N", "N", "", "2")},
       "Error in row 1!! Start Byte and Number Bytes must be both compiled"},
      {"single frame, bytes 1 to 8", {Rx("1", "1", "N", "N", "1", "7")}, "ok"},
      {"single frame, Start Byte 9",
       {Rx("1", "1", "N", "N", "9", "1")},
       "Error in row 1!! The Start Byte must be between 1 and 8"},
      {"single frame, Start Byte 0",
       {Rx("1", "1", "N", "N", "0", "1")},
       "Error in row 1!! The Start Byte must be between 1 and 8"},
      {"single frame, Num Byte 0",
       {Rx("1", "1", "N", "N", "1", "0")},
       "Error in row 1!! The Number Bytes must be between 1 and 8"},
      {"single frame past byte 8",
       {Rx("1", "1", "N", "N", "3", "6")},
       "Error in row 1!! The Number Bytes plus Start Byte must be minor of 9"},
      {"the failing row is named",
       {Rx("1", "1", "N", "N", "", ""), Rx("1", "1", "N", "N", "3", "6")},
       "Error in row 2!! The Number Bytes plus Start Byte must be minor of 9"},
      {"validation ends at the first empty PGN",
       {Rx("1", "1", "N", "N", "", ""), Rx(" ", "x", "N", "N", "", ""), Rx("x", "x", "N", "N", "", "")},
       "ok"},
  };
  // Each case's name is shown when its expectation fails.
  for (const Case& c : cases) {
    EXPECT_EQ(ReceiveOutcome(Nmea2000ReceiveTable(), c.rows), c.outcome) << c.name;
  }
}

// 1440 data bytes at most over the table; a single frame with Start Byte and Num Byte counts Num Byte plus 8.
TEST(Nmea2000Receive, TheByteTotalIsReportedWithoutRow) {
  constexpr const char* kTooMany = "Error!! Too many bytes of data, the max number is 1440";
  // Worked totals: 1430 + (2 + 8) = 1440 passes and 1430 + (3 + 8) = 1441 fails. A whole single
  // frame adds 8, so 1440 + 8 fails. Fast packet rows add only their Num Byte, so 1300 + 140 =
  // 1440 passes.
  const Case cases[] = {
      {"1440 through the transport protocol", {Rx("1", "1", "Y", "N", "0", "1440")}, "ok"},
      {"one single frame more", {Rx("1", "1", "Y", "N", "0", "1440"), Rx("2", "1", "N", "N", "", "")}, kTooMany},
      {"a run of 2 counts 10", {Rx("1", "1", "Y", "N", "0", "1430"), Rx("2", "1", "N", "N", "1", "2")}, "ok"},
      {"a run of 3 counts 11", {Rx("1", "1", "Y", "N", "0", "1430"), Rx("2", "1", "N", "N", "1", "3")}, kTooMany},
      {"fast packets count Num Byte", {Rx("1", "1", "Y", "N", "0", "1300"), Rx("2", "1", "N", "Y", "0", "140")}, "ok"},
      {"fast packets past the total",
       {Rx("1", "1", "Y", "N", "0", "1300"), Rx("2", "1", "N", "Y", "0", "141")},
       kTooMany},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ReceiveOutcome(Nmea2000ReceiveTable(), c.rows), c.outcome) << c.name;
  }
  // 180 whole frames fill the 1440 bytes; the 181st is refused.
  std::vector<Cells> rows(180, Rx("1", "1", "N", "N", "", ""));
  EXPECT_EQ(ReceiveOutcome(Nmea2000ReceiveTable(), rows), "ok");
  rows.push_back(rows.back());
  // Calling the validator directly exposes the failing row, which the outcome text leaves out.
  const std::optional<TableFailure> failure =
      ValidatePgnReceive(Nmea2000ReceiveTable(), Filled(Nmea2000ReceiveTable(), rows));
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->error.row, 181U);  // the window selects the row that went past the total
  EXPECT_EQ(Outcome(failure), kTooMany);
}

// Priority runs 0 to 7 and Num Byte 0 to 1440, with an empty Num Byte failing. Send Timer must be
// 1 to 65535 when On Timer is Y; with N, an unreadable timer passes. Num Byte is summed over the
// rows: 1000 + 440 passes and 1000 + 441 fails.
TEST(Nmea2000Transmit, EachRuleAtItsBoundaries) {
  const Case cases[] = {
      {"lowest values", {Tx("0", "0", "0", "0")}, "ok"},
      {"highest values", {Tx("7", "0x1FFFF", "239", "1440", "Y", "65535")}, "ok"},
      {"Priority 8", {Tx("8", "1", "1", "8")}, "Error in row 1!! Priority must be between 0 and 7"},
      {"PGN past 0x1FFFF", {Tx("1", "0x20000", "1", "8")}, "Error in row 1!! PGN must be between 0x00000 and 0x1FFFF"},
      {"Source Address 240", {Tx("1", "1", "240", "8")}, "Error in row 1!! Source Address must be between 0 and 239"},
      {"Num Byte 1441", {Tx("1", "1", "1", "1441")}, "Error in row 1!! Num Byte must be between 0 and 1440"},
      {"Num Byte empty", {Tx("1", "1", "1", "")}, "Error in row 1!! Num Byte must be between 0 and 1440"},
      {"Send Timer 0 on timer",
       {Tx("1", "1", "1", "8", "Y", "0")},
       "Error in row 1!! Send Timer must be between 1 and 65535 ms"},
      {"Send Timer 65536 on timer",
       {Tx("1", "1", "1", "8", "Y", "65536")},
       "Error in row 1!! Send Timer must be between 1 and 65535 ms"},
      {"Send Timer unread without timer", {Tx("1", "1", "1", "8", "N", "x")}, "ok"},
      {"1440 bytes in all", {Tx("1", "1", "1", "1000"), Tx("1", "2", "1", "440")}, "ok"},
      {"1441 bytes in all",
       {Tx("1", "1", "1", "1000"), Tx("1", "2", "1", "441")},
       "Error!! Too many bytes of data, the max number is 1440"},
      // The total is checked before the timer of the row.
      {"total before timer",
       {Tx("1", "1", "1", "1000"), Tx("1", "2", "1", "441", "Y", "0")},
       "Error!! Too many bytes of data, the max number is 1440"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TransmitOutcome(Nmea2000TransmitTable(), c.rows), c.outcome) << c.name;
  }
}

// Validation ends at the first row without a PGN, saving at the first row without a Priority.
TEST(Nmea2000Transmit, ValidationAndSavingEndApart) {
  const PgnTransmitTable& declared = Nmea2000TransmitTable();
  // Row 2 has a Priority but no PGN, and row 3 has a PGN but no Priority. Validation stops before
  // row 2 and so passes, while saving stops at row 3 and writes row 2 with its bad values.
  const PointTable table = Filled(declared, {Tx("1", "1", "1", "8"), Tx("2", "", "bad", "bad"), Tx("", "3", "1", "8")});
  EXPECT_EQ(Outcome(ValidatePgnTransmit(declared, table)), "ok");
  EXPECT_EQ(TablesToXml(declared.binding, {&table}),
            "<Transmit_NMEA_2000>"
            "<row Priority=\"1\" PGN=\"1\" SA=\"1\" FP=\"N\" TP_NByte=\"8\" On_Request=\"N\" On_Data_Change=\"N\" "
            "On_Timer=\"N\" SendTimer=\"\" Mnemonic=\"m\"/>"
            "<row Priority=\"2\" PGN=\"\" SA=\"bad\" FP=\"N\" TP_NByte=\"bad\" On_Request=\"N\" On_Data_Change=\"N\" "
            "On_Timer=\"N\" SendTimer=\"\" Mnemonic=\"m\"/>"
            "</Transmit_NMEA_2000>");
  // A row with a PGN but no Priority is refused, not dropped unsaid.
  EXPECT_EQ(TransmitOutcome(declared, {Tx("", "5", "1", "8")}), "Error in row 1!! Priority must be between 0 and 7");
}

// Attributes may come in any order and may be missing: absent check boxes load as N and absent
// text cells as empty. Saving writes every attribute in column order, so TP, FP and Delete appear
// as N in row 1, and Mnemonic appears empty in row 2.
TEST(Nmea2000Receive, LoadsMissingCheckBoxesAsNAndSavesInColumnOrder) {
  TempDir dir;
  const PgnReceiveTable& declared = Nmea2000ReceiveTable();
  const auto file = WriteFile(dir / declared.declaration.file,
                              "<Receive_NMEA_2000><row PGN=\"0x1F801\" SA=\"3\" Mnemonic=\"pos\"/>"
                              "<row SA=\"4\" TP=\"Y\" PGN=\"5\" TP_Start=\"0\" TP_NByte=\"9\" FP=\"N\" Delete=\"Y\"/>"
                              "</Receive_NMEA_2000>");
  PointTable table(declared.schema);
  TableDocument document(declared.binding, {&table});
  ASSERT_TRUE(document.Load(file).Ok());
  EXPECT_EQ(Filled(declared, {}).UsedRows(), 0U);
  EXPECT_EQ(table.UsedRows(), 2U);
  EXPECT_EQ(table.Cell(0, PgnReceiveColumn::TransportProtocol), "N");
  EXPECT_EQ(table.Cell(0, PgnReceiveColumn::StartByte), "");
  ASSERT_EQ(document.Save(file), std::nullopt);
  EXPECT_EQ(
      ReadFile(file),
      "<Receive_NMEA_2000>"
      "<row PGN=\"0x1F801\" SA=\"3\" TP=\"N\" FP=\"N\" TP_Start=\"\" TP_NByte=\"\" Delete=\"N\" Mnemonic=\"pos\"/>"
      "<row PGN=\"5\" SA=\"4\" TP=\"Y\" FP=\"N\" TP_Start=\"0\" TP_NByte=\"9\" Delete=\"Y\" Mnemonic=\"\"/>"
      "</Receive_NMEA_2000>");
}

}  // namespace
}  // namespace kp::test
