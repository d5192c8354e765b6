/*
 * Opens each CANopen access window through the shared TFCanopenAccess interface and checks its
 * tabs, visible columns and row counts. It also drives OK, Cancel and the row buttons against an
 * XML file in a temporary project folder. Create is a factory type, so one table of windows can be
 * looped over, and Make builds one for a window class. Show sets the result to -1 before FormShow,
 * so a test can tell whether OK closed the dialog. ScriptedDialogs records the messages and
 * supplies the scripted answers.
 */
#include <gtest/gtest.h>

#include <QTabWidget>
#include <functional>
#include <memory>

#include "app/AppState.h"
#include "app/ui/QtText.h"
#include "family/canopen/ui/USet_PDO_Access.h"
#include "family/canopen/ui/USet_SDO_Client_Access.h"
#include "family/canopen/ui/USet_SDO_Server_Access.h"
#include "support/ScriptedDialogs.h"
#include "support/TempDir.h"
#include "table/ui/PointGrid.h"

namespace kp::test {
namespace {

using Create = std::function<std::unique_ptr<TFCanopenAccess>(AppState&, Dialogs&)>;

template <typename Window>
Create Make() {
  // The factory returns the concrete window as a TFCanopenAccess pointer, so all three windows are
  // handled alike.
  return [](AppState& app, Dialogs& dialogs) { return std::make_unique<Window>(app, dialogs); };
}

std::vector<std::string> ShownHeaders(PointGrid& grid) {
  std::vector<std::string> headers;
  // Columns the grid hides are skipped, so the lists name only what the user sees.
  for (int c = 0; c < grid.Model().columnCount(); ++c) {
    if (!grid.isColumnHidden(c))
      headers.push_back(S(grid.Model().headerData(c, Qt::Horizontal, Qt::DisplayRole).toString()));
  }
  return headers;
}

class CanopenWindow : public testing::Test {
 protected:
  void SetUp() override {
    app.texts.LoadDefaultTexts();
    // Files are read from and written to the temporary folder itself, as the direct file paths in
    // the tests below show.
    app.workspace.projectDir = dir.Path();
  }
  std::unique_ptr<TFCanopenAccess> Show(const Create& create) {
    auto form = create(app, dialogs);
    // The -1 marker stays in place unless OK or Cancel sets a result.
    form->setResult(-1);
    form->FormShow();
    return form;
  }

  TempDir dir;
  AppState app;
  ScriptedDialogs dialogs;
};

TEST_F(CanopenWindow, EachWindowShowsItsTabsColumnsAndRows) {
  // Expected title, tab captions, visible headers of each table and the row count shared by both
  // tables of each window.
  const struct {
    Create create;
    const char* title;
    std::vector<std::string> tabs;
    std::vector<std::string> first;
    std::vector<std::string> second;
    int rows;
  } windows[] = {
      {Make<TFSet_SDO_Server_Access>(),
       "Set SDO Server Access",
       {"SDO in Read", "SDO in Write"},
       {"N", "Index", "SubIndex", "N Byte", "Address Byte1", "Address Byte2", "Address Byte3", "Address Byte4",
        "Mnemonic"},
       {"N", "Index", "SubIndex", "N Byte", "Address Byte1", "Address Byte2", "Address Byte3", "Address Byte4",
        "Mnemonic"},
       500},
      {Make<TFSet_SDO_Client_Access>(),
       "Set SDO Client Access",
       {"SDO Read", "SDO Write"},
       {"N", "ID Device", "Index", "SubIndex", "N Byte", "Poll Time", "Add Byte1", "Add Byte2", "Add Byte3",
        "Add Byte4", "Mnemonic"},
       {"N", "ID Device", "Index", "SubIndex", "N Byte", "Poll Time", "On Change", "Address Byte1", "Address Byte2",
        "Address Byte3", "Address Byte4", "Mnemonic"},
       256},
      {Make<TFSet_PDO_Access>(),
       "Set PDO Access",
       {"Receive PDO", "Transmit PDO"},
       {"N", "COB-ID", "Dimension", "Add B1", "Add B2", "Add B3", "Add B4", "Add B5", "Add B6", "Add B7", "Add B8",
        "TimeOut", "Mnemonic"},
       {"N", "COB-ID", "Dimension", "Add B1", "Add B2", "Add B3", "Add B4", "Add B5", "Add B6", "Add B7", "Add B8",
        "Send Time", "On Change", "Mnemonic"},
       30},
  };
  for (const auto& w : windows) {
    auto form = Show(w.create);
    EXPECT_EQ(S(form->windowTitle()), w.title);
    ASSERT_NE(form->PageControl, nullptr);
    EXPECT_EQ(S(form->PageControl->tabText(0)), w.tabs[0]);
    EXPECT_EQ(S(form->PageControl->tabText(1)), w.tabs[1]);
    EXPECT_EQ(ShownHeaders(*form->ACG_First), w.first) << w.title;
    EXPECT_EQ(ShownHeaders(*form->ACG_Second), w.second) << w.title;
    // Both tables of a window have the same fixed row count.
    EXPECT_EQ(form->ACG_First->Model().rowCount(), w.rows);
    EXPECT_EQ(form->ACG_Second->Model().rowCount(), w.rows);
  }
  EXPECT_TRUE(dialogs.TakeMessages().empty());
}

TEST_F(CanopenWindow, OkChecksTheFirstTableThenTheSecondAndSavesWhenAllPass) {
  const auto file = dir / "CANopen_SDO_Server.xml";
  // The read row has N Byte 2, so its unreadable Address_B3 is never checked and the table passes.
  // The write row's Index 0x1FFF is below 0x2000 and fails.
  WriteFile(file,
            "<BACnet_Master_to_CANopen_SDO_Server>"
            "<SDO_Read><row Index=\"0x2000\" SubIndex=\"0\" NByte=\"2\" Address_B1=\"0\" Address_B2=\"1\" "
            "Address_B3=\"abc\"/></SDO_Read>"
            "<SDO_Write><row Index=\"0x1FFF\" SubIndex=\"0\" NByte=\"1\" Address_B1=\"5\"/></SDO_Write>"
            "</BACnet_Master_to_CANopen_SDO_Server>");
  const std::string before = ReadFile(file);
  auto form = Show(Make<TFSet_SDO_Server_Access>());
  EXPECT_EQ(form->PageControl->currentIndex(), 0);
  form->Btn_OKClick();
  EXPECT_EQ(form->result(), -1);
  EXPECT_EQ(dialogs.TakeMessages(),
            (std::vector<std::string>{"Error row 1!! [SDO in Write] Index must be between 0x2000 and 0x5FFF"}));
  EXPECT_EQ(form->PageControl->currentIndex(), 1);  // the failing table is shown
  EXPECT_EQ(ReadFile(file), before);

  // 8192 equals 0x2000, so the second OK passes, and the cell is saved as typed, in decimal.
  form->Tables.second.SetCell(0, SdoServerColumn::Index, "8192");
  form->Btn_OKClick();
  EXPECT_EQ(form->result(), QDialog::Accepted);
  EXPECT_NE(ReadFile(file).find("<SDO_Write><row Index=\"8192\""), std::string::npos) << ReadFile(file);
}

TEST_F(CanopenWindow, CancelKeepsTheFileAndRowsActOnTheActiveTab) {
  const auto file = dir / "CANopen_PDO_Access.xml";
  WriteFile(file,
            "<BACnet_Master_to_CANopen_PDO_Access><Receive_PDO/>"
            "<Transmit_PDO><row COB-ID=\"0x181\"/><row COB-ID=\"0x182\"/></Transmit_PDO>"
            "</BACnet_Master_to_CANopen_PDO_Access>");
  const std::string before = ReadFile(file);
  auto form = Show(Make<TFSet_PDO_Access>());
  // With the second tab active, the row buttons act on ACG_Second and Tables.second.
  form->PageControl->setCurrentIndex(1);
  form->ACG_Second->SetCurrentCell(0, PdoColumn::CobId);
  dialogs.answers = {true};
  form->Btn_DelRowClick();
  EXPECT_EQ(dialogs.TakeMessages(), (std::vector<std::string>{"Are you sure to delete the Row number 1"}));
  // Deleting row 0 moves the 0x182 row up.
  EXPECT_EQ(form->Tables.second.Cell(0, PdoColumn::CobId), "0x182");
  form->Btn_InsRowClick();
  // Inserting at current row 0 pushes it back down to row 1, and the first table stays empty
  // throughout.
  EXPECT_EQ(form->Tables.second.Cell(1, PdoColumn::CobId), "0x182");
  EXPECT_EQ(form->Tables.first.UsedRows(), 0U);
  form->Btn_CancelClick();
  EXPECT_EQ(form->result(), QDialog::Rejected);
  // Cancel discards the delete and the insert, so the file keeps its bytes.
  EXPECT_EQ(ReadFile(file), before);
}

}  // namespace
}  // namespace kp::test
