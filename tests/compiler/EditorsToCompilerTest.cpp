// Files saved by the editors' own save functions compile into the entries their rows describe, and every
// value the compiler takes from a file reaches the images: the editors and the compiler read one set of names.
#include <gtest/gtest.h>

#include <functional>

#include "bacnet/BacnetAccess.h"
#include "compiler/CompilerFixture.h"
#include "knx/KnxAccess.h"
#include "params/ParGen.h"

namespace kp::test {
namespace {

using Cells = std::vector<std::string>;

// One cell changed from a row the editors would save, and the column it is in.
struct CellChange {
  // Index into the editor's schema columns, given as a KnxColumn or
  // BacnetReadColumn/BacnetWriteColumn constant.
  std::size_t column;
  const char* text;
};

// Writes each configuration file through the editors' own save functions into the fixture folder,
// under the names the compiler reads. Each save must return std::nullopt, meaning no error.
class EditorsToCompiler : public CompilerFixture {
 protected:
  void SaveParameters(const CommParameters& params) { ASSERT_EQ(SaveParGen(dir / "ParGen.xml", params), std::nullopt); }
  void SaveKnx(const std::vector<Cells>& rows) {
    // The table is built on the KNX write schema, so its columns are the ones KnxColumn indexes.
    PointTable table(KnxWriteSchema());
    Fill(table, rows);
    ASSERT_EQ(SaveKnxAccess(dir / "KNX_SetAccess.xml", table), std::nullopt);
  }
  // The BACnet type goes to the table pair as it is constructed. The read and write rows fill its
  // two tables.
  void SaveBacnet(int bacnetType, const std::vector<Cells>& read, const std::vector<Cells>& write) {
    BacnetAccessTable tables(bacnetType);
    Fill(tables.read, read);
    Fill(tables.write, write);
    ASSERT_EQ(SaveBacnetAccess(dir / "BACnet_Master_Access.xml", tables), std::nullopt);
  }

  // Copies rows into the table cell by cell. The row-length ASSERT makes a test row that does not
  // match the schema fail at once, so its cells cannot end up in the wrong columns. Inside this
  // void helper, though, a failed ASSERT returns only from Fill.
  static void Fill(PointTable& table, const std::vector<Cells>& rows) {
    for (std::size_t r = 0; r < rows.size(); ++r) {
      ASSERT_EQ(rows[r].size(), table.Schema().columns.size());
      for (std::size_t c = 0; c < rows[r].size(); ++c) table.SetCell(r, c, rows[r][c]);
    }
  }
  // Returns a copy of `row` with one cell replaced. at() throws std::out_of_range for a column
  // past the end of the row.
  static Cells With(Cells row, const CellChange& change) {
    row.at(change.column) = change.text;
    return row;
  }
};

// A KNX row: 1.1.10 writes 1/0/1, Low, on change and every 500 ms, 2 bytes at 5.
const Cells kKnx = {"Y", "1.1.10", "1/0/1", "Write", "Low", "None", "N", "N",
                    "N", "Y",      "Y",     "500",   "5",   "No",   "2", "valve"};
// A read row: 192.168.1.20, Analog Input 3, Present Value, routed to network 5, 4 bytes at 0.
const Cells kRead = {
    "Y", "192.168.1.20", "Analog Input", "3", "Present Value (85)", "4", "Y", "5", "2", "1000", "2000", "1", "0",
    "0", "temperature"};
// A write row: 192.168.1.21, Analog Value 7, Real, priority 8, on change and every 250 ms, 4 bytes at 4.
const Cells kWrite = {"Y",
                      "192.168.1.21",
                      "Analog Value",
                      "Real",
                      "7",
                      "Present Value (85)",
                      "8",
                      "4",
                      "N",
                      "6",
                      "1",
                      "7",
                      "Y",
                      "Y",
                      "250",
                      "2",
                      "4",
                      "0",
                      "set point"};

TEST_F(EditorsToCompiler, SavedTablesCompileIntoTheEntriesTheirRowsDescribe) {
  SaveParameters(CommParameters{});
  // The middle row is switched off, so the third row, with length 1, becomes entry 1.
  SaveKnx({kKnx, With(kKnx, {KnxColumn::Enable, "N"}), With(kKnx, {KnxColumn::Length, "1"})});
  SaveBacnet(kBacnetIp, {kRead}, {kWrite});
  CompileOk();

  ASSERT_EQ(state->config.KnxPointCount, 2U);
  const KnxPointEntry& knx = state->knx[0];
  // 1.1.10 packs as area in the top nibble, line in the next and device in the low byte: 0x11 then
  // 0x0A. The group address 1/0/1 packs as 1 shifted left 11 bits plus 1, which is 0x0801.
  EXPECT_EQ(knx.KnxSourceAddress, 0x110A);
  EXPECT_EQ(knx.KnxDestinationAddress, 0x0801);
  // The priority "Low" compiles to 3; the loader tests show that "HIGH" gives 2 and "system" gives
  // 0.
  EXPECT_EQ(knx.KnxPriority, 3);
  EXPECT_EQ(knx.KnxFlags, kKnxGroupDestination | kKnxOnChange);
  EXPECT_EQ(knx.KnxPollTime, 500U);
  EXPECT_EQ(knx.KnxPosition, 5);
  EXPECT_EQ(knx.KnxLength, 2);
  EXPECT_EQ(state->knx[1].KnxLength, 1) << "the switched-off row is not compiled";

  ASSERT_EQ(state->config.BacnetPointCount, 2U);
  const BacnetPointEntry& read = state->bacnet[0];
  EXPECT_EQ(read.BacnetService, kBacnetReadProperty);
  EXPECT_EQ(read.BacnetDeviceAddress, (std::array<std::uint8_t, 8>{20, 1, 168, 192, 0, 0, 0, 0}));
  EXPECT_EQ(read.BacnetObjectType, 0);
  EXPECT_EQ(read.BacnetInstance, 3U);
  EXPECT_EQ(read.BacnetPropertyId, 85);
  EXPECT_EQ(read.BacnetPollTime, 2000U);
  // The read row's destination switch is "Y", so the routed flag and network 5 from the row come
  // through.
  EXPECT_EQ(read.BacnetDestinationFlags, kBacnetRouted);
  EXPECT_EQ(read.BacnetDestinationNetwork, 5);
  const BacnetPointEntry& write = state->bacnet[1];
  EXPECT_EQ(write.BacnetService, kBacnetWriteProperty);
  EXPECT_EQ(write.BacnetDataType, 4);
  EXPECT_EQ(write.BacnetPriority, 8);
  // The type flag comes from the BACnet/IP table type, and the write-on-change flag comes from the
  // row.
  EXPECT_EQ(write.BacnetFlags, kBacnetTypeIp | kBacnetWriteOnChange);
  EXPECT_EQ(write.BacnetPollTime, 250U);
  EXPECT_EQ(write.BacnetPosition, 4);
}

// Changing any single compiled KNX cell must change the bytes of entry 0. Switching the row off
// leaves the entry at its reset bytes, which also differ from the baseline.
TEST_F(EditorsToCompiler, EveryCompiledKnxCellReachesItsEntry) {
  const CellChange changes[] = {
      {KnxColumn::Enable, "N"},
      {KnxColumn::SourceAddress, "1.1.11"},
      {KnxColumn::DestinationAddress, "1/0/2"},
      {KnxColumn::Apci, "Read"},
      {KnxColumn::Priority, "System"},
      {KnxColumn::Format, "Swap32"},
      {KnxColumn::Extended, "Y"},
      {KnxColumn::ReTest, "Y"},
      {KnxColumn::OnCommand, "Y"},
      {KnxColumn::OnChange, "N"},
      {KnxColumn::OnTimer, "N"},
      {KnxColumn::PollTime, "700"},
      {KnxColumn::Position, "6"},
      {KnxColumn::BitMode, "3"},
      {KnxColumn::Length, "3"},
  };
  SaveKnx({kKnx});
  CompileOk();
  const Bytes before = KnxEntryBytes(0);
  for (const CellChange& change : changes) {
    SaveKnx({With(kKnx, change)});
    CompileOk();
    // The message names the column's attribute, so a cell whose value never reaches the entry can
    // be identified.
    EXPECT_NE(KnxEntryBytes(0), before) << KnxWriteSchema().columns[change.column].attribute;
  }
}

TEST_F(EditorsToCompiler, EveryCompiledBacnetCellReachesItsEntry) {
  using R = BacnetReadColumn;
  using W = BacnetWriteColumn;
  // The values differ from those in kRead, so each change alters some field.
  const CellChange readChanges[] = {
      {R::Enable, "N"},
      {R::Address, "192.168.1.22"},
      {R::ObjectType, "Analog Output"},
      {R::Instance, "4"},
      {R::Property, "Units (117)"},
      {R::NumByte, "2"},
      {R::EnableDestination, "N"},
      {R::DestinationNetwork, "9"},
      {R::DestinationLength, "1"},
      {R::DestinationAddress, "1001"},
      {R::PollTime, "3000"},
      {R::MaxError, "9"},
      {R::Position, "1"},
      {R::StartBit, "1"},
  };
  const CellChange writeChanges[] = {
      {W::Enable, "N"},
      {W::Address, "192.168.1.22"},
      {W::ObjectType, "Analog Output"},
      {W::DataType, "Unsigned Int"},
      {W::Instance, "8"},
      {W::Property, "Units (117)"},
      {W::Priority, "9"},
      {W::NumByte, "2"},
      {W::EnableDestination, "Y"},
      {W::DestinationNetwork, "9"},
      {W::DestinationLength, "2"},
      {W::DestinationAddress, "8"},
      {W::OnChange, "N"},
      {W::OnTimer, "N"},
      {W::PollTime, "300"},
      {W::MaxError, "9"},
      {W::Position, "5"},
      {W::StartBit, "1"},
  };
  SaveBacnet(kBacnetIp, {kRead}, {kWrite});
  CompileOk();
  const Bytes readBefore = BacnetEntryBytes(0);
  const Bytes writeBefore = BacnetEntryBytes(1);
  for (const CellChange& change : readChanges) {
    SaveBacnet(kBacnetIp, {With(kRead, change)}, {});
    CompileOk();
    // A change that drops the read row (Enable "N") makes the count differ from 1. The test then
    // compares an empty vector, which can never equal the 48-byte baseline.
    EXPECT_NE(state->config.BacnetPointCount == 1 ? BacnetEntryBytes(0) : Bytes{}, readBefore)
        << BacnetReadSchema().columns[change.column].attribute;
  }
  for (const CellChange& change : writeChanges) {
    SaveBacnet(kBacnetIp, {kRead}, {With(kWrite, change)});
    CompileOk();
    // The write row is entry 1, behind the one read row. If it is dropped, the count is no longer
    // 2.
    EXPECT_NE(state->config.BacnetPointCount == 2 ? BacnetEntryBytes(1) : Bytes{}, writeBefore)
        << BacnetWriteSchema().columns[change.column].attribute;
  }
}

TEST_F(EditorsToCompiler, EveryCompiledParameterReachesBank1) {
  // Pairs a label for the failure message with a change applied to a copy of the base parameters.
  struct Change {
    const char* what;
    std::function<void(CommParameters&)> apply;
  };
  const auto ip = [](const char* what, std::function<void(CommParameters&)> apply) {
    return Change{what, std::move(apply)};
  };
  std::vector<Change> changes = {
      ip("type", [](CommParameters& p) { p.bacnetType = kBacnetMstp; }),
      ip("gateway switch", [](CommParameters& p) { p.gatewayEnabled = false; }),
      ip("port", [](CommParameters& p) { p.port = "47809"; }),
      ip("IP device name", [](CommParameters& p) { p.ipDeviceName = "other"; }),
      ip("device instance", [](CommParameters& p) { p.deviceInstance = "12"; }),
      ip("polling time-out", [](CommParameters& p) { p.pollTimeout = "100"; }),
      ip("baud rate", [](CommParameters& p) { p.serialBaud = 5; }),
      ip("parity", [](CommParameters& p) { p.serialParity = 1; }),
      ip("Max Master", [](CommParameters& p) { p.serialMaxMaster = "9"; }),
      ip("KNX address", [](CommParameters& p) { p.knxDeviceAddress = "1.1.201"; }),
  };
  // Sets each of the four parts of the IP address, subnet mask and gateway to "7", one part per
  // change, which adds 12 cases.
  for (std::size_t i = 0; i < 4; ++i) {
    changes.push_back(ip("IP address", [i](CommParameters& p) { p.ip[i] = "7"; }));
    changes.push_back(ip("subnet mask", [i](CommParameters& p) { p.subnetMask[i] = "7"; }));
    changes.push_back(ip("gateway", [i](CommParameters& p) { p.gateway[i] = "7"; }));
  }
  CommParameters base;
  // The gateway switch is on in the base, so the gateway parts reach the image and switching it
  // off counts as a change.
  base.gatewayEnabled = true;
  base.deviceInstance = "5";  // so that the MS/TP type, taking the serial device instance, shows
  SaveParameters(base);
  CompileOk();
  const Bytes ipBefore = Bank1();
  for (const Change& change : changes) {
    // Every change starts from `base`, so exactly one parameter differs from the baseline.
    CommParameters params = base;
    change.apply(params);
    SaveParameters(params);
    CompileOk();
    EXPECT_NE(Bank1(), ipBefore) << change.what;
  }

  // The serial name, MAC address and serial device instance only reach the image under MS/TP (see
  // BacnetIpAndMstpTakeTheirOwnFields), so they are checked against an MS/TP baseline.
  base.bacnetType = kBacnetMstp;
  SaveParameters(base);
  CompileOk();
  const Bytes mstpBefore = Bank1();
  const Change mstpChanges[] = {
      ip("serial device name", [](CommParameters& p) { p.serialDeviceName = "other"; }),
      ip("MAC address", [](CommParameters& p) { p.serialMacAddress = "9"; }),
      ip("serial device instance", [](CommParameters& p) { p.serialDeviceInstance = "12"; }),
  };
  for (const Change& change : mstpChanges) {
    CommParameters params = base;
    change.apply(params);
    SaveParameters(params);
    CompileOk();
    EXPECT_NE(Bank1(), mstpBefore) << change.what;
  }
}

}  // namespace
}  // namespace kp::test
