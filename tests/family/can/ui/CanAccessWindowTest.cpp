/*
 * Tests the receive and transmit access windows through the application and recorded dialogs that
 * CanWindowTest provides. The tests check that a form opens with 512 reset rows, a row-number
 * column and byte lists of None plus 0 to 1439, and that headers carry help texts. OK validates
 * the used rows, selects the first failing one and saves only when all pass, while Cancel discards
 * edits. Copy, paste and delete behave as shown with their messages, and a frame-list file is
 * reported on opening and replaced only after the user agrees.
 */
#include <QPushButton>

#include "family/can/CanAccess.h"
#include "family/can/CanFixtures.h"
#include "family/can/ui/CanWindowFixture.h"
#include "family/can/ui/UReceiveCAN.h"
#include "family/can/ui/UTransmitCAN.h"
#include "table/ui/PointGrid.h"

namespace kp::test {
namespace {

using R = CanReceiveColumn;
using T = CanTransmitColumn;

// These are the same reference rows as in the table-level tests, in schema column order.
const Cells kReceive = {"Y", "100", "2.0A (11 bits)", "2", "0", "10", "11", "", "", "", "", "", "", "m"};
const Cells kTransmit = {"Y", "100", "2.0A (11 bits)", "2", "Y", "N", "0", "10", "11", "", "", "", "", "", "", "m"};

class CanAccessWindow : public CanWindowTest {};

// The grid shows 17 columns, the "N" row number followed by the 16 schema columns, across 512
// rows. Opening without a file shows no dialog, and even the last row is reset.
TEST_F(CanAccessWindow, OpensResetWithItsHeadersAndByteLists) {
  TFTransmitCAN form(app, dialogs);
  form.FormShow();
  EXPECT_EQ(S(form.windowTitle()), "Transmit CAN Frames Set Access");
  PointGrid& grid = *form.ACG_TransmitCAN;
  ASSERT_EQ(grid.Model().columnCount(), 17);
  EXPECT_EQ(grid.Model().rowCount(), 512);
  std::vector<std::string> headers;
  for (int c = 0; c < 17; ++c)
    headers.push_back(S(grid.Model().headerData(c, Qt::Horizontal, Qt::DisplayRole).toString()));
  EXPECT_EQ(headers, (std::vector<std::string>{"N", "Enable", "CobID", "Type", "Dimension", "OnChange", "OnTimer",
                                               "Time", "Byte1", "Byte2", "Byte3", "Byte4", "Byte5", "Byte6", "Byte7",
                                               "Byte8", "Mnemonic"}));
  // T::Byte1 + 7 is Byte8. Its 1441 items are "None" followed by the positions 0 to 1439.
  const std::vector<std::string>& items = CanTransmitSchema().columns[T::Byte1 + 7].items;
  ASSERT_EQ(items.size(), 1441U);
  EXPECT_EQ(items.front(), "None");
  EXPECT_EQ(items[1], "0");
  EXPECT_EQ(items.back(), "1439");
  EXPECT_EQ(RowOf(form.Table, 511), With(Cells(T::Count), T::Enable, "Y"));
  EXPECT_NE(form.Btn_CopyRow, nullptr);
  EXPECT_TRUE(dialogs.shown.empty());
}

// Every column header carries its help text; the receive table has no column for the time-out switch (1033).
TEST_F(CanAccessWindow, ColumnHeadersShowTheirHelpTexts) {
  TFReceiveCAN receive(app, dialogs);
  TFTransmitCAN transmit(app, dialogs);
  // ModelColumn maps a schema column to its grid column, which is shifted by the leading "N"
  // column.
  const auto hint = [](PointGrid& grid, std::size_t column) {
    return S(grid.Model().headerData(grid.Model().ModelColumn(column), Qt::Horizontal, Qt::ToolTipRole).toString());
  };
  EXPECT_EQ(hint(*receive.ACG_ReceiveCAN, R::Enable), "Enable or Disable the Rule for CAN Receive");
  EXPECT_EQ(hint(*receive.ACG_ReceiveCAN, R::TimeOut).substr(0, 28), "Insert the TimeOut in millis");
  EXPECT_EQ(hint(*receive.ACG_ReceiveCAN, R::Byte8),
            "Insert the position of DeviceNet array where put the byte 8 of CAN frame");
  EXPECT_EQ(hint(*receive.ACG_ReceiveCAN, R::Mnemonic), "Insert a description of the CAN Frame");
  EXPECT_EQ(hint(*transmit.ACG_TransmitCAN, T::OnTimer),
            "Enable or Disable the possibility to send the CAN Frame on Timer");
  EXPECT_EQ(hint(*transmit.ACG_TransmitCAN, T::Mnemonic), "Insert a description of the CAN Frame");
}

// The disabled row with a bad CobID is skipped. Row index 2 fails first because Dim 3 brings Byte3
// into range, so the message says row 3, the current row moves to 2, the result stays -1 and no
// file is written.
TEST_F(CanAccessWindow, OkStopsAtTheFirstFailingRowAndSavesOnlyWhenAllPass) {
  TFReceiveCAN form(app, dialogs);
  form.FormShow();
  SetRow(form.Table, 0, kReceive);
  SetRow(form.Table, 1, With(With(kReceive, R::Enable, "N"), R::CobId, "99999"));
  SetRow(form.Table, 2, With(With(kReceive, R::Dim, "3"), R::Byte1 + 2, "5000"));
  SetRow(form.Table, 3, With(kReceive, R::CobId, "4000"));
  form.setResult(-1);
  form.Btn_OKClick();
  EXPECT_EQ(form.result(), -1);
  EXPECT_EQ(dialogs.TakeMessages(),
            (std::vector<std::string>{"Error row 3!! Byte3 must be between 0 and 1439 or None"}));
  EXPECT_EQ(form.ACG_ReceiveCAN->CurrentRow(), 2U);
  EXPECT_FALSE(std::filesystem::exists(FramesFile(CanDirection::Receive)));

  // Each later OK re-validates from the start. Once all rows pass, the form is accepted and saved,
  // and reopening shows that Byte3 beyond the dimension is stored unchanged.
  form.Table.SetCell(2, R::Dim, "2");  // Byte3 is beyond the Dimension now
  form.Btn_OKClick();
  EXPECT_EQ(dialogs.TakeMessages(), (std::vector<std::string>{"Error row 4!! CobID must be between 0 and 2047"}));
  form.Table.SetCell(3, R::Type, "2.0B (29 bits)");
  form.Btn_OKClick();
  EXPECT_EQ(form.result(), QDialog::Accepted);
  EXPECT_TRUE(dialogs.shown.empty());

  TFReceiveCAN again(app, dialogs);
  again.FormShow();
  EXPECT_EQ(again.Table.UsedRows(), 4U);
  EXPECT_EQ(RowOf(again.Table, 2), With(With(kReceive, R::Dim, "2"), R::Byte1 + 2, "5000"));
}

// Cancel rejects the form and leaves the file untouched, and the next FormShow reloads the table
// from the file, discarding the edit.
TEST_F(CanAccessWindow, CancelSavesNothingAndTheNextOpeningReloads) {
  PointTable saved(CanTransmitSchema());
  SetRow(saved, 0, kTransmit);
  ASSERT_EQ(SaveTables(FramesFile(CanDirection::Send), CanTransmitAccessBinding(), {&saved}), std::nullopt);
  const std::string before = ReadFile(FramesFile(CanDirection::Send));
  TFTransmitCAN form(app, dialogs);
  form.FormShow();
  EXPECT_EQ(RowOf(form.Table, 0), kTransmit);
  form.Table.SetCell(0, T::Mnemonic, "edited");
  form.Btn_CancelClick();
  EXPECT_EQ(form.result(), QDialog::Rejected);
  EXPECT_EQ(ReadFile(FramesFile(CanDirection::Send)), before);
  form.FormShow();
  EXPECT_EQ(form.Table.Cell(0, T::Mnemonic), "m");
}

// Pasting before any copy only shows an error. The delete question names the row counted from 1,
// and answering yes removes it, leaving one used row.
TEST_F(CanAccessWindow, CopyPasteAndDeleteWithTheirTexts) {
  TFReceiveCAN form(app, dialogs);
  form.FormShow();
  SetRow(form.Table, 0, kReceive);
  form.ACG_ReceiveCAN->SetCurrentCell(1, R::CobId);
  form.Btn_PasteRowClick();  // nothing copied yet
  EXPECT_EQ(dialogs.TakeMessages(), (std::vector<std::string>{"Error!!! Copy a valid row before Paste it"}));
  form.ACG_ReceiveCAN->SetCurrentCell(0, R::CobId);
  form.Btn_CopyRowClick();
  form.ACG_ReceiveCAN->SetCurrentCell(1, R::CobId);
  form.Btn_PasteRowClick();
  EXPECT_EQ(RowOf(form.Table, 1), kReceive);
  dialogs.answers = {true};
  form.Btn_DelRowClick();
  EXPECT_EQ(dialogs.TakeMessages(), (std::vector<std::string>{"Are you sure to delete the Row number 2"}));
  EXPECT_EQ(form.Table.UsedRows(), 1U);
}

// The wrong-layout fault is shown when the form opens. OK with a "no" answer keeps the dialog open
// and the file unchanged, and a "yes" answer writes the access layout over it.
TEST_F(CanAccessWindow, AFrameListFileIsReportedAndReplacedOnlyWhenTheUserAgrees) {
  const std::string frameList =
      "<BACnet_Master_to_CAN_Send><Send_Frames><row Cob_Id=\"5\" Type=\"2.0A (11 bits)\" Dimension=\"1\" "
      "Send_Type=\"On Timer\" Timer_Send=\"10\" Mnemonic=\"\"/></Send_Frames></BACnet_Master_to_CAN_Send>";
  const auto file = WriteFile(FramesFile(CanDirection::Send), frameList);
  TFTransmitCAN form(app, dialogs);
  form.FormShow();
  EXPECT_EQ(dialogs.TakeMessages(),
            (std::vector<std::string>{"Cannot load " + file.string() +
                                      ": the root element is BACnet_Master_to_CAN_Send, not Transmit_Frames: the file "
                                      "holds another layout"}));
  SetRow(form.Table, 0, kTransmit);
  dialogs.answers = {false};
  form.setResult(-1);
  form.Btn_OKClick();
  EXPECT_EQ(form.result(), -1);
  EXPECT_EQ(ReadFile(file), frameList);
  dialogs.answers = {true};
  form.Btn_OKClick();
  EXPECT_EQ(form.result(), QDialog::Accepted);
  EXPECT_TRUE(ReadFile(file).starts_with("<Transmit_Frames><row Enable=\"Y\" COBID=\"100\""));
}

}  // namespace
}  // namespace kp::test
