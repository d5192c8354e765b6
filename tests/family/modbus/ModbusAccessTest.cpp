/*
 * Checks the Modbus RTU and TCP point tables through their validators and XML files, with no
 * window involved. Each case copies a valid row into row 1 of one table and overwrites a few named
 * cells. It then compares the first failure message, rendered with the default texts, against the
 * expected text; an empty expectation means both tables pass. Tables bundles one transport's read
 * and write tables with its validator, and RunCases feeds a list of Case values through it. The
 * file tests save both tables through the transport's binding, compare the exact XML and load it
 * back through a TableDocument.
 */
#include <gtest/gtest.h>

#include "family/modbus/ModbusAccess.h"
#include "lang/TextTable.h"
#include "support/TempDir.h"

namespace kp::test {
namespace {

using Cells = std::vector<std::string>;

// A valid row of each table.
const Cells kRtuRead = {"1", "Holding Register", "0", "1", "1000", "3", "0", "0", "m"};
// Write rows carry one more cell than read rows, the On Change flag after Poll Time, so every
// later column index moves by one. The TCP rows below add the IP address and port in front, moving
// each shared column two places.
const Cells kRtuWrite = {"1", "Holding Register", "0", "1", "0", "N", "3", "0", "0", "m"};
const Cells kTcpRead = {"192.168.1.125", "502", "1", "Holding Register", "0", "1", "1000", "3", "0", "0", "m"};
const Cells kTcpWrite = {"192.168.1.125", "502", "1", "Holding Register", "0", "1", "0", "N", "3", "0", "0", "m"};

// Built on the first call and then shared by every test, so the default texts load once. Message
// renders failures with them, which fixes the wording the cases compare.
const TextTable& Texts() {
  static const TextTable texts = [] {
    TextTable t;
    t.LoadDefaultTexts();
    return t;
  }();
  return texts;
}

// A change of named cells: column, text.
using Change = std::vector<std::pair<std::size_t, std::string>>;

// Holds one transport's read and write tables, each created empty from that transport's schema.
// tcp chooses both the schemas and the validator that Message calls.
struct Tables {
  explicit Tables(bool overTcp)
      : tcp(overTcp),
        read(overTcp ? ModbusTcpReadSchema() : ModbusRtuReadSchema()),
        write(overTcp ? ModbusTcpWriteSchema() : ModbusRtuWriteSchema()) {}
  // Fills the row from the full list of cells, then applies the change on top, so a changed cell
  // replaces the valid default of its column. Cells beyond the list keep their values.
  void Set(PointTable& table, std::size_t row, const Cells& cells, const Change& change = {}) {
    for (std::size_t c = 0; c < cells.size(); ++c) table.SetCell(row, c, cells[c]);
    for (const auto& [column, text] : change) table.SetCell(row, column, text);
  }
  // The message of the first failure, or "" when both tables pass.
  std::string Message() const {
    // Both tables go to one validator call, which returns at most one failure; the tests rely on
    // it reporting the read table before the write table.
    const std::optional<TableFailure> failure =
        tcp ? ValidateModbusTcpAccess(read, write) : ValidateModbusRtuAccess(read, write);
    return failure ? failure->error.Message(Texts()) : std::string{};
  }

  bool tcp;
  PointTable read;
  PointTable write;
};

// One row to try. write chooses the table, change lists the cells that differ from the valid row,
// and message is the exact expected text.
struct Case {
  bool write;
  Change change;
  const char* message;  // "" passes
};

// Every row is tried as row 1 of its table; the other table is empty.
void RunCases(bool tcp, const std::vector<Case>& cases) {
  // A fresh Tables for each case keeps one case's edits out of the next.
  for (const Case& c : cases) {
    Tables tables(tcp);
    if (c.write) {
      tables.Set(tables.write, 0, tcp ? kTcpWrite : kRtuWrite, c.change);
    } else {
      tables.Set(tables.read, 0, tcp ? kTcpRead : kRtuRead, c.change);
    }
    // Builds a label such as write [2]="" from the change, so a failed expectation shows which
    // cells were altered.
    std::string what = c.write ? "write" : "read";
    for (const auto& [column, text] : c.change) what += " [" + std::to_string(column) + "]=\"" + text + "\"";
    EXPECT_EQ(tables.Message(), c.message) << what;
  }
}

// Column layouts of the RTU tables. Their accessors give each named column's index, which differs
// between read and write because of On Change.
constexpr ModbusColumns R = kModbusRtuRead;
constexpr ModbusColumns W = kModbusRtuWrite;

// The limits the cases fix: NPoint allows 125 registers or 2000 bits when reading and 123
// registers or 1968 coils when writing, and Poll Time starts at 1 for reads but 0 for writes. The
// type text is matched after trimming and regardless of case, as " input status " passes. On
// Change accepts any text, and an empty Start Bit passes for a Holding Register but fails for
// Input Status.
TEST(ModbusRtuRules, EachRuleAtItsBoundaries) {
  // Room cases, with positions running 0 to 1439. A Holding Register at 1438 ends at 1438 + 2 =
  // 1440 and fits, but at 1439 it needs byte 1440. 125 registers from 1190 end at 1190 + 250 =
  // 1440. Coils from 1439 with bit 0 fill bits 0 to 7 with 8 points, while 9 points, or 2 points
  // from bit 7, reach byte 1440. A position of -4 or an empty one is reported as lacking room.
  RunCases(false,
           {
               {false, {}, ""},
               {true, {}, ""},
               {false, {{R.SlaveId(), "247"}}, ""},
               {false, {{R.SlaveId(), "0"}}, "Error row 1!! [Modbus Read] Slave ID must be between 1 and 247"},
               {true, {{W.SlaveId(), "248"}}, "Error row 1!! [Modbus Write] Slave ID must be between 1 and 247"},
               {false,
                {{R.Type(), " "}},
                "Error row 1!! [Modbus Read] Type must be Coil Status or Input Status or "
                "Holding Register or Input Register"},
               {true, {{W.Type(), ""}}, "Error row 1!! [Modbus Write] Type must be Coil Status or Holding Register"},
               {false, {{R.Address(), "65535"}}, ""},
               {false, {{R.Address(), "65536"}}, "Error row 1!! [Modbus Read] Address must be between 0 and 65535"},
               {true, {{W.Address(), "-1"}}, "Error row 1!! [Modbus Write] Address must be between 0 and 65535"},
               // The most points depend on the type.
               {false, {{R.NPoint(), "125"}}, ""},
               {false, {{R.NPoint(), "126"}}, "Error row 1!! [Modbus Read] NPoint must be between 1 and 125"},
               {false, {{R.NPoint(), "0"}}, "Error row 1!! [Modbus Read] NPoint must be between 1 and 125"},
               {false,
                {{R.Type(), "Input Register"}, {R.NPoint(), "126"}},
                "Error row 1!! [Modbus Read] NPoint must be between 1 and 125"},
               {false, {{R.Type(), "Coil Status"}, {R.NPoint(), "2000"}}, ""},
               {false, {{R.Type(), " input status "}, {R.NPoint(), "2000"}}, ""},
               {false,
                {{R.Type(), "Coil Status"}, {R.NPoint(), "2001"}},
                "Error row 1!! [Modbus Read] NPoint must be between 1 and 2000"},
               {true, {{W.NPoint(), "123"}}, ""},
               {true, {{W.NPoint(), "124"}}, "Error row 1!! [Modbus Write] NPoint must be between 1 and 123"},
               {true, {{W.Type(), "Coil Status"}, {W.NPoint(), "1968"}}, ""},
               {true,
                {{W.Type(), "Coil Status"}, {W.NPoint(), "1969"}},
                "Error row 1!! [Modbus Write] NPoint must be between 1 and 1968"},
               // Input Status is no bit type of the write table: it counts as a register type.
               {true,
                {{W.Type(), "Input Status"}, {W.NPoint(), "124"}},
                "Error row 1!! [Modbus Write] NPoint must be between 1 and 123"},
               {false, {{R.PollTime(), "0"}}, "Error row 1!! [Modbus Read] Poll Time must be between 1 and 100000000"},
               {false, {{R.PollTime(), "100000000"}}, ""},
               {true, {{W.PollTime(), "0"}}, ""},
               {true,
                {{W.PollTime(), "100000001"}},
                "Error row 1!! [Modbus Write] Poll Time must be between 0 and 100000000"},
               {false, {{R.MaxError(), "-1"}}, "Error row 1!! [Modbus Read] Max Error must be between 0 and 100000000"},
               {true,
                {{W.MaxError(), "100000001"}},
                "Error row 1!! [Modbus Write] Max Error must be between 0 and 100000000"},
               {true, {{W.OnChange(), "whatever"}}, ""},
               // The start bit counts for the bit types only.
               {false, {{R.Bit(), ""}}, ""},
               {false,
                {{R.Type(), "Input Status"}, {R.Bit(), ""}},
                "Error row 1!! [Modbus Read] Bit must be between 0 and 7"},
               {true,
                {{W.Type(), "Coil Status"}, {W.Bit(), "8"}},
                "Error row 1!! [Modbus Write] Bit must be between 0 and 7"},
               {true, {{W.Type(), "Coil Status"}, {W.Bit(), "7"}}, ""},
               // Room in the exchange memory: registers take two bytes, bits end in the byte of their last bit.
               {false, {{R.Position(), "1438"}}, ""},
               {false,
                {{R.Position(), "1439"}},
                "Error row 1!! [Modbus Read] Too many bytes to save starting from the Position indicate"},
               {false, {{R.Position(), "1190"}, {R.NPoint(), "125"}}, ""},
               {false,
                {{R.Position(), "1191"}, {R.NPoint(), "125"}},
                "Error row 1!! [Modbus Read] Too many bytes to save starting from the Position indicate"},
               {true,
                {{W.Type(), "Coil Status"}, {W.Position(), "1439"}, {W.Bit(), "7"}, {W.NPoint(), "2"}},
                "Error row 1!! [Modbus Write] Too many bytes to read starting from the Position indicate"},
               {true, {{W.Type(), "Coil Status"}, {W.Position(), "1439"}, {W.Bit(), "7"}, {W.NPoint(), "1"}}, ""},
               {false, {{R.Type(), "Coil Status"}, {R.Position(), "1439"}, {R.NPoint(), "8"}}, ""},
               {false,
                {{R.Type(), "Coil Status"}, {R.Position(), "1439"}, {R.NPoint(), "9"}},
                "Error row 1!! [Modbus Read] Too many bytes to save starting from the Position indicate"},
               // A position outside the memory (from a file) leaves no room.
               {false,
                {{R.Position(), "-4"}},
                "Error row 1!! [Modbus Read] Too many bytes to save starting from the Position indicate"},
               {true,
                {{W.Position(), ""}},
                "Error row 1!! [Modbus Write] Too many bytes to read starting from the Position indicate"},
           });
}

// Only the first failure is returned. With Position 1439 and 2000 coils there is no room, yet the
// empty bit is reported. With slave ID, type and address all bad, only the slave ID is named.
TEST(ModbusRtuRules, TheStartBitIsCheckedBeforeTheRoomItDecides) {
  // The rules run in the order of the messages: Start Bit before the room from Position on.
  RunCases(false, {{false,
                    {{R.Type(), "Coil Status"}, {R.Position(), "1439"}, {R.NPoint(), "2000"}, {R.Bit(), ""}},
                    "Error row 1!! [Modbus Read] Bit must be between 0 and 7"},
                   {false,
                    {{R.SlaveId(), "0"}, {R.Type(), ""}, {R.Address(), "x"}},
                    "Error row 1!! [Modbus Read] Slave ID must be between 1 and 247"}});
}

constexpr ModbusColumns TR = kModbusTcpRead;
constexpr ModbusColumns TW = kModbusTcpWrite;

TEST(ModbusTcpRules, EachRuleAtItsBoundaries) {
  const char* badRead =
      "Error row 1!! [Modbus Read] Slave IP Address must be a valid TCP IP Address (Ex. 192.168.1.125)";
  RunCases(
      true,
      {
          {false, {}, ""},
          {true, {}, ""},
          {false, {{TR.IpAddress(), "0.0.0.0"}}, ""},
          {false, {{TR.IpAddress(), "192.168.1"}}, badRead},
          {false, {{TR.IpAddress(), "192.168.1.256"}}, badRead},
          {false, {{TR.IpAddress(), "1.2.3.4.5"}}, badRead},
          {false, {{TR.IpAddress(), "a.b.c.d"}}, badRead},
          {true,
           {{TW.IpAddress(), "10.0.0.x"}},
           "Error row 1!! [Modbus Write] Slave IP Address must be a valid TCP IP Address (Ex. 192.168.1.125)"},
          {false, {{TR.Port(), "65535"}}, ""},
          {false, {{TR.Port(), "65536"}}, "Error row 1!! [Modbus Read] Port must be between 0 and 65535"},
          {true, {{TW.Port(), ""}}, "Error row 1!! [Modbus Write] Port must be between 0 and 65535"},
          {false, {{TR.SlaveId(), "248"}}, "Error row 1!! [Modbus Read] Slave ID must be between 1 and 247"},
          {true, {{TW.Type(), " "}}, "Error row 1!! [Modbus Write] Type must be Coil Status or Holding Register"},
          {false, {{TR.Address(), "65536"}}, "Error row 1!! [Modbus Read] Address must be between 0 and 65535"},
          {false, {{TR.Type(), "Coil Status"}, {TR.NPoint(), "2000"}}, ""},
          {false,
           {{TR.Type(), "Input Register"}, {TR.NPoint(), "126"}},
           "Error row 1!! [Modbus Read] NPoint must be between 1 and 125"},
          {true,
           {{TW.Type(), "Coil Status"}, {TW.NPoint(), "1969"}},
           "Error row 1!! [Modbus Write] NPoint must be between 1 and 1968"},
          {false, {{TR.PollTime(), "0"}}, "Error row 1!! [Modbus Read] Poll Time must be between 1 and 100000000"},
          {true, {{TW.PollTime(), "0"}}, ""},
          {true, {{TW.MaxError(), "-1"}}, "Error row 1!! [Modbus Write] Max Error must be between 0 and 100000000"},
          {false, {{TR.Position(), "1440"}}, "Error row 1!! [Modbus Read] Position must be between 0 and 1439"},
          {true, {{TW.Position(), "1440"}}, "Error row 1!! [Modbus Write] Position must be between 0 and 1439"},
          // Column order: the position comes before the start bit.
          {false,
           {{TR.Type(), "Coil Status"}, {TR.Position(), "1440"}, {TR.Bit(), ""}},
           "Error row 1!! [Modbus Read] Position must be between 0 and 1439"},
          {false,
           {{TR.Type(), "Coil Status"}, {TR.Bit(), ""}},
           "Error row 1!! [Modbus Read] Bit must be between 0 and 7"},
          {true,
           {{TW.Type(), "Coil Status"}, {TW.Position(), "1439"}, {TW.Bit(), "7"}, {TW.NPoint(), "2"}},
           "Error row 1!! [Modbus Write] Too many bytes to read starting from the Position indicate"},
          {false,
           {{TR.Position(), "1439"}},
           "Error row 1!! [Modbus Read] Too many bytes to save starting from the Position indicate"},
      });
}

// Checked for both transports. Read row 2 has a blank key, so read row 3, with its unreadable
// address, is never validated, and the bad write row 2 is reported instead. Making read row 1 fail
// then replaces that message, which shows the read table is validated first.
TEST(ModbusTables, EachTableEndsAtItsFirstRowWithoutKeyAndTheReadTableIsCheckedFirst) {
  for (const bool tcp : {false, true}) {
    Tables tables(tcp);
    const Cells& read = tcp ? kTcpRead : kRtuRead;
    const Cells& write = tcp ? kTcpWrite : kRtuWrite;
    const ModbusColumns r = tcp ? kModbusTcpRead : kModbusRtuRead;
    const ModbusColumns w = tcp ? kModbusTcpWrite : kModbusRtuWrite;
    tables.Set(tables.read, 0, read);
    // A key made only of spaces counts as no key.
    tables.Set(tables.read, 1, read, {{r.Key(), "  "}});      // ends the read table
    tables.Set(tables.read, 2, read, {{r.Address(), "no"}});  // never checked
    tables.Set(tables.write, 0, write);
    tables.Set(tables.write, 1, write, {{w.Address(), "70000"}});
    EXPECT_EQ(tables.Message(), "Error row 2!! [Modbus Write] Address must be between 0 and 65535") << tcp;
    tables.Set(tables.read, 0, read, {{r.MaxError(), ""}});
    EXPECT_EQ(tables.Message(), "Error row 1!! [Modbus Read] Max Error must be between 0 and 100000000") << tcp;
  }
}

// Saves one read row and two write rows for each transport and expects the exact file: no
// declaration, whitespace or comment, and one attribute per column in column order. The Mnemonic
// keeps its trailing space, with the ampersand escaped. Loading the file back reports the rows
// read per table and restores the raw cell text.
TEST(ModbusFiles, HoldEveryAttributeInColumnOrderWithoutComment) {
  TempDir dir;
  for (const bool tcp : {false, true}) {
    Tables tables(tcp);
    // Column 8 in RTU and column 10 in TCP is the Mnemonic, the last cell of each read row.
    tables.Set(tables.read, 0, tcp ? kTcpRead : kRtuRead, {{tcp ? 10u : 8u, "a & b "}});
    tables.Set(tables.write, 0, tcp ? kTcpWrite : kRtuWrite);
    tables.Set(tables.write, 1, tcp ? kTcpWrite : kRtuWrite);
    const std::filesystem::path file = dir / (tcp ? kModbusTcpFileName : kModbusRtuFileName);
    const XmlBinding& binding = tcp ? ModbusTcpBinding() : ModbusRtuBinding();
    // Success is reported as no error. The tables are passed in the order of the file's sections,
    // read then write.
    ASSERT_EQ(SaveTables(file, binding, {&tables.read, &tables.write}), std::nullopt);
    const std::string ip = tcp ? R"(IP_Address="192.168.1.125" Port="502" )" : "";
    const std::string read = "<row " + ip +
                             R"(Slave_ID="1" Type="Holding Register" Address="0" NPoint="1" PollTime="1000" )"
                             R"(MaxError="3" Position="0" Bit="0" Mnemonic="a &amp; b "/>)";
    const std::string write = "<row " + ip +
                              R"(Slave_ID="1" Type="Holding Register" Address="0" NPoint="1" PollTime="0" )"
                              R"(OnChange="N" MaxError="3" Position="0" Bit="0" Mnemonic="m"/>)";
    const std::string root = tcp ? "BACnet_Master_to_Modbus_TCP_Master" : "BACnet_Master_to_Modbus_Master";
    EXPECT_EQ(ReadFile(file), "<" + root + "><Modbus_Read>" + read + "</Modbus_Read><Modbus_Write>" + write + write +
                                  "</Modbus_Write></" + root + ">");

    Tables loaded(tcp);
    TableDocument document(binding, {&loaded.read, &loaded.write});
    const TableLoad& load = document.Load(file);
    EXPECT_TRUE(load.Ok());
    // One count per table in binding order: one read row and two write rows.
    EXPECT_EQ(load.rowsRead, (std::vector<std::size_t>{1, 2}));
    EXPECT_EQ(loaded.read.Cell(0, tcp ? 10u : 8u), "a & b ");
  }
}

// A row lacking any attribute fails the load with MissingAttribute naming it, here the Mnemonic
// left out of an RTU read row. A TCP write section of 2003 rows loads without error: the first
// 2000 fill the table and the other 3 are counted in rowsBeyondCapacity.
TEST(ModbusFiles, EveryAttributeIsRequiredAndRowsBeyond2000AreCounted) {
  TempDir dir;
  WriteFile(dir / kModbusRtuFileName,
            R"(<BACnet_Master_to_Modbus_Master><Modbus_Read><row Slave_ID="1" Type="Coil Status" Address="0" )"
            R"(NPoint="1" PollTime="1" MaxError="0" Position="0" Bit="0"/></Modbus_Read><Modbus_Write/>)"
            R"(</BACnet_Master_to_Modbus_Master>)");
  Tables tables(false);
  TableDocument document(ModbusRtuBinding(), {&tables.read, &tables.write});
  const TableLoad& load = document.Load(dir / kModbusRtuFileName);
  ASSERT_TRUE(load.error);
  EXPECT_EQ(load.error->kind, LoadFault::MissingAttribute);
  EXPECT_EQ(load.error->attribute, "Mnemonic");

  std::string rows;
  for (int i = 0; i < 2003; ++i) {
    // Every attribute is present, with an empty Mnemonic, so only the row count is under test.
    rows += R"(<row IP_Address="1.1.1.1" Port="1" Slave_ID="1" Type="Coil Status" Address="0" NPoint="1" )"
            R"(PollTime="1" OnChange="N" MaxError="0" Position="0" Bit="0" Mnemonic=""/>)";
  }
  WriteFile(dir / kModbusTcpFileName, "<BACnet_Master_to_Modbus_TCP_Master><Modbus_Read/><Modbus_Write>" + rows +
                                          "</Modbus_Write></BACnet_Master_to_Modbus_TCP_Master>");
  Tables tcp(true);
  TableDocument tcpDocument(ModbusTcpBinding(), {&tcp.read, &tcp.write});
  const TableLoad& tcpLoad = tcpDocument.Load(dir / kModbusTcpFileName);
  EXPECT_TRUE(tcpLoad.Ok());
  EXPECT_EQ(tcpLoad.rowsBeyondCapacity, 3u);
  EXPECT_EQ(tcp.write.UsedRows(), 2000u);
}

}  // namespace
}  // namespace kp::test
