/*
 * Checks CANopen access validation and the file layout for SDO server, SDO client and PDO tables.
 * Outcome fills the two tables of a CanopenTables for one access kind from literal rows and runs
 * ValidateCanopenTables. It returns the first failure's message in the default texts, or "ok". The
 * first test walks each rule to its limits, the order in which checks run and the hexadecimal
 * spellings of numbers. The second test writes and reloads XML to check section names, attribute
 * order, missing sections and each schema's row count.
 */
#include <gtest/gtest.h>

#include "family/canopen/CanopenAccess.h"
#include "lang/TextTable.h"
#include "support/TempDir.h"

namespace kp::test {
namespace {

using Cells = std::vector<std::string>;

// Index, SubIndex, N Byte, Address Byte1 .. 4.
Cells Server(const char* index, const char* sub, const char* bytes, Cells addresses = {"0", "1", "2", "3"}) {
  // Builds a server row: Index, SubIndex and N Byte, then four address cells, which default to 0
  // to 3.
  Cells cells{index, sub, bytes};
  cells.insert(cells.end(), addresses.begin(), addresses.end());
  return cells;
}
// ID Device, Index, SubIndex, N Byte, Poll Time, On Change, Add Byte1 .. 4.
Cells Client(const char* id, const char* index, const char* poll, const char* bytes = "1", const char* onChange = "") {
  // SubIndex is always "0" and the addresses 10 to 13, so a client case varies only the device,
  // index, poll time, byte count and On Change.
  return {id, index, "0", bytes, poll, onChange, "10", "11", "12", "13"};
}
// COB-ID, Dimension, Add B1 .. B8, TimeOut or Send Time.
Cells Pdo(const char* cob, const char* dimension, Cells addresses, const char* time = "100") {
  // The addresses are resized to eight, padding with empty strings. {"0"} therefore gives Add B1 =
  // 0 and B2 to B8 empty, and the time cell comes last.
  Cells cells{cob, dimension};
  addresses.resize(8);
  cells.insert(cells.end(), addresses.begin(), addresses.end());
  cells.push_back(time);
  return cells;
}

// One validation case: the rows for the first and second table and the expected message or "ok".
struct Case {
  const char* name;
  CanopenAccess access;
  std::vector<Cells> first;
  std::vector<Cells> second;
  const char* outcome;
};

std::string Outcome(const Case& c) {
  // The texts load once and are shared by every call.
  static const TextTable texts = [] {
    TextTable t;
    t.LoadDefaultTexts();
    return t;
  }();
  CanopenTables tables(c.access);
  // Writes each literal cell at its row and column position, so a row shorter than the schema
  // leaves the remaining cells empty.
  const auto fill = [](PointTable& table, const std::vector<Cells>& rows) {
    for (std::size_t r = 0; r < rows.size(); ++r) {
      for (std::size_t col = 0; col < rows[r].size(); ++col) table.SetCell(r, col, rows[r][col]);
    }
  };
  fill(tables.first, c.first);
  fill(tables.second, c.second);
  const std::optional<TableFailure> failure = ValidateCanopenTables(tables);
  return failure ? failure->error.Message(texts) : std::string("ok");
}

TEST(CanopenAccess, EveryCheckInOrderWithTheHexadecimalForms) {
  using A = CanopenAccess;
  // Numbers may be decimal or hexadecimal with a "0x", "0X", "x" or "$" prefix, so 8192 (0x2000)
  // passes. Address bytes are checked only up to N Byte or Dimension: N Byte 2 lets "abc" in Byte3
  // pass, while Dimension 3 refuses an empty B3. The first table is fully checked before the
  // second. A blank Index ends validation, so the row with Index 1 after it is never checked. PDO
  // TimeOut runs from 0 to 65535, while Send Time runs from 1 to 100000000.
  const Case cases[] = {
      // SDO server
      {"index 0x1FFF",
       A::SdoServer,
       {Server("0x1FFF", "0", "1")},
       {},
       "Error row 1!! [SDO in Read] Index must be between 0x2000 and 0x5FFF"},
      {"index 8192", A::SdoServer, {Server("8192", "0", "1")}, {}, "ok"},
      {"index $5FFF, x2000, 0X3000",
       A::SdoServer,
       {Server("$5FFF", "0", "1"), Server("x2000", "0", "1"), Server("0X3000", "0", "1")},
       {},
       "ok"},
      {"index past 0x5FFF in write",
       A::SdoServer,
       {},
       {Server("0x6000", "0", "1")},
       "Error row 1!! [SDO in Write] Index must be between 0x2000 and 0x5FFF"},
      {"unreadable index",
       A::SdoServer,
       {Server("0x20G0", "0", "1")},
       {},
       "Error row 1!! [SDO in Read] Index must be between 0x2000 and 0x5FFF"},
      {"SubIndex 0xFF", A::SdoServer, {Server("0x2000", "0xFF", "1")}, {}, "ok"},
      {"SubIndex 256",
       A::SdoServer,
       {Server("0x2000", "256", "1")},
       {},
       "Error row 1!! [SDO in Read] SubIndex must be between 0x00 and 0xFF"},
      {"N Byte 3",
       A::SdoServer,
       {Server("0x2000", "0", "3")},
       {},
       "Error row 1!! [SDO in Read] N Byte must be 1 or 2 or 4"},
      {"N Byte 2 leaves Byte3 unchecked",
       A::SdoServer,
       {Server("0x2000", "0", "2", {"0", "1439", "abc", ""})},
       {},
       "ok"},
      {"N Byte 4 checks Byte3",
       A::SdoServer,
       {Server("0x2000", "0", "4", {"0", "1", "abc", "3"})},
       {},
       "Error row 1!! [SDO in Read] Address Byte3 must be between 0 and 1439"},
      {"N Byte 1 checks Byte1",
       A::SdoServer,
       {},
       {Server("0x2000", "0", "1", {"1440", "", "", ""})},
       "Error row 1!! [SDO in Write] Address Byte1 must be between 0 and 1439"},
      {"the first table before the second",
       A::SdoServer,
       {Server("0x2000", "0", "1"), Server("0x2000", "0", "5")},
       {Server("1", "0", "1")},
       "Error row 2!! [SDO in Read] N Byte must be 1 or 2 or 4"},
      {"validation ends at the first empty Index",
       A::SdoServer,
       {Server("0x2000", "0", "1"), Server(" ", "x", "x"), Server("1", "0", "1")},
       {},
       "ok"},
      // SDO client
      {"device 127, index 0xFFFF, poll 100000000", A::SdoClient, {Client("127", "0xFFFF", "100000000")}, {}, "ok"},
      {"device 0",
       A::SdoClient,
       {Client("0", "0x1000", "1")},
       {},
       "Error row 1!! [SDO Read] Device ID must be between 1 and 127"},
      {"device 128 before index",
       A::SdoClient,
       {},
       {Client("128", "1", "1")},
       "Error row 1!! [SDO Write] Device ID must be between 1 and 127"},
      {"index 0x0FFF",
       A::SdoClient,
       {Client("1", "0x0FFF", "1")},
       {},
       "Error row 1!! [SDO Read] Index must be between 0x1000 and 0xFFFF"},
      {"N Byte before Poll Time",
       A::SdoClient,
       {Client("1", "0x1000", "0", "8")},
       {},
       "Error row 1!! [SDO Read] N Byte must be 1 or 2 or 4"},
      {"poll 0",
       A::SdoClient,
       {Client("1", "0x1000", "0")},
       {},
       "Error row 1!! [SDO Read] Poll Time must be between 1 and 100000000"},
      {"poll past 100000000",
       A::SdoClient,
       {},
       {Client("1", "0x1000", "100000001", "1", "Y")},
       "Error row 1!! [SDO Write] Poll Time must be between 1 and 100000000"},
      {"On Change unchecked", A::SdoClient, {}, {Client("1", "0x1000", "1", "4", "maybe")}, "ok"},
      // PDO
      {"COB-ID 0x7FF",
       A::Pdo,
       {Pdo("0x7FF", "1", {"0"}, "0")},
       {Pdo("0", "8", {"1", "2", "3", "4", "5", "6", "7", "8"}, "100000000")},
       "ok"},
      {"COB-ID 0x800",
       A::Pdo,
       {Pdo("0x800", "1", {"0"})},
       {},
       "Error row 1!! [Receive PDO] COB-ID must be between 0x000 and 0x7FF"},
      {"Dimension 0",
       A::Pdo,
       {Pdo("1", "0", {"0"})},
       {},
       "Error row 1!! [Receive PDO] Dimension must be between 1 and 8"},
      {"Dimension 9",
       A::Pdo,
       {},
       {Pdo("1", "9", {"0"})},
       "Error row 1!! [Transmit PDO] Dimension must be between 1 and 8"},
      {"Dimension 3 leaves Add B4 unchecked", A::Pdo, {Pdo("1", "3", {"0", "1", "2", ""})}, {}, "ok"},
      {"Dimension 3 with Add B3 empty",
       A::Pdo,
       {Pdo("1", "3", {"0", "1", ""})},
       {},
       "Error row 1!! [Receive PDO] Address Byte3 must be between 0 and 1439"},
      {"Add B8 unreadable",
       A::Pdo,
       {},
       {Pdo("1", "8", {"0", "1", "2", "3", "4", "5", "6", "-"})},
       "Error row 1!! [Transmit PDO] Address Byte8 must be between 0 and 1439"},
      {"TimeOut 65536",
       A::Pdo,
       {Pdo("1", "1", {"0"}, "65536")},
       {},
       "Error row 1!! [Receive PDO] TimeOut must be between 0 and 65535"},
      {"Send Time 0",
       A::Pdo,
       {},
       {Pdo("1", "1", {"0"}, "0")},
       "Error row 1!! [Transmit PDO] Send Time must be between 1 and 100000000"},
  };
  // Each failing expectation is tagged with its case name.
  for (const Case& c : cases) EXPECT_EQ(Outcome(c), c.outcome) << c.name;
}

TEST(CanopenAccess, FilesKeepTheirSectionsAndAttributeOrder) {
  TempDir dir;
  // Row 1 without a first cell: both sections are written empty, whatever the later rows hold.
  CanopenTables pdo(CanopenAccess::Pdo);
  // The first table's row 0 has no CobID, and the second table's row 0 holds only blanks, which
  // count as empty. So row 1 of the first table and row 3 of the second table are not written.
  pdo.first.SetCell(1, PdoColumn::CobId, "0x181");
  pdo.second.SetCell(0, PdoColumn::CobId, "  ");
  pdo.second.SetCell(3, PdoColumn::CobId, "0x201");
  // The version comment follows the root element.
  EXPECT_EQ(TablesToXml(CanopenBinding(CanopenAccess::Pdo), {&pdo.first, &pdo.second}),
            "<BACnet_Master_to_CANopen_PDO_Access><Receive_PDO/><Transmit_PDO/>"
            "</BACnet_Master_to_CANopen_PDO_Access><!--SW_VERSION = 1.009-->");

  CanopenTables client(CanopenAccess::SdoClient);
  const std::filesystem::path file = dir / CanopenFile(CanopenAccess::SdoClient);
  // The rows give attributes out of order and leave most out. Saving writes every column in schema
  // order with empty values, and On_Change appears only in the write section.
  WriteFile(file,
            "<BACnet_Master_to_CANopen_SDO_Client><SDO_Read><row Device_ID=\"5\" Mnemonic=\"t\"/></SDO_Read>"
            "<SDO_Write><row Mnemonic=\"w\" On_Change=\"Y\" Device_ID=\"6\" Index=\"0x6000\"/></SDO_Write>"
            "</BACnet_Master_to_CANopen_SDO_Client>");
  TableDocument document(CanopenBinding(CanopenAccess::SdoClient), {&client.first, &client.second});
  // Load returns a result tested with Ok, while Save returns std::nullopt on success.
  ASSERT_TRUE(document.Load(file).Ok());
  ASSERT_EQ(document.Save(file), std::nullopt);
  EXPECT_EQ(ReadFile(file),
            "<BACnet_Master_to_CANopen_SDO_Client><SDO_Read>"
            "<row Device_ID=\"5\" Index=\"\" SubIndex=\"\" NByte=\"\" Poll_Time=\"\" Address_B1=\"\" Address_B2=\"\" "
            "Address_B3=\"\" Address_B4=\"\" Mnemonic=\"t\"/></SDO_Read><SDO_Write>"
            "<row Device_ID=\"6\" Index=\"0x6000\" SubIndex=\"\" NByte=\"\" Poll_Time=\"\" On_Change=\"Y\" "
            "Address_B1=\"\" Address_B2=\"\" Address_B3=\"\" Address_B4=\"\" Mnemonic=\"w\"/></SDO_Write>"
            "</BACnet_Master_to_CANopen_SDO_Client><!--SW_VERSION = 1.009-->");

  // A file without its sections loads as empty tables.
  WriteFile(file, "<BACnet_Master_to_CANopen_SDO_Client/>");
  // A root with no sections still loads, and gives tables with no used rows.
  EXPECT_TRUE(document.Load(file).Ok());
  EXPECT_EQ(client.first.UsedRows(), 0U);
  // Row counts per access kind: 500 for the SDO server, 256 for the SDO client and 30 for PDO.
  EXPECT_EQ(CanopenSchema(CanopenAccess::SdoServer, 1).rows, 500U);
  EXPECT_EQ(CanopenSchema(CanopenAccess::SdoClient, 0).rows, 256U);
  EXPECT_EQ(CanopenSchema(CanopenAccess::Pdo, 1).rows, 30U);
}

}  // namespace
}  // namespace kp::test
