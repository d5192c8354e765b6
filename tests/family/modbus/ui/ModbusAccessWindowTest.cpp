/*
 * Drives the two Modbus access windows, RTU and TCP, through scripted dialogs, running each test
 * on both through the Variant list. The fixture builds both forms over one AppState whose project
 * directory is a temporary directory. Open runs a test body while the form is shown modally and
 * returns the form's result. Window gives the body the same access to either form, its two tables
 * and their grids, so the checks on layout, validation on OK, saving, cancelling and row editing
 * apply to both transports.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <functional>
#include <memory>

#include "app/AppState.h"
#include "app/ui/QtText.h"
#include "family/modbus/ModbusAccess.h"
#include "family/modbus/ui/UModbus_Master_Set_Access.h"
#include "family/modbus/ui/UModbus_TCP_Master_Set_Access.h"
#include "support/ScriptedDialogs.h"
#include "support/TempDir.h"
#include "table/ui/PointGrid.h"

namespace kp::test {
namespace {

using Cells = std::vector<std::string>;

const Cells kRtuRead = {"1", "Holding Register", "0", "1", "1000", "3", "0", "0", "m"};
const Cells kRtuWrite = {"1", "Holding Register", "0", "1", "0", "N", "3", "0", "0", "m"};
const Cells kTcpRead = {"192.168.1.125", "502", "1", "Holding Register", "0", "1", "1000", "3", "0", "0", "m"};
const Cells kTcpWrite = {"192.168.1.125", "502", "1", "Holding Register", "0", "1", "0", "N", "3", "0", "0", "m"};

// Copies cells into one row starting at column 0; cells beyond the list keep their values.
void SetRow(PointTable& table, std::size_t row, const Cells& cells) {
  for (std::size_t c = 0; c < cells.size(); ++c) table.SetCell(row, c, cells[c]);
}

// Reads each horizontal header label of the grid's model as text, in column order.
std::vector<std::string> Headers(PointGrid& grid) {
  std::vector<std::string> headers;
  for (int c = 0; c < grid.Model().columnCount(); ++c) {
    headers.push_back(S(grid.Model().headerData(c, Qt::Horizontal, Qt::DisplayRole).toString()));
  }
  return headers;
}

// Both windows differ in their tables, texts and file only; each test runs on both.
struct Variant {
  bool tcp;
  const char* file;
  const char* caption;
  int width;
  Cells read, write;
  ModbusColumns r, w;
  std::vector<std::string> readHeaders, writeHeaders;
};

const std::vector<Variant>& Variants() {
  static const std::vector<Variant> variants{
      {false,
       kModbusRtuFileName,
       "Set Modbus Master Access",
       760,
       kRtuRead,
       kRtuWrite,
       kModbusRtuRead,
       kModbusRtuWrite,
       {"N", "Slave ID", "Type", "Address", "NPoint", "Poll Time", "Max Error", "Position", "Start Bit", "Mnemonic"},
       {"N", "Slave ID", "Type", "Address", "NPoint", "Poll Time", "On Change", "Max Error", "Position", "Start Bit",
        "Mnemonic"}},
      {true,
       kModbusTcpFileName,
       "Set Modbus TCP Master Access",
       860,
       kTcpRead,
       kTcpWrite,
       kModbusTcpRead,
       kModbusTcpWrite,
       {"N", "Slave IP Address", "Port", "Slave ID", "Type", "Address", "NPoint", "Poll Time", "Max Error", "Position",
        "Start Bit", "Mnemonic"},
       {"N", "Slave IP Address", "Port", "Slave ID", "Type", "Address", "NPoint", "Poll Time", "On Change", "Max Error",
        "Position", "Start Bit", "Mnemonic"}},
  };
  return variants;
}

// What a test needs of a window, whichever of the two it is.
struct Window {
  TableEditor* form;
  PointTable* read;
  PointTable* write;
  PointGrid* readGrid;
  PointGrid* writeGrid;
};

class ModbusAccessWindow : public testing::Test {
 protected:
  // The project directory is set before SetFiles and before the forms are built, so the files they
  // save and load lie in the temporary directory the tests inspect at dir / v.file.
  void SetUp() override {
    app.texts.LoadDefaultTexts();
    app.workspace.projectDir = dir.Path();
    app.workspace.SetFiles();
    rtu = std::make_unique<TFModbus_Master_Set_Access>(app, dialogs);
    tcp = std::make_unique<TFModbus_TCP_Master_Set_Access>(app, dialogs);
  }
  Window Of(const Variant& v) {
    if (v.tcp) return {tcp.get(), &tcp->ReadTable, &tcp->WriteTable, tcp->ACG_Modbus_Read, tcp->ACG_Modbus_Write};
    return {rtu.get(), &rtu->ReadTable, &rtu->WriteTable, rtu->ACG_Modbus_Read, rtu->ACG_Modbus_Write};
  }
  // Shows the window as the main window does and runs `body` on it; returns the window's result.
  int Open(const Variant& v, const std::function<void(Window&)>& body) {
    Window w = Of(v);
    // The queued handler sets the result to -1 first. A body that closes nothing therefore leaves
    // -1, which the tests read as the window staying open after a failed OK.
    dialogs.modal.push_back([&w, body](QDialog&) {
      w.form->setResult(-1);
      body(w);
      return w.form->result();
    });
    dialogs.ExecModal(*w.form);
    return w.form->result();
  }

  // Members are destroyed in reverse order, so both forms go before the dialogs and app state they
  // were built with, and the directory goes last.
  TempDir dir;
  AppState app;
  ScriptedDialogs dialogs;
  std::unique_ptr<TFModbus_Master_Set_Access> rtu;
  std::unique_ptr<TFModbus_TCP_Master_Set_Access> tcp;
};

// Layout of both windows: caption, width, tab names with the read tab shown first, headers, and
// 2000 rows per grid. There are no copy or paste buttons, the Position column has 1440 choices,
// and the write Type column offers only the two writable types.
TEST_F(ModbusAccessWindow, ShowsTwoTablesOf2000RowsWithInsertAndDeleteOnly) {
  for (const Variant& v : Variants()) {
    Open(v, [&](Window& w) {
      EXPECT_EQ(S(w.form->windowTitle()), v.caption);
      EXPECT_EQ(w.form->width(), v.width);
      ASSERT_NE(w.form->PageControl, nullptr);
      EXPECT_EQ(S(w.form->PageControl->tabText(0)), "Modbus Read");
      EXPECT_EQ(S(w.form->PageControl->tabText(1)), "Modbus Write");
      EXPECT_EQ(w.form->PageControl->currentIndex(), 0);
      EXPECT_EQ(Headers(*w.readGrid), v.readHeaders);
      EXPECT_EQ(Headers(*w.writeGrid), v.writeHeaders);
      EXPECT_EQ(w.readGrid->Model().rowCount(), 2000);
      EXPECT_EQ(w.writeGrid->Model().rowCount(), 2000);
      EXPECT_EQ(w.form->Btn_CopyRow, nullptr);
      EXPECT_EQ(w.form->Btn_PasteRow, nullptr);
      EXPECT_EQ(S(w.form->Btn_DelRow->text()), "Delete Row");
      EXPECT_EQ(S(w.form->Btn_InsRow->text()), "Insert Row");
      EXPECT_EQ(w.read->Schema().columns[v.r.Position()].items.size(), 1440u);
      EXPECT_EQ(w.write->Schema().columns[v.w.Type()].items,
                (std::vector<std::string>{"Coil Status", "Holding Register"}));
    });
  }
}

// Read row 2 has Poll Time 0 and write row 1 has Slave ID 0. The first OK selects the read tab and
// row index 1, and only once that row is fixed does OK move to the write tab. Both failures leave
// the result at -1 and write no file. Valid rows then close with Accepted and save without
// messages. The next opening finds one used row per table, and Cancel discards the edited
// mnemonic, as the last opening shows.
TEST_F(ModbusAccessWindow, OkChecksTheReadTableFirstShowsTheFailingRowAndSavesOnlyWhenAllPass) {
  for (const Variant& v : Variants()) {
    const std::filesystem::path file = dir / v.file;
    Open(v, [&](Window& w) {
      SetRow(*w.read, 0, v.read);
      SetRow(*w.read, 1, v.read);
      w.read->SetCell(1, v.r.PollTime(), "0");
      SetRow(*w.write, 0, v.write);
      w.write->SetCell(0, v.w.SlaveId(), "0");
      w.form->Btn_OKClick();
      EXPECT_EQ(w.form->PageControl->currentIndex(), 0);
      EXPECT_EQ(w.readGrid->CurrentRow(), 1u);
      w.read->SetCell(1, v.r.PollTime(), "1");
      w.form->Btn_OKClick();
      EXPECT_EQ(w.form->PageControl->currentIndex(), 1);  // the write table's failure shows its tab
      EXPECT_EQ(w.form->result(), -1);
    });
    EXPECT_EQ(dialogs.TakeMessages(),
              (std::vector<std::string>{"Error row 2!! [Modbus Read] Poll Time must be between 1 and 100000000",
                                        "Error row 1!! [Modbus Write] Slave ID must be between 1 and 247"}));
    EXPECT_FALSE(std::filesystem::exists(file));

    EXPECT_EQ(Open(v,
                   [&](Window& w) {
                     SetRow(*w.read, 0, v.read);
                     SetRow(*w.write, 0, v.write);
                     w.form->Btn_OKClick();
                   }),
              QDialog::Accepted);
    EXPECT_TRUE(dialogs.TakeMessages().empty());
    // The next opening shows what was saved; Cancel drops the edits.
    EXPECT_EQ(Open(v,
                   [&](Window& w) {
                     EXPECT_EQ(w.read->UsedRows(), 1u);
                     EXPECT_EQ(w.write->UsedRows(), 1u);
                     w.write->SetCell(0, v.w.Mnemonic(), "changed");
                     w.form->Btn_CancelClick();
                   }),
              QDialog::Rejected);
    Open(v, [&](Window& w) { EXPECT_EQ(w.write->Cell(0, v.w.Mnemonic()), "m"); });
  }
}

// With the write tab active and row 1 current, Insert puts an empty row at index 0 and moves
// "second" to index 2, while the read table keeps its row. Delete asks for confirmation each time,
// naming row 1. The queued false answer keeps the rows; the true answer removes the empty row, so
// the rest move back up.
TEST_F(ModbusAccessWindow, InsertAndDeleteActOnTheActiveTab) {
  for (const Variant& v : Variants()) {
    Open(v, [&](Window& w) {
      SetRow(*w.write, 0, v.write);
      SetRow(*w.write, 1, v.write);
      w.write->SetCell(1, v.w.Mnemonic(), "second");
      SetRow(*w.read, 0, v.read);
      w.form->PageControl->setCurrentIndex(1);
      w.writeGrid->Reload();
      w.writeGrid->SetCurrentCell(0, v.w.Mnemonic());
      w.form->Btn_InsRowClick();
      EXPECT_EQ(w.write->Cell(0, v.w.Mnemonic()), "");
      EXPECT_EQ(w.write->Cell(2, v.w.Mnemonic()), "second");
      EXPECT_EQ(w.read->Cell(0, v.r.Mnemonic()), "m");  // the other tab is untouched

      dialogs.answers.push_back(false);
      w.form->Btn_DelRowClick();
      EXPECT_EQ(w.write->Cell(0, v.w.Mnemonic()), "");
      dialogs.answers.push_back(true);
      w.form->Btn_DelRowClick();
      EXPECT_EQ(w.write->Cell(0, v.w.Mnemonic()), "m");
      EXPECT_EQ(w.write->Cell(1, v.w.Mnemonic()), "second");
    });
    EXPECT_EQ(dialogs.TakeMessages(), (std::vector<std::string>{"Are you sure to delete the Row number 1",
                                                                "Are you sure to delete the Row number 1"}));
  }
}

// Only the RTU window is tried. The file's read row lacks Type. The queued false answer keeps OK
// from writing, so the result stays -1 and the file keeps its text. Of the two messages, the first
// names the missing attribute.
TEST_F(ModbusAccessWindow, AFileLackingAnAttributeIsReportedAndNotReplacedUnasked) {
  const Variant& v = Variants()[0];
  const std::filesystem::path file = dir / v.file;
  const std::string text =
      R"(<BACnet_Master_to_Modbus_Master><Modbus_Read><row Slave_ID="1"/></Modbus_Read><Modbus_Write/>)"
      R"(</BACnet_Master_to_Modbus_Master>)";
  WriteFile(file, text);
  Open(v, [&](Window& w) {
    dialogs.answers.push_back(false);
    w.form->Btn_OKClick();
    EXPECT_EQ(w.form->result(), -1);
  });
  const std::vector<std::string> messages = dialogs.TakeMessages();
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_NE(messages[0].find("the attribute \"Type\" is missing"), std::string::npos) << messages[0];
  EXPECT_EQ(ReadFile(file), text);
}

}  // namespace
}  // namespace kp::test
