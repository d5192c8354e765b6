/*
 * Drives the KNX Set Access window through the main window's button. It checks the layout, OK's
 * validation and save, Cancel, load faults and extra rows, row insert, delete, copy and paste,
 * language changes and the check cells. The fixture seeds the table file through SaveKnxAccess and
 * opens the window with a queued modal handler that runs the test's body. It reads the file back
 * with ReadFile or LoadKnxAccess to see what OK wrote. Questions take dialogs.answers in order,
 * and TakeMessages returns the texts shown.
 */
#include <gtest/gtest.h>

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>

#include "app/ui/MainWindowFixture.h"
#include "knx/KnxAccess.h"
#include "knx/ui/UKNXAccess.h"
#include "table/ui/PointGrid.h"

namespace kp::test {
namespace {

using C = KnxColumn;
using Cells = std::vector<std::string>;

// A row that passes OK's validation, given in KnxColumn order; Length is "2" and the Poll Time is
// empty.
const Cells kValid = {"Y", "1.1.1", "1/2/3", "Write", "Low", "None", "N", "N", "N", "Y", "N", "", "0", "No", "2", "m"};

// Takes the row by value, so each call returns a changed copy and kValid stays untouched.
Cells With(Cells cells, std::size_t column, const std::string& text) {
  cells[column] = text;
  return cells;
}

// Only the Source Add differs, so rows built this way stay distinct and still valid.
Cells Numbered(const std::string& source) {
  Cells cells = kValid;
  cells[C::SourceAddress] = source;
  return cells;
}

class KnxAccessWindow : public MainWindowFixture {
 protected:
  void SetUp() override {
    StartWithPlantOpen();
    form = window->FKNXAccess;
    ASSERT_NE(form, nullptr);
    file = app.workspace.KnxAccessPath();
  }
  // Opens the window from the main window's step and runs `body` on it; returns the window's result.
  int Open(std::function<void(TFKNXAccess&)> body) {
    // The result starts at -1, so a body that neither accepts nor rejects leaves -1; tests use
    // this to see that OK failed.
    dialogs.modal.push_back([&](QDialog& w) {
      auto& f = dynamic_cast<TFKNXAccess&>(w);
      f.setResult(-1);
      body(f);
      return f.result();
    });
    const std::size_t before = dialogs.modalWindows.size();
    window->Btn_KNX_Access->click();
    // One modal window per opening, which catches a click that did not show the form.
    EXPECT_EQ(dialogs.modalWindows.size(), before + 1);
    // Read after the handler ran: Accepted, Rejected or the -1 set before.
    return form->result();
  }
  // Saves rows through the core, as an earlier OK would have.
  void SaveRows(const std::vector<Cells>& rows) {
    // Writes the same file the window loads when it opens.
    PointTable table(KnxWriteSchema());
    for (std::size_t r = 0; r < rows.size(); ++r) SetRow(table, r, rows[r]);
    ASSERT_EQ(SaveKnxAccess(file, table), std::nullopt);
  }
  static void SetRow(PointTable& table, std::size_t row, const Cells& cells) {
    for (std::size_t c = 0; c < cells.size(); ++c) table.SetCell(row, c, cells[c]);
  }
  static Cells RowOf(const PointTable& table, std::size_t row) {
    Cells cells;
    // Walks every schema column, so a whole row compares against a 16-cell Cells.
    for (std::size_t c = 0; c < table.ColumnCount(); ++c) cells.push_back(table.Cell(row, c));
    return cells;
  }

  TFKNXAccess* form = nullptr;
  std::filesystem::path file;
};

TEST_F(KnxAccessWindow, ShowsTheSixteenColumnsWithTheirHeadersWidthsAndButtons) {
  Open([](TFKNXAccess& f) {
    EXPECT_EQ(f.size(), QSize(1141, 337));
    EXPECT_EQ(S(f.windowTitle()), "KNX Set Access");
    EXPECT_EQ(S(f.L_SW_Desc->text()), "KNX Set Access");
    PointGrid& grid = *f.ACG_KNX_in_Write;
    // 17 model columns for 16 table cells, because model column 0 is the row number "N". Enable is
    // therefore model column 1.
    ASSERT_EQ(grid.Model().columnCount(), 17);
    EXPECT_EQ(grid.Model().rowCount(), 512);
    std::vector<std::string> headers;
    std::vector<int> widths;
    for (int c = 0; c < 17; ++c) {
      headers.push_back(S(grid.Model().headerData(c, Qt::Horizontal, Qt::DisplayRole).toString()));
      widths.push_back(grid.columnWidth(c));
    }
    EXPECT_EQ(headers, (std::vector<std::string>{"N", "Enable", "Source Add", "Dest/Group", "APCI", "Priority",
                                                 "Format", "Extended", "ReTest", "OnCMD", "OnChange", "OnTimer",
                                                 "Poll Time", "Position", "Bit Mode", "Length", "Mnemonic"}));
    EXPECT_EQ(widths, (std::vector<int>{40, 50, 70, 80, 60, 75, 110, 68, 50, 52, 71, 62, 67, 55, 55, 55, 96}));
    std::vector<std::string> buttons;
    std::vector<int> lefts;
    for (QPushButton* b : {f.Btn_OK, f.Btn_Cancel, f.Btn_DelRow, f.Btn_InsRow, f.Btn_CopyRow, f.Btn_PasteRow}) {
      buttons.push_back(S(b->text()));
      lefts.push_back(b->x());
      EXPECT_EQ(b->size(), QSize(110, 28));
    }
    EXPECT_EQ(buttons, (std::vector<std::string>{"OK", "Cancel", "Delete Row", "Insert Row", "Copy Row", "Paste Row"}));
    EXPECT_EQ(lefts, (std::vector<int>{16, 134, 252, 370, 488, 606}));
    // A new table: every row enabled, nothing else.
    EXPECT_EQ(grid.Model().data(grid.Model().index(511, 1), Qt::CheckStateRole).toInt(), Qt::Checked);
    // The number column counts from 1, so row index 511 shows 512.
    EXPECT_EQ(grid.Model().data(grid.Model().index(511, 0), Qt::DisplayRole).toInt(), 512);
    EXPECT_EQ(RowOf(f.Table, 0), Cells({"Y", "", "", "", "", "", "", "", "", "", "", "", "", "", "", ""}));

    // A click in the number column selects the whole row: all 17 cells of row 4.
    grid.ClickCell(grid.Model().index(4, 0));
    const QModelIndexList selected = grid.selectionModel()->selectedIndexes();
    EXPECT_EQ(selected.size(), 17);
    EXPECT_TRUE(std::all_of(selected.begin(), selected.end(), [](const QModelIndex& i) { return i.row() == 4; }));
  });
}

TEST_F(KnxAccessWindow, OkValidatesTheEnabledRowsAndSavesOnlyOnSuccess) {
  Open([](TFKNXAccess& f) {
    SetRow(f.Table, 0, kValid);
    SetRow(f.Table, 1, Numbered("1.1.2"));
    // Only enabled rows are validated, so this row's bad Source Add does not block anything.
    SetRow(f.Table, 2, With(Numbered("bad"), C::Enable, "N"));  // disabled: saved without complaint
    // The failing row; messages number rows from 1, hence "row 4".
    SetRow(f.Table, 3, With(Numbered("1.1.4"), C::Format, ""));
    f.Btn_OKClick();
    EXPECT_EQ(f.result(), -1);
  });
  EXPECT_EQ(dialogs.TakeMessages(), (std::vector<std::string>{"Error row 4!! [KNX in Write] Format is not correct"}));
  EXPECT_FALSE(std::filesystem::exists(file));

  EXPECT_EQ(Open([](TFKNXAccess& f) {
              // Reopening reloads from the file, which the failed OK never wrote.
              EXPECT_EQ(f.Table.UsedRows(), 0U);  // the cancelled edits are gone
              SetRow(f.Table, 0, kValid);
              SetRow(f.Table, 1, With(Numbered("bad"), C::Enable, "N"));
              // The group form 0/0/0 is refused as Dest/Group, but the individual 0.0.0 set below
              // passes, as in the KnxAddress checker cases.
              SetRow(f.Table, 2, With(kValid, C::DestinationAddress, "0/0/0"));
              f.Btn_OKClick();
              EXPECT_EQ(f.result(), -1);
              f.Table.SetCell(2, C::DestinationAddress, "0.0.0");
              f.Btn_OKClick();
            }),
            QDialog::Accepted);
  // One message only: the second OK saved without one.
  EXPECT_EQ(dialogs.TakeMessages(),
            (std::vector<std::string>{
                "Error row 3!! [KNX in Write] Destination Address must be a valid KNX Address (Ex. 230.240)"}));
  PointTable saved(KnxWriteSchema());
  ASSERT_TRUE(LoadKnxAccess(file, saved).Ok());
  EXPECT_EQ(saved.UsedRows(), 3U);
  // The disabled row is stored as entered.
  EXPECT_EQ(saved.Cell(1, C::SourceAddress), "bad");
  EXPECT_EQ(saved.Cell(2, C::DestinationAddress), "0.0.0");
}

TEST_F(KnxAccessWindow, AnEmptyTableSavesEmptySections) {
  EXPECT_EQ(Open([](TFKNXAccess& f) { f.Btn_OKClick(); }), QDialog::Accepted);
  // Both sections are written even though only KNX_in_Write is edited here.
  EXPECT_EQ(ReadFile(file), "<BACnet_to_KNX><KNX_in_Read/><KNX_in_Write/></BACnet_to_KNX><!--SW_VERSION = 1.009-->");
}

TEST_F(KnxAccessWindow, AFailedSaveIsReportedAndTheWindowStaysOpen) {
  Open([&](TFKNXAccess& f) {
    SetRow(f.Table, 0, kValid);
    // Removing the folder makes the write at OK time fail.
    std::filesystem::remove_all(file.parent_path());  // the configuration folder vanished meanwhile
    f.Btn_OKClick();
    EXPECT_EQ(f.result(), -1);
    // The edits stay in the table after the failure, so nothing entered is lost.
    EXPECT_EQ(f.Table.Cell(0, C::SourceAddress), "1.1.1");
  });
  ASSERT_EQ(dialogs.shown.size(), 1U);
  // Only the start of the message, which names the path, is checked.
  EXPECT_TRUE(dialogs.shown[0].text.starts_with("Cannot write " + file.string())) << dialogs.shown[0].text;
}

TEST_F(KnxAccessWindow, CancelDropsTheEditsWithoutAQuestion) {
  SaveRows({kValid});
  const std::string before = ReadFile(file);
  EXPECT_EQ(Open([](TFKNXAccess& f) {
              f.Table.SetCell(0, C::Mnemonic, "edited");
              f.Btn_InsRowClick();
              f.Btn_CancelClick();
            }),
            QDialog::Rejected);
  // Cancel asks no question even after edits and an insert.
  EXPECT_TRUE(dialogs.shown.empty());
  EXPECT_EQ(ReadFile(file), before);
  Open([](TFKNXAccess& f) { EXPECT_EQ(RowOf(f.Table, 0), kValid); });
}

TEST_F(KnxAccessWindow, ALoadingFaultIsShownAndTheRowsReadSoFarStay) {
  SaveRows({kValid, Numbered("1.1.2"), Numbered("1.1.3")});
  std::string text = ReadFile(file);
  // Finds the third row, then erases its Length attribute and the following blank. The erased size
  // matches kValid's Length of 2, so only row 3 breaks.
  const std::size_t third = text.find("Source_Address=\"1.1.3\"");
  const std::size_t length = text.find("Length=", third);
  text.erase(length, std::string("Length=\"2\" ").size());  // row 3 lacks Length
  WriteFile(file, text);
  Open([](TFKNXAccess& f) {
    // Loading stops at the broken row: rows 1 and 2 are kept, and row 3 stays in the new-table
    // state with Enable "Y".
    EXPECT_EQ(f.Table.UsedRows(), 2U);
    EXPECT_EQ(RowOf(f.Table, 1), Numbered("1.1.2"));
    EXPECT_EQ(f.Table.Cell(2, C::Enable), "Y");
  });
  EXPECT_EQ(dialogs.TakeMessages(),
            (std::vector<std::string>{"Cannot load " + file.string() +
                                      ": row 3 of KNX_in_Write: the attribute \"Length\" is missing"}));
  // Opening alone never rewrites the file, even after a load fault.
  EXPECT_EQ(ReadFile(file), text);

  WriteFile(file, "<BACnet_to_KNX><KNX_in_Read/></BACnet_to_KNX>");
  Open([](TFKNXAccess&) {});
  EXPECT_EQ(dialogs.LastMessage(), "Cannot load " + file.string() + ": the element KNX_in_Write is missing");

  // Unclosed XML gives a parse error with a position and leaves no rows at all.
  WriteFile(file, "<BACnet_to_KNX><KNX_in_Write>");
  Open([](TFKNXAccess& f) { EXPECT_EQ(f.Table.UsedRows(), 0U); });
  EXPECT_TRUE(dialogs.LastMessage().starts_with("Cannot load " + file.string() + ": line 1, column "));
}

TEST_F(KnxAccessWindow, RowsBeyondTheTableAreReportedBeforeTheyCouldBeDropped) {
  std::string rows;
  PointTable one(KnxWriteSchema());
  SetRow(one, 0, kValid);
  // The nullptr leaves the first section's table out, so one fills the write section. The row
  // element is then cut from "<row " through its "/>".
  const std::string single = TablesToXml(KnxAccessBinding(), {nullptr, &one});
  const std::size_t start = single.find("<row ");
  const std::string row = single.substr(start, single.find("/>", start) + 2 - start);
  // 514 copies, two more than the table's 512 rows.
  for (int i = 0; i < 514; ++i) rows += row;
  WriteFile(file, "<BACnet_to_KNX><KNX_in_Write>" + rows + "</KNX_in_Write></BACnet_to_KNX>");
  Open([](TFKNXAccess& f) { EXPECT_EQ(f.Table.UsedRows(), 512U); });
  EXPECT_EQ(dialogs.TakeMessages(),
            (std::vector<std::string>{file.string() + ": 2 rows beyond the table's 512 rows were not loaded; saving "
                                                      "the table drops them"}));
}

TEST_F(KnxAccessWindow, InsertAndDeleteMoveTheRows) {
  std::vector<Cells> rows;
  // r % 256 keeps the device part within 0..255 for all 512 rows.
  for (int r = 1; r <= 512; ++r) rows.push_back(Numbered("1.1." + std::to_string(r % 256)));
  rows[511][C::Mnemonic] = "last";
  SaveRows(rows);
  Open([&](TFKNXAccess& f) {
    f.ACG_KNX_in_Write->SetCurrentCell(1, C::Mnemonic);
    f.Btn_InsRowClick();
    EXPECT_EQ(RowOf(f.Table, 1), Cells(16));  // Enable too: the inserted row starts unticked
    EXPECT_EQ(RowOf(f.Table, 2), rows[1]);
    EXPECT_EQ(RowOf(f.Table, 511), rows[510]);  // the former row 512 is lost
    // The current row stays on the inserted row.
    EXPECT_EQ(f.ACG_KNX_in_Write->CurrentRow(), 1U);
    EXPECT_EQ(f.ACG_KNX_in_Write->Model().data(f.ACG_KNX_in_Write->Model().index(1, 1), Qt::CheckStateRole).toInt(),
              Qt::Unchecked);
  });

  SaveRows({kValid, Numbered("1.1.2"), Numbered("1.1.3")});
  // The two delete questions take these in order: No, then Yes.
  dialogs.answers = {false, true};
  Open([](TFKNXAccess& f) {
    f.ACG_KNX_in_Write->SetCurrentCell(0, C::SourceAddress);
    f.Btn_DelRowClick();  // No
    EXPECT_EQ(f.Table.Cell(0, C::SourceAddress), "1.1.1");
    f.Btn_DelRowClick();  // Yes
    EXPECT_EQ(RowOf(f.Table, 0), Numbered("1.1.2"));
    EXPECT_EQ(RowOf(f.Table, 1), Numbered("1.1.3"));
    EXPECT_EQ(RowOf(f.Table, 2), With(Cells(16), C::Enable, "Y"));  // the former row 4, in the new-row state
    // The last row, freed by the shift, is blank even in Enable, unlike a row of a new table.
    EXPECT_EQ(RowOf(f.Table, 511), Cells(16));
  });
  // Both questions name the current row counted from 1.
  EXPECT_EQ(dialogs.TakeMessages(), (std::vector<std::string>(2, "Are you sure to delete the Row number 1")));
}

TEST_F(KnxAccessWindow, CopyAndPasteWithTheirMessages) {
  SaveRows({kValid, Numbered("1.1.2")});
  Open([&](TFKNXAccess& f) {
    f.ACG_KNX_in_Write->SetCurrentCell(1, C::SourceAddress);
    // Copy sets Do_Copy_In_Write and puts the row's cells in app.clipboard.
    f.Btn_CopyRowClick();
    EXPECT_TRUE(f.Do_Copy_In_Write);
    EXPECT_EQ(app.clipboard, Numbered("1.1.2"));
    f.ACG_KNX_in_Write->SetCurrentCell(5, C::SourceAddress);
    f.Btn_PasteRowClick();  // a row of only check boxes is not "used": no question
    EXPECT_EQ(RowOf(f.Table, 5), Numbered("1.1.2"));
    f.ACG_KNX_in_Write->SetCurrentCell(0, C::Mnemonic);
    // Row 0 is in use, so each paste there asks: No keeps kValid, then Yes overwrites it.
    dialogs.answers = {false, true};
    f.Btn_PasteRowClick();
    EXPECT_EQ(RowOf(f.Table, 0), kValid);
    f.Btn_PasteRowClick();
    EXPECT_EQ(RowOf(f.Table, 0), Numbered("1.1.2"));
  });
  EXPECT_EQ(dialogs.TakeMessages(),
            (std::vector<std::string>(2, "Row Already used. Do you want to overwrite the values?")));

  Open([&](TFKNXAccess& f) {
    // Do_Copy_In_Write starts false in each opening, so the paste below is refused with the first
    // message, even though app.clipboard still holds a row.
    EXPECT_FALSE(f.Do_Copy_In_Write);  // a copy of an earlier opening cannot be pasted
    f.ACG_KNX_in_Write->SetCurrentCell(3, C::SourceAddress);
    f.Btn_PasteRowClick();
    // With the flag forced on, a clipboard of the wrong size is refused with the second message,
    // and row 3 keeps its new-table state.
    app.clipboard = {"a", "b", "c"};  // a row copied from a table of another shape
    f.Do_Copy_In_Write = true;
    f.Btn_PasteRowClick();
    EXPECT_EQ(RowOf(f.Table, 3), With(Cells(16), C::Enable, "Y"));
  });
  EXPECT_EQ(dialogs.TakeMessages(),
            (std::vector<std::string>{"Error!!! Copy a valid row before Paste it",
                                      "Error in the Copy values!!! Copy a valid row before Paste it"}));
}

TEST_F(KnxAccessWindow, LanguageChangeReachesTheHeaders) {
  WriteFile(dir / "LANGUAGE" / "Italiano.lng", "STR2104 = Cancella riga\nSTR2118 = Sorgente\n");
  app.settings.languageName = "Italiano";
  app.texts.LoadLanguage(app.workspace.languageDir, app.settings.languageName);
  // Change_Language updates the window already built, reaching both a button text and a grid
  // header.
  window->Change_Language();
  EXPECT_EQ(S(form->Btn_DelRow->text()), "Cancella riga");
  EXPECT_EQ(S(form->ACG_KNX_in_Write->Model().headerData(2, Qt::Horizontal, Qt::DisplayRole).toString()), "Sorgente");
}

// A file whose row 2 lacks a required attribute opens with row 1 only; OK would write that one row over the whole
// file. It asks first: No keeps the file and the window open, Yes replaces the file.
TEST_F(KnxAccessWindow, OkAsksBeforeReplacingAFileThatWasNotLoadedWhole) {
  SaveRows({kValid, Numbered("1.1.2"), Numbered("1.1.3")});
  std::string text = ReadFile(file);
  const std::size_t second = text.find("Source_Address=\"1.1.2\"");
  // Removes Length from row 2, so loading keeps only row 1.
  text.erase(text.find("Length=", second), std::string("Length=\"2\" ").size());
  WriteFile(file, text);
  const std::string question =
      file.string() + " could not be loaded when this window opened. Replace it with the rows shown?";

  // No keeps the file's text and leaves the window open with result -1.
  dialogs.answers = {false};
  Open([](TFKNXAccess& f) {
    EXPECT_EQ(f.Table.UsedRows(), 1U);
    f.Btn_OKClick();
    EXPECT_EQ(f.result(), -1);
  });
  // The load message from opening comes first, then OK's question.
  EXPECT_EQ(
      dialogs.TakeMessages(),
      (std::vector<std::string>{
          "Cannot load " + file.string() + ": row 2 of KNX_in_Write: the attribute \"Length\" is missing", question}));
  EXPECT_EQ(ReadFile(file), text);

  // Yes lets OK replace the file with the one row shown.
  dialogs.answers = {true};
  EXPECT_EQ(Open([](TFKNXAccess& f) { f.Btn_OKClick(); }), QDialog::Accepted);
  EXPECT_EQ(dialogs.LastMessage(), question);
  PointTable saved(KnxWriteSchema());
  ASSERT_TRUE(LoadKnxAccess(file, saved).Ok());
  EXPECT_EQ(saved.UsedRows(), 1U);
}

TEST_F(KnxAccessWindow, AFailedOkSelectsTheRowOfTheMessage) {
  std::vector<Cells> rows;
  for (int r = 1; r <= 250; ++r) rows.push_back(Numbered("1.1." + std::to_string(r)));
  rows[199][C::Format] = "";
  SaveRows(rows);
  Open([](TFKNXAccess& f) {
    PointGrid& grid = *f.ACG_KNX_in_Write;
    grid.SetCurrentCell(3, C::Mnemonic);
    f.Btn_OKClick();
    EXPECT_EQ(f.result(), -1);
    // The failed OK moves the current row and the selection to the failing row, away from row 3.
    EXPECT_EQ(grid.CurrentRow(), 199U);
    EXPECT_TRUE(grid.selectionModel()->isRowSelected(199, {}));
    EXPECT_FALSE(grid.selectionModel()->isRowSelected(3, {}));
  });
  EXPECT_EQ(dialogs.LastMessage(), "Error row 200!! [KNX in Write] Format is not correct");
}

// The check cells show what the validation and the image compiler count: Enable without its blanks, the
// switches with them, "Y" in any letter case.
TEST_F(KnxAccessWindow, CheckCellsShowTickedAsTheRulesCountThem) {
  Open([](TFKNXAccess& f) {
    const GridModel& model = f.ACG_KNX_in_Write->Model();
    const auto shown = [&](std::size_t row, std::size_t column) {
      // ModelColumn maps a table column to its grid column, past the number column.
      return model.data(model.index(static_cast<int>(row), model.ModelColumn(column)), Qt::CheckStateRole).toInt();
    };
    SetRow(f.Table, 0, With(With(kValid, C::Enable, " Y "), C::Extended, "y"));
    SetRow(f.Table, 1, With(kValid, C::Extended, " Y"));
    EXPECT_EQ(shown(0, C::Enable), Qt::Checked);
    EXPECT_EQ(shown(0, C::Extended), Qt::Checked);
    // Trace: Enable " Y " and Extended "y" are ticked, but Extended " Y" is not, because blanks
    // count in the switch columns.
    EXPECT_EQ(shown(1, C::Extended), Qt::Unchecked);
  });
}

}  // namespace
}  // namespace kp::test
