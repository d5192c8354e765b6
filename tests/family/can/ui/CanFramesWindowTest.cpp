/*
 * Drives the CAN send and receive frame windows through their handlers and checks what they show,
 * the messages they raise and the XML they write. Each test creates a form on the fixture's
 * project folder and calls FormShow to load it. It then sets table cells directly and calls the
 * button handlers. dialogs.TakeMessages returns the messages raised since the last call, and
 * dialogs.answers scripts the replies to questions. Reading the frames file back shows whether OK
 * saved, and whether a refused or cancelled dialog left the file as it was.
 */
#include "family/can/CanFixtures.h"
#include "family/can/ui/CanWindowFixture.h"
#include "family/can/ui/UCAN_Receive_Frames.h"
#include "family/can/ui/UCAN_Send_Frames.h"
#include "table/ui/PointGrid.h"

namespace kp::test {
namespace {

using R = CanReceiveFrameColumn;
using Sd = CanSendFrameColumn;

// A valid receive row in column order CobID, Type, Dimension, TimeOut, Mnemonic; tests vary one
// cell of it with With.
const Cells kReceive = {"100", "2.0A (11 bits)", "2", "0", "m"};
// A valid send row: CobID, Type, Dimension, Send Frame Type, Timer Send, Mnemonic.
const Cells kSend = {"100", "2.0B (29 bits)", "8", "On Timer", "1000", "m"};

// Reads every column's horizontal display header from the grid model in column order, hidden
// columns included, so the lists below start with the row-number column "N".
std::vector<std::string> Headers(PointGrid& grid) {
  std::vector<std::string> headers;
  for (int c = 0; c < grid.Model().columnCount(); ++c) {
    headers.push_back(S(grid.Model().headerData(c, Qt::Horizontal, Qt::DisplayRole).toString()));
  }
  return headers;
}

class CanFramesWindow : public CanWindowTest {};

TEST_F(CanFramesWindow, OpensWithFiveHundredRowsAndCaptionedColumns) {
  TFCAN_Send_Frames send(app, dialogs);
  send.FormShow();
  EXPECT_EQ(S(send.windowTitle()), "Send CAN Frames");
  EXPECT_EQ(send.ACG_Send_Frames->Model().rowCount(), 500);
  EXPECT_EQ(Headers(*send.ACG_Send_Frames),
            (std::vector<std::string>{"N", "CobID", "Type", "Dimension", "Send Frame Type", "Timer Send", "Mnemonic"}));
  // The send window builds no copy-row button, so its pointer stays null.
  EXPECT_EQ(send.Btn_CopyRow, nullptr);
  TFCAN_Receive_Frames receive(app, dialogs);
  receive.FormShow();
  EXPECT_EQ(Headers(*receive.ACG_Receive_Frames),
            (std::vector<std::string>{"N", "CobID", "Type", "Dimension", "TimeOut", "Mnemonic"}));
  // Row 499 is the last of the 500 fixed rows and holds R::Count empty cells after a fresh load
  // with no file.
  EXPECT_EQ(RowOf(receive.Table, 499), Cells(R::Count));
  EXPECT_TRUE(dialogs.shown.empty());
}

TEST_F(CanFramesWindow, OkValidatesUpToTheListEndThenSaves) {
  TFCAN_Receive_Frames form(app, dialogs);
  form.FormShow();
  // Rows 1 and 2 each break one rule; OK stops at the first failure, so they are reported one at a
  // time as they are corrected.
  SetRow(form.Table, 0, kReceive);
  // 2048 is one past the 2047 limit. Messages count rows from 1, so table row 1 is reported as
  // "row 2", while CurrentRow stays zero-based and selects row 1.
  SetRow(form.Table, 1, With(kReceive, R::CobId, "2048"));
  SetRow(form.Table, 2, With(kReceive, R::Type, ""));
  SetRow(form.Table, 3, With(kReceive, R::CobId, "0"));  // ends the list
  // Row 4 sits past the row that ends the list, so its Dimension of 0 is never checked and the
  // saved XML holds only rows 0 to 2.
  SetRow(form.Table, 4, With(kReceive, R::Dimension, "0"));
  // -1 is a marker: it stays -1 unless a handler closes the dialog, so the test can tell that a
  // failed OK left it open.
  form.setResult(-1);
  form.Btn_OKClick();
  EXPECT_EQ(dialogs.TakeMessages(), (std::vector<std::string>{"Error row 2!! CobID must be between 0 and 2047"}));
  EXPECT_EQ(form.ACG_Receive_Frames->CurrentRow(), 1U);
  form.Table.SetCell(1, R::CobId, "2047");
  form.Btn_OKClick();
  EXPECT_EQ(dialogs.TakeMessages(), (std::vector<std::string>{"Error row 3!! Type must be chosen"}));
  EXPECT_EQ(form.result(), -1);
  EXPECT_FALSE(std::filesystem::exists(FramesFile(CanDirection::Receive)));
  form.Table.SetCell(2, R::Type, "2.0B (29 bits)");
  form.Btn_OKClick();
  EXPECT_EQ(form.result(), QDialog::Accepted);
  // Each row is written as one element with its attributes in column order; the list element is
  // nested inside the root element.
  EXPECT_EQ(ReadFile(FramesFile(CanDirection::Receive)),
            "<BACnet_Master_to_CAN_Receive><Receive_Frames>"
            "<row Cob_Id=\"100\" Type=\"2.0A (11 bits)\" Dimension=\"2\" TimeOut=\"0\" Mnemonic=\"m\"/>"
            "<row Cob_Id=\"2047\" Type=\"2.0A (11 bits)\" Dimension=\"2\" TimeOut=\"0\" Mnemonic=\"m\"/>"
            "<row Cob_Id=\"100\" Type=\"2.0B (29 bits)\" Dimension=\"2\" TimeOut=\"0\" Mnemonic=\"m\"/>"
            "</Receive_Frames></BACnet_Master_to_CAN_Receive>");
}

TEST_F(CanFramesWindow, LoadCancelAndTheRowButtons) {
  PointTable saved(CanFramesSchema(CanDirection::Send));
  SetRow(saved, 0, kSend);
  SetRow(saved, 1, With(kSend, Sd::CobId, "200"));
  // SaveTables returns std::nullopt when the file was written, so the window later loads rows 0
  // and 1 from it.
  ASSERT_EQ(SaveTables(FramesFile(CanDirection::Send), CanFramesBinding(CanDirection::Send), {&saved}), std::nullopt);
  const std::string before = ReadFile(FramesFile(CanDirection::Send));
  TFCAN_Send_Frames form(app, dialogs);
  form.FormShow();
  EXPECT_EQ(RowOf(form.Table, 1), With(kSend, Sd::CobId, "200"));
  form.ACG_Send_Frames->SetCurrentCell(0, Sd::CobId);
  // Inserting at current row 0 shifts both saved rows down and leaves an empty row 0.
  form.Btn_InsRowClick();  // without a question
  EXPECT_EQ(RowOf(form.Table, 0), Cells(Sd::Count));
  EXPECT_TRUE(dialogs.shown.empty());
  // One scripted yes answers the delete confirmation.
  dialogs.answers = {true};
  form.Btn_DelRowClick();
  // The question names the row counting from 1.
  EXPECT_EQ(dialogs.TakeMessages(), (std::vector<std::string>{"Are you sure to delete the Row number 1"}));
  // Deleting the inserted empty row moves the first saved row back to row 0.
  EXPECT_EQ(RowOf(form.Table, 0), kSend);
  form.Table.SetCell(0, Sd::Mnemonic, "edited");
  // Cancel writes nothing, and FormShow reloads from the file, so the edited mnemonic is lost and
  // "m" comes back.
  form.Btn_CancelClick();
  EXPECT_EQ(form.result(), QDialog::Rejected);
  EXPECT_EQ(ReadFile(FramesFile(CanDirection::Send)), before);
  form.FormShow();
  EXPECT_EQ(form.Table.Cell(0, Sd::Mnemonic), "m");
}

TEST_F(CanFramesWindow, AnAccessTableFileIsReportedAndReplacedOnlyWhenTheUserAgrees) {
  // A file whose root is Receive_Frames, a different layout from the one the window writes.
  const std::string accessTable = "<Receive_Frames><row Enable=\"Y\" COBID=\"5\"/></Receive_Frames>";
  const auto file = WriteFile(FramesFile(CanDirection::Receive), accessTable);
  TFCAN_Receive_Frames form(app, dialogs);
  form.FormShow();
  EXPECT_EQ(dialogs.TakeMessages(),
            (std::vector<std::string>{"Cannot load " + file.string() +
                                      ": the root element is Receive_Frames, not BACnet_Master_to_CAN_Receive: the "
                                      "file holds another layout"}));
  // Nothing is loaded from the file, so the table has no used rows.
  EXPECT_EQ(form.Table.UsedRows(), 0U);
  SetRow(form.Table, 0, kReceive);
  // A scripted no declines replacing the file; OK then leaves the dialog open and the file
  // unchanged.
  dialogs.answers = {false};
  form.setResult(-1);
  form.Btn_OKClick();
  EXPECT_EQ(form.result(), -1);
  EXPECT_EQ(ReadFile(file), accessTable);
  // A scripted yes lets OK overwrite the file in the window's own layout and close the dialog as
  // accepted.
  dialogs.answers = {true};
  form.Btn_OKClick();
  EXPECT_EQ(form.result(), QDialog::Accepted);
  EXPECT_TRUE(ReadFile(file).starts_with("<BACnet_Master_to_CAN_Receive><Receive_Frames><row Cob_Id=\"100\""));
}

}  // namespace
}  // namespace kp::test
