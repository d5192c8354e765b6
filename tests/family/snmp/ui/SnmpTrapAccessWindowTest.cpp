/*
 * Drives the SNMP trap access dialog through ScriptedDialogs: each test queues a body that runs
 * while the form counts as shown, edits its read and write tables or grids, clicks its buttons and
 * checks what the user would see. SetUp points the workspace at a temporary project folder before
 * the form is built, so the form loads from and saves to the file named by kSnmpFileName there.
 * Messages the form shows are collected and read afterwards with TakeMessages, and yes/no answers
 * are queued before the click that asks. Each Open of the same form reloads from that file, which
 * is how saving, cancelling and the forgotten copy are checked.
 */
#include <gtest/gtest.h>

#include <QPushButton>
#include <QTabWidget>
#include <functional>
#include <memory>

#include "app/AppState.h"
#include "app/ui/QtText.h"
#include "family/snmp/SnmpTrapAccess.h"
#include "family/snmp/ui/USNMP_Trap_Access.h"
#include "support/ScriptedDialogs.h"
#include "support/TempDir.h"
#include "table/ui/PointGrid.h"

namespace kp::test {
namespace {

using Cells = std::vector<std::string>;
using R = SnmpReadColumn;
using W = SnmpWriteColumn;

// Cells of a read row that passes validation, in table column order from Enable on; the paste test
// later looks for its community "Public" and description "temp1".
const Cells kRead = {"Y", "Public", "Int", "N", "N", "N", "", "0", "0", "8", "temp1", "192.168.1.10", "None", "m"};
// A write row that passes validation; its description "cmd1" is what the save and cancel checks
// read back.
const Cells kWrite = {"Y", "Private", "String", "0", "0", "16", "cmd1", "None", "m"};

// Writes straight into the PointTable, not through the grid model, so the grid only shows the new
// cells where a test calls Reload; validation on OK reads the table and needs no reload.
void SetRow(PointTable& table, std::size_t row, const Cells& cells) {
  for (std::size_t c = 0; c < cells.size(); ++c) table.SetCell(row, c, cells[c]);
}

// Reads grid column 0, which is no table column but the number the user sees: enabled rows are
// counted 1, 2, 3 in order and disabled rows show an empty string.
std::string Number(PointGrid& grid, int row) {
  return S(grid.Model().data(grid.Model().index(row, 0), Qt::DisplayRole).toString());
}

class SnmpTrapAccessWindow : public testing::Test {
 protected:
  // Texts are loaded before the form is built, since its captions and hints come from them;
  // projectDir must be set before SetFiles so the file paths land in the temporary folder.
  void SetUp() override {
    app.texts.LoadDefaultTexts();
    app.workspace.projectDir = dir.Path();
    app.workspace.SetFiles();
    form = std::make_unique<TFSNMP_Trap_Access>(app, dialogs);
    file = dir / kSnmpFileName;
  }
  // Shows the window as the main window does and runs `body` on it; returns the window's result.
  int Open(const std::function<void(TFSNMP_Trap_Access&)>& body) {
    // ExecModal runs this handler in place of an event loop. The result is set to -1 first, so a
    // body that neither accepts nor rejects leaves -1, which tells a failed OK apart from Accepted
    // and Rejected.
    dialogs.modal.push_back([body](QDialog& w) {
      auto& f = dynamic_cast<TFSNMP_Trap_Access&>(w);
      f.setResult(-1);
      body(f);
      return f.result();
    });
    dialogs.ExecModal(*form);
    return form->result();
  }

  // Members are destroyed in reverse order: the form goes before the app state and dialogs it was
  // built with, and the temporary folder goes last.
  TempDir dir;
  AppState app;
  ScriptedDialogs dialogs;
  std::unique_ptr<TFSNMP_Trap_Access> form;
  std::filesystem::path file;
};

TEST_F(SnmpTrapAccessWindow, ShowsBothTablesWithHiddenConversionHeaderHintsAndTheRowButtons) {
  Open([](TFSNMP_Trap_Access& f) {
    EXPECT_EQ(f.size(), QSize(1256, 337));
    EXPECT_EQ(S(f.windowTitle()), "Set SNMP Trap Access");
    EXPECT_EQ(S(f.PageControl->tabText(0)), "SNMP Read");
    EXPECT_EQ(S(f.PageControl->tabText(1)), "SNMP Write");
    GridModel& read = f.ACG_SNMP_Read->Model();
    GridModel& write = f.ACG_SNMP_Write->Model();
    EXPECT_EQ(read.columnCount(), 15);
    EXPECT_EQ(write.columnCount(), 10);
    // No SNMP file exists yet, so both tables come up reset with 256 rows each.
    EXPECT_EQ(read.rowCount(), 256);
    EXPECT_EQ(write.rowCount(), 256);
    // ModelColumn maps a table column to its grid column, which is shifted by the number column;
    // the Conversion columns exist but stay hidden.
    EXPECT_TRUE(f.ACG_SNMP_Read->isColumnHidden(read.ModelColumn(R::Conversion)));
    EXPECT_TRUE(f.ACG_SNMP_Write->isColumnHidden(write.ModelColumn(W::Conversion)));
    EXPECT_EQ(f.ACG_SNMP_Read->columnWidth(read.ModelColumn(R::Mnemonic)), 230);
    EXPECT_EQ(f.ACG_SNMP_Write->columnWidth(write.ModelColumn(W::Mnemonic)), 600);
    const auto header = [](GridModel& m, std::size_t column, int role) {
      return S(m.headerData(m.ModelColumn(column), Qt::Horizontal, role).toString());
    };
    EXPECT_EQ(header(read, R::Time, Qt::DisplayRole), "Time (ms)");
    EXPECT_EQ(header(read, R::Time, Qt::ToolTipRole), "Insert the Time in Milliseconds between two SNMP Trap");
    EXPECT_EQ(header(read, R::IpAddress, Qt::ToolTipRole), "Insert the IP Address destination of SNMP Trap");
    EXPECT_EQ(header(write, W::Position, Qt::ToolTipRole), "Insert the Position of Array where to Write the data");
    EXPECT_EQ(header(write, W::Mnemonic, Qt::ToolTipRole), "Insert a Description of SNMP Trap");
    std::vector<std::string> buttons, hints;
    for (QPushButton* b : {f.Btn_OK, f.Btn_Cancel, f.Btn_DelRow, f.Btn_InsRow, f.Btn_CopyRow, f.Btn_PasteRow}) {
      buttons.push_back(S(b->text()));
      hints.push_back(S(b->toolTip()));
    }
    EXPECT_EQ(buttons, (std::vector<std::string>{"OK", "Cancel", "Delete Row", "Insert Row", "Copy Row", "Paste Row"}));
    EXPECT_EQ(hints.front(), "Confirm and save the SNMP Trap List");
    EXPECT_EQ(hints.back(), "Paste the Copied Fields in the Selected Row");
    // A reset table: every row enabled and numbered.
    EXPECT_EQ(f.ReadTable.Cell(255, R::Enable), "Y");
    EXPECT_EQ(Number(*f.ACG_SNMP_Read, 255), "256");
  });
}

TEST_F(SnmpTrapAccessWindow, ColumnZeroNumbersTheEnabledRowsAndAClickOnEnableRenumbers) {
  // Three read rows with the second disabled; rows past the file stay reset, which means enabled,
  // so grid rows 0 to 3 show 1, empty, 2 and 3.
  WriteFile(file, R"(<SNMP_Trap><SNMP_Trap_Read><row Community_Name="a"/><row Enable="N" Community_Name="b"/>)"
                  R"(<row Community_Name="c"/></SNMP_Trap_Read><SNMP_Trap_Write/></SNMP_Trap>)");
  Open([](TFSNMP_Trap_Access& f) {
    PointGrid& grid = *f.ACG_SNMP_Read;
    EXPECT_EQ(Number(grid, 0), "1");
    EXPECT_EQ(Number(grid, 1), "");
    EXPECT_EQ(Number(grid, 2), "2");
    EXPECT_EQ(Number(grid, 3), "3");

    std::vector<std::pair<QModelIndex, QModelIndex>> changed;
    QObject::connect(&grid.Model(), &QAbstractItemModel::dataChanged,
                     [&changed](const QModelIndex& from, const QModelIndex& to) { changed.emplace_back(from, to); });
    // Ticking grid row 1 must write "Y" into its Enable cell and renumber the rows below it: row 1
    // gets 2 and row 2 moves from 2 to 3.
    ASSERT_TRUE(grid.Model().setData(grid.Model().index(1, grid.Model().ModelColumn(R::Enable)), Qt::Checked,
                                     Qt::CheckStateRole));
    EXPECT_EQ(f.ReadTable.Cell(1, R::Enable), "Y");
    EXPECT_EQ(Number(grid, 1), "2");
    EXPECT_EQ(Number(grid, 2), "3");
    // The views learn that the whole number column changed, not just the clicked cell.
    bool numbersRepainted = false;
    for (const auto& [from, to] : changed) {
      // Looks for one dataChanged spanning column 0 from row 0 to row 255, the whole number
      // column.
      numbersRepainted |= from.column() == 0 && from.row() == 0 && to.row() == 255;
    }
    EXPECT_TRUE(numbersRepainted);

    // Unticking row 0 removes its number, so the count now starts at row 1.
    grid.Model().setData(grid.Model().index(0, grid.Model().ModelColumn(R::Enable)), Qt::Unchecked, Qt::CheckStateRole);
    EXPECT_EQ(Number(grid, 0), "");
    EXPECT_EQ(Number(grid, 1), "1");
  });
}

TEST_F(SnmpTrapAccessWindow, OkNamesTheNumberTheUserSeesSelectsThatRowAndSavesOnlyWhenAllPass) {
  Open([](TFSNMP_Trap_Access& f) {
    SetRow(f.ReadTable, 0, kRead);
    SetRow(f.ReadTable, 1, kRead);
    f.ReadTable.SetCell(0, R::Enable, "N");
    f.ReadTable.SetCell(1, R::Type, "String");  // row 2 of the grid, numbered 1: row 1 is disabled
    f.ReadTable.SetCell(1, R::Bit, "3");
    // Fails on read row 1: the message says row 1 because disabled row 0 takes no number, and the
    // form switches to tab 0 and selects grid row 1.
    f.Btn_OKClick();
    EXPECT_EQ(f.PageControl->currentIndex(), 0);
    EXPECT_EQ(f.ACG_SNMP_Read->CurrentRow(), 1u);
    f.ReadTable.SetCell(1, R::Bit, "0");
    SetRow(f.WriteTable, 0, kWrite);
    f.WriteTable.SetCell(0, W::Description, "temp1");
    // With the bit fixed, the write description "temp1" matches the read rows' description, so OK
    // now fails on the duplicate check and shows the write tab with row 0 selected.
    f.Btn_OKClick();
    EXPECT_EQ(f.PageControl->currentIndex(), 1);
    EXPECT_EQ(f.ACG_SNMP_Write->CurrentRow(), 0u);
    // Neither failure closes the form, so the result is still the -1 set in Open and no file is
    // written.
    EXPECT_EQ(f.result(), -1);
  });
  EXPECT_EQ(dialogs.TakeMessages(),
            (std::vector<std::string>{"Error row 1!! [SNMP Read] Start Bit must be 0 if Type is String",
                                      "Error!! The Descriptions must be all differents"}));
  EXPECT_FALSE(std::filesystem::exists(file));

  // A passing OK saves and accepts; the disabled read row is saved too and comes back on the next
  // opening.
  EXPECT_EQ(Open([](TFSNMP_Trap_Access& f) {
              SetRow(f.ReadTable, 0, kRead);
              f.ReadTable.SetCell(0, R::Enable, "N");  // saved although disabled
              SetRow(f.WriteTable, 0, kWrite);
              f.Btn_OKClick();
            }),
            QDialog::Accepted);
  EXPECT_TRUE(dialogs.TakeMessages().empty());
  // This opening loads the file just written; the edit it then makes is dropped by Cancel, which
  // the last opening confirms by still reading "cmd1".
  EXPECT_EQ(Open([](TFSNMP_Trap_Access& f) {
              EXPECT_EQ(f.ReadTable.UsedRows(), 1u);
              EXPECT_EQ(f.ReadTable.Cell(0, R::Enable), "N");
              EXPECT_EQ(f.WriteTable.Cell(0, W::Description), "cmd1");
              f.WriteTable.SetCell(0, W::Description, "changed");
              f.Btn_CancelClick();
            }),
            QDialog::Rejected);
  Open([](TFSNMP_Trap_Access& f) { EXPECT_EQ(f.WriteTable.Cell(0, W::Description), "cmd1"); });
}

TEST_F(SnmpTrapAccessWindow, ARowCopiedFromOneTablePastesOnlyIntoThatTable) {
  Open([](TFSNMP_Trap_Access& f) {
    SetRow(f.ReadTable, 0, kRead);
    f.ACG_SNMP_Read->Reload();
    f.ACG_SNMP_Read->SetCurrentCell(0, R::CommunityName);
    f.Btn_CopyRowClick();
    // Copying while the read tab is active marks the copy as coming from the read table only.
    EXPECT_TRUE(f.Do_Copy_In_Read);
    EXPECT_FALSE(f.Do_Copy_In_Write);

    f.PageControl->setCurrentIndex(1);
    f.ACG_SNMP_Write->SetCurrentCell(0, W::CommunityName);
    // Pasting on the write tab is refused with a message and the write row stays empty.
    f.Btn_PasteRowClick();
    EXPECT_EQ(f.WriteTable.Cell(0, W::CommunityName), "");

    f.PageControl->setCurrentIndex(0);
    f.ACG_SNMP_Read->SetCurrentCell(3, R::CommunityName);
    // Back on the read tab the whole copied row lands in row 3, as the three cells checked show.
    f.Btn_PasteRowClick();
    EXPECT_EQ(f.ReadTable.Cell(3, R::CommunityName), "Public");
    EXPECT_EQ(f.ReadTable.Cell(3, R::Description), "temp1");
    EXPECT_EQ(f.ReadTable.Cell(3, R::IpAddress), "192.168.1.10");
  });
  EXPECT_EQ(dialogs.TakeMessages(), (std::vector<std::string>{"Error!!! Copy a valid row before Paste it"}));
  // A new opening forgets the copy.
  Open([](TFSNMP_Trap_Access& f) {
    // The copy flags start cleared on each opening, so this paste is refused with the same
    // message.
    EXPECT_FALSE(f.Do_Copy_In_Read);
    f.ACG_SNMP_Read->SetCurrentCell(0, R::CommunityName);
    f.Btn_PasteRowClick();
  });
  EXPECT_EQ(dialogs.TakeMessages(), (std::vector<std::string>{"Error!!! Copy a valid row before Paste it"}));
}

TEST_F(SnmpTrapAccessWindow, InsertAndDeleteMoveTheRowsOfTheActiveTabAndTheNumbersFollow) {
  Open([this](TFSNMP_Trap_Access& f) {
    SetRow(f.WriteTable, 0, kWrite);
    SetRow(f.WriteTable, 1, kWrite);
    f.WriteTable.SetCell(1, W::Description, "cmd2");
    f.PageControl->setCurrentIndex(1);
    f.ACG_SNMP_Write->Reload();
    f.ACG_SNMP_Write->SetCurrentCell(0, W::CommunityName);
    // Inserting at write row 0 opens an empty row and pushes both rows down, so "cmd2" moves from
    // row 1 to row 2.
    f.Btn_InsRowClick();
    EXPECT_EQ(f.WriteTable.Cell(0, W::CommunityName), "");
    EXPECT_EQ(f.WriteTable.Cell(2, W::Description), "cmd2");
    // The opened row is empty, so not enabled: it shows no number.
    EXPECT_EQ(Number(*f.ACG_SNMP_Write, 0), "");
    EXPECT_EQ(Number(*f.ACG_SNMP_Write, 1), "1");
    // Queues the yes for the confirmation that Btn_DelRowClick asks; it deletes the empty row 0,
    // so "cmd1" moves back up and is numbered 1 again.
    dialogs.answers.push_back(true);
    f.Btn_DelRowClick();
    EXPECT_EQ(f.WriteTable.Cell(0, W::Description), "cmd1");
    EXPECT_EQ(Number(*f.ACG_SNMP_Write, 0), "1");
  });
  // The confirmation names row 1, the index plus one, although that row showed no number.
  EXPECT_EQ(dialogs.TakeMessages(), (std::vector<std::string>{"Are you sure to delete the Row number 1"}));
}

}  // namespace
}  // namespace kp::test
