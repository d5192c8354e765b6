/*
 * Tests the four PGN frame windows (NMEA 2000 and J1939, each for receive and transmit) through
 * their shared TFPgnFrames interface, inside a temporary project folder. Scripted dialogs record
 * every message and supply the answers to questions. Each test builds a window through a Create
 * factory and shows it the way the main window does. It then presses buttons or edits the window's
 * Table directly, and checks the grid, the recorded messages, the dialog result and the file on
 * disk. SetUp must run before any window is shown, because windows read texts and the project
 * folder when they show.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "app/AppState.h"
#include "app/ui/QtText.h"
#include "family/j1939/J1939Tables.h"
#include "family/j1939/ui/UReceiveJ1939.h"
#include "family/j1939/ui/UTransmitJ1939.h"
#include "family/nmea/Nmea2000Tables.h"
#include "family/nmea/ui/UReceiveNMEA.h"
#include "family/nmea/ui/UTransmitNMEA.h"
#include "support/ScriptedDialogs.h"
#include "support/TempDir.h"
#include "table/ui/PointGrid.h"

namespace kp::test {
namespace {

using Cells = std::vector<std::string>;
using Create = std::function<std::unique_ptr<TFPgnFrames>(AppState&, Dialogs&)>;

// Wraps a concrete window type as a Create factory, so one case table can hold windows of
// different types; each call builds a new window on the fixture's app and dialogs.
template <typename Window>
Create Make() {
  return [](AppState& app, Dialogs& dialogs) { return std::make_unique<Window>(app, dialogs); };
}

class PgnFramesWindow : public testing::Test {
 protected:
  void SetUp() override {
    // Titles, headers and messages are compared with English strings, so the default texts must be
    // loaded before any window is built.
    app.texts.LoadDefaultTexts();
    // Windows load and save their XML files in this folder, so every test reads and writes only
    // inside the temporary directory.
    app.workspace.projectDir = dir.Path();
  }
  // The window shown as the main window shows it: result reset, then FormShow.
  std::unique_ptr<TFPgnFrames> Show(const Create& create) {
    auto form = create(app, dialogs);
    // The result is set to -1 first so a test can tell apart a window still open after a failing
    // OK (-1) from Accepted or Rejected.
    form->setResult(-1);
    // FormShow loads the window's file into Table, which is why a second FormShow after Cancel
    // brings back what is on disk.
    form->FormShow();
    return form;
  }
  // Cells go in column order from column 0; columns past cells.size() keep their old values, so
  // short lists leave the later columns untouched.
  static void SetRow(PointTable& table, std::size_t row, const Cells& cells) {
    for (std::size_t c = 0; c < cells.size(); ++c) table.SetCell(row, c, cells[c]);
  }

  // dir is declared first, so it is built before app and destroyed after it, and the project
  // folder outlives the windows that use it.
  TempDir dir;
  AppState app;
  ScriptedDialogs dialogs;
};

// Collects the display header of each visible column from left to right; hidden columns are
// skipped, so the list is what the user sees.
std::vector<std::string> ShownHeaders(PointGrid& grid) {
  std::vector<std::string> headers;
  for (int c = 0; c < grid.Model().columnCount(); ++c) {
    if (!grid.isColumnHidden(c))
      headers.push_back(S(grid.Model().headerData(c, Qt::Horizontal, Qt::DisplayRole).toString()));
  }
  return headers;
}

TEST_F(PgnFramesWindow, EachWindowShowsItsTitleColumnsAnd250Rows) {
  // Each entry pairs a factory with the expected title and visible headers; the loop also expects
  // 250 grid rows and no Btn_CopyRow in any of the windows.
  const struct {
    Create create;
    const char* title;
    std::vector<std::string> headers;
  } windows[] = {
      {Make<TFReceiveNMEA>(),
       "Receive NMEA 2000 Frames",
       {"N", "PGN", "Source Address", "Transport Protocol", "Fast Packet", "Start Byte", "Num Byte", "Cancel Data",
        "Mnemonic"}},
      {Make<TFTransmitNMEA>(),
       "Transmit NMEA 2000 Frames",
       {"N", "Priority", "PGN", "Source Address", "Fast Packet", "Num Byte", "Request", "Data Change", "On Timer",
        "Send Timer", "Mnemonic"}},
      {Make<TFReceiveJ1939>(),
       "Receive J1939 Frames",
       {"N", "Data Page", "PGN", "Source Address", "Transport Protocol", "Start Byte", "Num Byte", "Cancel Data",
        "Mnemonic"}},
      {Make<TFTransmitJ1939>(),
       "Transmit J1939 Frames",
       {"N", "Priority", "Data Page", "PGN", "Source Address", "Num Byte", "Request", "Data Change", "On Timer",
        "Send Timer", "Mnemonic"}},
  };
  for (const auto& w : windows) {
    auto form = Show(w.create);
    EXPECT_EQ(S(form->windowTitle()), w.title);
    EXPECT_EQ(ShownHeaders(*form->Grid), w.headers) << w.title;
    EXPECT_EQ(form->Grid->Model().rowCount(), 250) << w.title;
    EXPECT_EQ(form->Btn_CopyRow, nullptr);
  }
  // Showing the four windows with no files present must raise no message at all.
  EXPECT_TRUE(dialogs.TakeMessages().empty());
}

TEST_F(PgnFramesWindow, OkStopsAtTheFirstFailureInRowOrderAndSavesOnlyWhenAllPass) {
  const PgnReceiveTable& declared = Nmea2000ReceiveTable();
  const auto file = dir / "NMEA_2000_Receive.xml";
  // Row 2 (SA 300) breaks the 0..239 Source Address rule; row 3 below also fails, with 3 + 6 = 9,
  // which is not under 9, so the order of the messages shows which row is checked first.
  WriteFile(file, "<Receive_NMEA_2000><row PGN=\"1\" SA=\"1\"/><row PGN=\"2\" SA=\"300\"/></Receive_NMEA_2000>");
  const std::string before = ReadFile(file);
  auto form = Show(Make<TFReceiveNMEA>());
  EXPECT_EQ(form->Table.UsedRows(), 2U);
  SetRow(form->Table, 2, {"", "3", "1", "N", "N", "3", "6"});  // fails too, but after row 2
  form->Btn_OKClick();
  // A failing OK leaves the result at -1, so the window stays open.
  EXPECT_EQ(form->result(), -1);
  EXPECT_EQ(dialogs.TakeMessages(),
            (std::vector<std::string>{"Error in row 2!! Source Address must be between 0 and 239"}));
  // Messages number rows from 1, but CurrentRow is 0-based: "row 2" selects grid row 1.
  EXPECT_EQ(form->Grid->CurrentRow(), 1U);
  form->Table.SetCell(1, PgnReceiveColumn::SourceAddress, "239");
  form->Btn_OKClick();
  EXPECT_EQ(dialogs.TakeMessages(),
            (std::vector<std::string>{"Error in row 3!! The Number Bytes plus Start Byte must be minor of 9"}));
  // Nothing is written while any check fails.
  EXPECT_EQ(ReadFile(file), before);

  // Past the byte total: the message has no row prefix; the row that went past it is selected.
  form->Table.SetCell(2, PgnReceiveColumn::TransportProtocol, "Y");
  // With Transport Protocol on, the byte total across the rows is checked: 1425 here takes it past
  // 1440, while 1424 fits, so the check is exact at that edge.
  form->Table.SetCell(2, PgnReceiveColumn::StartByte, "0");
  form->Table.SetCell(2, PgnReceiveColumn::NumByte, "1425");
  form->Btn_OKClick();
  EXPECT_EQ(dialogs.TakeMessages(),
            (std::vector<std::string>{"Error!! Too many bytes of data, the max number is 1440"}));
  EXPECT_EQ(form->Grid->CurrentRow(), 2U);
  form->Table.SetCell(2, PgnReceiveColumn::NumByte, "1424");
  form->Btn_OKClick();
  // Only a run of OK with every row passing sets Accepted and saves.
  EXPECT_EQ(form->result(), QDialog::Accepted);
  EXPECT_TRUE(dialogs.TakeMessages().empty());

  PointTable saved(declared.schema);
  // Reading the file back through the declared binding into a fresh table proves what was written,
  // not just what the window holds.
  ASSERT_TRUE(LoadTables(file, declared.binding, {&saved}).Ok());
  EXPECT_EQ(saved.UsedRows(), 3U);
  EXPECT_EQ(saved.Cell(2, PgnReceiveColumn::NumByte), "1424");
  // This file is saved without the SW_VERSION comment that some other family files end with.
  EXPECT_EQ(ReadFile(file).find("SW_VERSION"), std::string::npos);
}

TEST_F(PgnFramesWindow, CancelDropsTheEditsAndTheNextOpeningReloadsTheFile) {
  const auto file = dir / "J1939_Transmit.xml";
  WriteFile(file, "<Transmit_J1939><row Priority=\"3\" DP=\"0\" PGN=\"1\" SA=\"1\"/></Transmit_J1939>");
  const std::string before = ReadFile(file);
  auto form = Show(Make<TFTransmitJ1939>());
  // The file has no Num Byte attribute, yet the loaded row shows "8", so loading fills it with
  // that value.
  EXPECT_EQ(form->Table.Cell(0, PgnTransmitColumn::NumByte), "8");
  SetRow(form->Table, 1, {"1", "1", "2", "2", "", "9"});
  form->Btn_CancelClick();
  EXPECT_EQ(form->result(), QDialog::Rejected);
  EXPECT_EQ(ReadFile(file), before);
  // Reopening the same window object the way Show does must discard the edit to row 1 by reloading
  // the file.
  form->setResult(-1);
  form->FormShow();
  EXPECT_EQ(form->Table.UsedRows(), 1U);
  EXPECT_EQ(form->Table.Cell(1, PgnTransmitColumn::Pgn), "");
}

TEST_F(PgnFramesWindow, RowsAreInsertedAndDeletedAfterTheQuestion) {
  auto form = Show(Make<TFTransmitNMEA>());
  SetRow(form->Table, 0, {"1", "", "10"});
  SetRow(form->Table, 1, {"2", "", "20"});
  // The table was changed behind the grid, so the grid is reloaded before a cell is selected.
  form->Grid->Reload();
  form->Grid->SetCurrentCell(0, PgnTransmitColumn::Pgn);
  // Inserting at current row 0 pushes every row down by one, leaving an empty row 0.
  form->Btn_InsRowClick();
  EXPECT_EQ(form->Table.Cell(0, PgnTransmitColumn::Pgn), "");
  EXPECT_EQ(form->Table.Cell(1, PgnTransmitColumn::Pgn), "10");
  // Answers are used in order: the first delete is declined (no change), the second is confirmed
  // and removes the empty row 0.
  dialogs.answers = {false, true};
  form->Btn_DelRowClick();
  EXPECT_EQ(form->Table.Cell(1, PgnTransmitColumn::Pgn), "10");
  form->Btn_DelRowClick();
  EXPECT_EQ(form->Table.Cell(0, PgnTransmitColumn::Pgn), "10");
  // The current row stays 0 throughout, so both questions name row 1.
  EXPECT_EQ(dialogs.TakeMessages(), (std::vector<std::string>{"Are you sure to delete the Row number 1",
                                                              "Are you sure to delete the Row number 1"}));
}

}  // namespace
}  // namespace kp::test
