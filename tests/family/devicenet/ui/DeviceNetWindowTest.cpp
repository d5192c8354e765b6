/*
 * Tests for the two DeviceNet master windows, which the tests drive through their button handlers
 * against XML files in a temporary project directory. The fixture points the workspace at that
 * directory, so the forms read and write the network and offset files named by the two path
 * fields. ScriptedDialogs records the messages a form raises and supplies scripted answers, and
 * the tests read those messages with TakeMessages. Each test sets a form's result to -1 before
 * showing it, so a refused OK can be told apart from Accepted and Rejected.
 */
#include <gtest/gtest.h>

#include <QItemSelectionModel>
#include <QTabWidget>

#include "app/AppState.h"
#include "app/ui/QtText.h"
#include "family/devicenet/ui/UDeviceNet_Master_Define_Offset.h"
#include "family/devicenet/ui/UDeviceNet_Master_Network.h"
#include "support/ScriptedDialogs.h"
#include "support/TempDir.h"
#include "table/ui/PointGrid.h"

namespace kp::test {
namespace {

using Cells = std::vector<std::string>;

// Each test gets a fresh temporary directory, so the files written by one test are not seen by
// another.
class DeviceNetWindow : public testing::Test {
 protected:
  void SetUp() override {
    app.texts.LoadDefaultTexts();
    // The forms build their file paths from this directory, so it has to be set before any form is
    // shown.
    app.workspace.projectDir = dir.Path();
  }
  // The cells of a grid's table, column by column from `column` on, row by row.
  static std::vector<Cells> Rows(PointGrid& grid) {
    // Reads the grid's underlying PointTable rather than the Qt model, so the rows hold the stored
    // strings and not the displayed text.
    std::vector<Cells> rows;
    const PointTable& table = grid.Table();
    for (std::size_t r = 0; r < table.RowCount(); ++r) {
      Cells cells;
      for (std::size_t c = 0; c < table.ColumnCount(); ++c) cells.push_back(table.Cell(r, c));
      rows.push_back(cells);
    }
    return rows;
  }

  // dir is declared before the two paths because members are initialised in declaration order and
  // both paths are built from it.
  TempDir dir;
  AppState app;
  ScriptedDialogs dialogs;
  std::filesystem::path network = dir / "DeviceNet_Master_Network.xml";
  std::filesystem::path offsets = dir / "DeviceNet_Master_Define_Offset.xml";
};

// The grid always has 64 rows. Row 63 is given ID 70, and the message names it as row 64, so row
// numbers in messages count from 1.
TEST_F(DeviceNetWindow, NetworkValidatesEveryRowToBeSavedAndSavesOnlyWhenAllPass) {
  TFDeviceNet_Master_Network form(app, dialogs);
  // -1 stays the result while no handler closes the window.
  form.setResult(-1);
  form.FormShow();
  EXPECT_EQ(S(form.windowTitle()), "DeviceNet Master Network");
  EXPECT_EQ(form.ACG_DN_Network->Model().rowCount(), 64);
  for (std::size_t r = 0; r < 64; ++r) {
    form.Table.SetCell(r, DeviceNetColumn::Id, r == 63 ? "70" : std::to_string(r));
    form.Table.SetCell(r, DeviceNetColumn::ByteIn, "1");
    form.Table.SetCell(r, DeviceNetColumn::ByteOut, "2");
  }
  // The refused OK leaves the window open and does not create the file.
  form.Btn_OKClick();
  EXPECT_EQ(form.result(), -1);
  EXPECT_EQ(dialogs.TakeMessages(), (std::vector<std::string>{"Error in row 64!! ID must be 0 or 63"}));
  EXPECT_FALSE(std::filesystem::exists(network));
  // Once the last row is corrected, OK saves. The expected text ends with the closing root, which
  // shows that row 63 is written last and that an empty mnemonic is still written.
  form.Table.SetCell(63, DeviceNetColumn::Id, "63");
  form.Btn_OKClick();
  EXPECT_EQ(form.result(), QDialog::Accepted);
  EXPECT_NE(ReadFile(network).find("<row ID=\"63\" NB_IN=\"1\" NB_OUT=\"2\" Mnemonic=\"\"/></DeviceNet_Master_Net>"),
            std::string::npos);

  // Reopening reads the saved file back, so all 64 rows count as used.
  form.setResult(-1);
  form.FormShow();
  EXPECT_EQ(form.Table.UsedRows(), 64U);
  form.Table.SetCell(0, DeviceNetColumn::Id, "");
  // Cancel drops the cleared ID. Showing the form again reloads the file, so row 0 still counts.
  form.Btn_CancelClick();
  EXPECT_EQ(form.result(), QDialog::Rejected);
  form.FormShow();
  EXPECT_EQ(form.Table.UsedRows(), 64U);
}

// Slave 3 has no input byte and two output bytes, and slave 4 has one of each. The offsets file
// holds only slave 3's first output byte.
TEST_F(DeviceNetWindow, OffsetsFollowTheSelectedSlaveAndOkRefusesAnOutputClash) {
  WriteFile(network,
            "<DeviceNet_Master_Net><row ID=\"3\" NB_IN=\"0\" NB_OUT=\"2\" Mnemonic=\"valve\"/>"
            "<row ID=\"4\" NB_IN=\"1\" NB_OUT=\"1\" Mnemonic=\"pump\"/></DeviceNet_Master_Net>");
  WriteFile(offsets,
            "<Define_Offset><Nodo_DNET><ByteIN/><ByteOUT><row Offset=\"100\" Mnemonic=\"o0\"/></ByteOUT></Nodo_DNET>"
            "</Define_Offset>");
  TFDeviceNet_Master_Define_Offset form(app, dialogs);
  form.setResult(-1);
  form.FormShow();
  EXPECT_TRUE(dialogs.TakeMessages().empty());
  EXPECT_EQ(S(form.windowTitle()), "DeviceNet Master Define Offset");
  EXPECT_EQ(Rows(*form.ACG_DN_Slaves), (std::vector<Cells>{{"3", "0", "2", "valve"}, {"4", "1", "1", "pump"}}));
  EXPECT_EQ(form.Selected, 0U);
  // The first slave: no input byte, two output bytes numbered from 0.
  EXPECT_EQ(form.ACG_ByteIN->Model().rowCount(), 0);
  // Each byte row holds the byte number, the offset and the mnemonic. A byte missing from the file
  // shows as "None" with an empty mnemonic.
  EXPECT_EQ(Rows(*form.ACG_ByteOUT), (std::vector<Cells>{{"0", "100", "o0"}, {"1", "None", ""}}));
  EXPECT_EQ(S(form.ACG_ByteOUT->Model().headerData(2, Qt::Horizontal, Qt::DisplayRole).toString()), "Offset");

  // Byte 1 of slave 3 gets offset 7. The test later gives byte 0 of slave 4 the same output offset
  // to cause a clash.
  form.ACG_ByteOUT->Table().SetCell(1, 1, "7");
  // Selecting the second slave in its grid keeps the first one's edit.
  form.ACG_DN_Slaves->SetCurrentCell(1, 0);
  EXPECT_EQ(form.Selected, 1U);
  // Changing the selected slave stores the grid's edits back into that slave's entry in
  // List_Slaves_DN before the grid switches to the next slave.
  EXPECT_EQ(form.List_Slaves_DN[0].SL_ByteOUT, (Cells{"100", "7"}));
  // The offsets file has no node for slave 4, so its single input byte starts as "None".
  EXPECT_EQ(Rows(*form.ACG_ByteIN), (std::vector<Cells>{{"0", "None", ""}}));
  form.ACG_ByteIN->Table().SetCell(0, 1, "100");  // an input may share an output's offset
  form.ACG_ByteOUT->Table().SetCell(0, 1, "7");
  form.ACG_ByteOUT->Table().SetCell(0, 2, "p0");

  // Two output bytes share offset 7, so OK is refused. The message names the first user (ID 3,
  // byte 1) and then the second (ID 4, byte 0). The input that shares offset 100 with an output is
  // not reported.
  form.Btn_OKClick();
  EXPECT_EQ(form.result(), -1);
  EXPECT_EQ(dialogs.TakeMessages(),
            (std::vector<std::string>{"Error in ByteOUT! The same byte of BACnet Master is used in two bytes DeviceNet"
                                      "\n\r(First ID = 3 Byte = 1, Second ID = 4 Byte = 0)"}));
  // Selecting slave 0 again shows the edit that was stored for it.
  form.ACG_DN_SlavesSelectCell(0);
  EXPECT_EQ(Rows(*form.ACG_ByteOUT), (std::vector<Cells>{{"0", "100", "o0"}, {"1", "7", ""}}));
  // Setting the offset to "None" removes the clash. The next OK saves one Nodo_DNET per slave, in
  // network order, with the "None" rows included and a version comment after the root.
  form.ACG_ByteOUT->Table().SetCell(1, 1, "None");
  form.Btn_OKClick();
  EXPECT_EQ(form.result(), QDialog::Accepted);
  EXPECT_EQ(ReadFile(offsets),
            "<Define_Offset><Nodo_DNET><ByteIN/><ByteOUT><row Offset=\"100\" Mnemonic=\"o0\"/>"
            "<row Offset=\"None\" Mnemonic=\"\"/></ByteOUT></Nodo_DNET>"
            "<Nodo_DNET><ByteIN><row Offset=\"100\" Mnemonic=\"\"/></ByteIN><ByteOUT><row Offset=\"7\" "
            "Mnemonic=\"p0\"/></ByteOUT></Nodo_DNET></Define_Offset><!--SW_VERSION = 1.009-->");
}

// A network ID that is not a number is reported once when the form is shown.
TEST_F(DeviceNetWindow, ANetworkIdThatIsNotANumberIsReportedAndTheOffsetsAreNotReplacedUnasked) {
  WriteFile(network, "<DeviceNet_Master_Net><row ID=\"three\" NB_IN=\"1\" NB_OUT=\"1\"/></DeviceNet_Master_Net>");
  WriteFile(offsets, "<Define_Offset><Nodo_DNET><ByteIN/><ByteOUT/></Nodo_DNET></Define_Offset>");
  // This snapshot proves later that the refused OK leaves the offsets file byte for byte
  // unchanged.
  const std::string before = ReadFile(offsets);
  TFDeviceNet_Master_Define_Offset form(app, dialogs);
  form.setResult(-1);
  form.FormShow();
  const std::vector<std::string> messages = dialogs.TakeMessages();
  ASSERT_EQ(messages.size(), 1U);
  EXPECT_NE(messages[0].find("the ID \"three\" is not a number"), std::string::npos) << messages[0];
  // No slave is loaded, so both grids are empty.
  EXPECT_TRUE(form.List_Slaves_DN.empty());
  EXPECT_EQ(form.ACG_DN_Slaves->Model().rowCount(), 0);
  EXPECT_EQ(form.ACG_ByteOUT->Model().rowCount(), 0);
  // The scripted answer is false, so the question asked before replacing the offsets file is
  // declined. OK then stays refused and nothing is written.
  dialogs.answers = {false};
  form.Btn_OKClick();
  EXPECT_EQ(form.result(), -1);
  EXPECT_EQ(ReadFile(offsets), before);
  // Cancel still closes the window, even after the refused OK.
  form.Btn_CancelClick();
  EXPECT_EQ(form.result(), QDialog::Rejected);
}

}  // namespace
}  // namespace kp::test
