/*
 * Tests the BACnet access window as it is opened from the main window's step, and its Import EDE
 * button. The fixture opens a plant and writes the communication parameters with a BACnet type
 * before each test, because the window reads that type each time it opens. Each test queues a
 * handler in `dialogs.modal` and then clicks the main window's button. The scripted dialogs run
 * the handler on the modal window and return its result. The derived fixture also writes an EDE
 * file and queues the import window's handling, so that `Btn_Import_CSVClick` fills the read and
 * write tables.
 */
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <algorithm>

#include "app/ui/MainWindowFixture.h"
#include "bacnet/BacnetAccess.h"
#include "bacnet/BacnetFixtures.h"
#include "bacnet/ui/UBACnetAccess.h"
#include "bacnet/ui/UImportEDEFile.h"
#include "knx/ui/UKNXAccess.h"
#include "params/ParGen.h"
#include "table/ui/PointGrid.h"

namespace kp::test {
namespace {

using R = BacnetReadColumn;
using W = BacnetWriteColumn;
// References to the shared fixture rows; tests build variants with `With`, which leaves these base
// rows as they are.
const Cells& kRead = kBacnetReadRow;
const Cells& kWrite = kBacnetWriteRow;

// Collects the displayed header of every model column, including the leading "N" column, so table
// column c appears at index 1 + c, as in `Headers(...)[1 + R::Address]`.
std::vector<std::string> Headers(PointGrid& grid) {
  std::vector<std::string> headers;
  for (int c = 0; c < grid.Model().columnCount(); ++c) {
    headers.push_back(S(grid.Model().headerData(c, Qt::Horizontal, Qt::DisplayRole).toString()));
  }
  return headers;
}

// Takes a table column such as `R::Property` and maps it through `ModelColumn` before reading the
// tooltip, so callers never count the "N" column themselves.
std::string Hint(PointGrid& grid, std::size_t row, std::size_t column) {
  return S(grid.Model()
               .data(grid.Model().index(static_cast<int>(row), grid.Model().ModelColumn(column)), Qt::ToolTipRole)
               .toString());
}

// Shared by every test in this file; `form` is the main window's access window, so every `Open`
// shows the same object again.
class BacnetAccessWindow : public MainWindowFixture {
 protected:
  // The plant must be open before `FBACnetAccess` is read. BACnet/IP is written so that every test
  // starts with a readable type; a test that needs another type overwrites it before calling
  // `Open`.
  void SetUp() override {
    StartWithPlantOpen();
    form = window->FBACnetAccess;
    ASSERT_NE(form, nullptr);
    file = app.workspace.BACnetAccessPath();
    SetBacnetType(kBacnetIp);
  }
  // Only `bacnetType` is set; other parameters keep their `CommParameters` defaults. An ASSERT
  // failure here returns only from this helper.
  void SetBacnetType(int type) {
    CommParameters params;
    params.bacnetType = type;
    ASSERT_EQ(SaveParGen(app.workspace.ParGenPath(), params), std::nullopt);
  }
  // Opens the window from the main window's step and runs `body` on it; returns the window's result.
  int Open(std::function<void(TFBACnetAccess&)> body) {
    // The handler is queued before the click because the click shows the window modally and the
    // scripted dialogs take the next queued handler. Setting the result to -1 first lets a test
    // tell "still open" apart from Accepted and Rejected. Capturing `body` by reference works
    // because the click runs the handler before `Open` returns.
    dialogs.modal.push_back([&](QDialog& w) {
      auto& f = dynamic_cast<TFBACnetAccess&>(w);
      f.setResult(-1);
      body(f);
      return f.result();
    });
    // Counting the recorded modal windows first lets the check find this opening's entry at index
    // `before`, even after earlier openings in the same test.
    const std::size_t before = dialogs.modalWindows.size();
    window->Btn_Set_BACnet_Access->click();
    EXPECT_GT(dialogs.modalWindows.size(), before);
    if (dialogs.modalWindows.size() > before) {
      EXPECT_EQ(dialogs.modalWindows[before], "TFBACnetAccess");
    }
    // This is the result the handler left on the window: -1 when the body pressed neither OK nor
    // Cancel.
    return form->result();
  }
  // Rows are placed from row 0 into an empty table and saved to the file the window loads at
  // opening; an empty `write` saves a write table with no rows.
  void SaveRows(const std::vector<Cells>& read, const std::vector<Cells>& write) {
    BacnetAccessTable tables;
    for (std::size_t r = 0; r < read.size(); ++r) SetRow(tables.read, r, read[r]);
    for (std::size_t r = 0; r < write.size(); ++r) SetRow(tables.write, r, write[r]);
    ASSERT_EQ(SaveBacnetAccess(file, tables), std::nullopt);
  }

  TFBACnetAccess* form = nullptr;
  std::filesystem::path file;
};

TEST_F(BacnetAccessWindow, ShowsBothTabsWithTheirColumnsAndButtons) {
  Open([](TFBACnetAccess& f) {
    EXPECT_EQ(S(f.windowTitle()), "Set BACnet Access");
    EXPECT_EQ(S(f.L_SW_Desc->text()), "Set BACnet Access");
    const QScreen* screen = QGuiApplication::primaryScreen();
    // The expected width depends on the primary screen: wider than 1270 gives 1305, otherwise
    // 1000.
    EXPECT_EQ(f.width(), screen->geometry().width() > 1270 ? 1305 : 1000);
    EXPECT_EQ(f.height(), 337);
    ASSERT_EQ(f.PageControl->count(), 2);
    EXPECT_EQ(S(f.PageControl->tabText(0)), "BACnet Read");
    EXPECT_EQ(S(f.PageControl->tabText(1)), "BACnet Write");
    EXPECT_EQ(f.PageControl->currentIndex(), 0);
    EXPECT_EQ(Headers(*f.ACG_BACnet_Read),
              (std::vector<std::string>{"N", "Enable", "IP Address", "Object Type", "Instance", "Property", "NByte",
                                        "En Dest", "D Net", "D Len", "D Add", "Poll Time", "Max Err", "Position",
                                        "Start Bit", "Mnemonic"}));
    EXPECT_EQ(Headers(*f.ACG_BACnet_Write),
              (std::vector<std::string>{"N",         "Enable",   "IP Address", "Object Type", "Data Type",
                                        "Instance",  "Property", "Priority",   "NByte",       "En Dest",
                                        "D Net",     "D Len",    "D Add",      "Change",      "Timer",
                                        "Poll Time", "Max Err",  "Position",   "Start Bit",   "Mnemonic"}));
    std::vector<std::string> buttons;
    for (QPushButton* b : {f.Btn_OK, f.Btn_Cancel, f.Btn_DelRow, f.Btn_InsRow, f.Btn_Import_CSV}) {
      buttons.push_back(S(b->text()));
    }
    EXPECT_EQ(buttons, (std::vector<std::string>{"OK", "Cancel", "Delete Row", "Insert Row", "Import EDE"}));
    EXPECT_LT(f.Btn_InsRow->x(), f.Btn_Import_CSV->x());
    // Both grids always show 512 rows, each prefilled as enabled and numbered from 1; the last
    // row, 511, shows 512.
    for (PointGrid* grid : {f.ACG_BACnet_Read, f.ACG_BACnet_Write}) {
      EXPECT_EQ(grid->Model().rowCount(), 512);
      EXPECT_EQ(grid->Model().data(grid->Model().index(511, 1), Qt::CheckStateRole).toInt(), Qt::Checked);
      EXPECT_EQ(grid->Model().data(grid->Model().index(511, 0), Qt::DisplayRole).toInt(), 512);
      EXPECT_FALSE(grid->isColumnHidden(grid->Model().ModelColumn(R::Address)));
    }
  });
  // A normal opening with a readable BACnet type shows no message.
  EXPECT_TRUE(dialogs.TakeMessages().empty());
  // Created once at start-up, after the update window and before the KNX window, with the EDE import window.
  const std::vector<TFForm*>& windows = window->Windows();
  // Gives a window's index in the creation order, so that adjacent indexes prove the three windows
  // were created one after another.
  const auto at = [&](const TFForm* w) { return std::find(windows.begin(), windows.end(), w) - windows.begin(); };
  EXPECT_EQ(at(window->FBACnetAccess) + 1, at(window->FImportEDEFile));
  EXPECT_EQ(at(window->FImportEDEFile) + 1, at(window->FKNXAccess));
  // The access window uses the same import window object as the main window.
  EXPECT_EQ(form->FImportEDEFile, window->FImportEDEFile);
}

// The type is read again at every opening, so each `Open` here sees the file as it stands just
// before it.
TEST_F(BacnetAccessWindow, TheBacnetTypeTitlesOrHidesTheAddressColumnsAtEachOpening) {
  SetBacnetType(kBacnetMstp);
  Open([](TFBACnetAccess& f) {
    EXPECT_EQ(f.App_BACnet_Type, kBacnetMstp);
    // For MS/TP the address column keeps its place but is titled "Slave ID".
    EXPECT_EQ(Headers(*f.ACG_BACnet_Read)[1 + R::Address], "Slave ID");
    EXPECT_EQ(Headers(*f.ACG_BACnet_Write)[1 + W::Address], "Slave ID");
    EXPECT_FALSE(f.ACG_BACnet_Read->isColumnHidden(1 + R::Address));
    // A language change keeps the caption of the type.
    f.Set_Lang();
    EXPECT_EQ(Headers(*f.ACG_BACnet_Write)[1 + W::Address], "Slave ID");
  });
  // Type 2, written directly into the parameters file, hides the address columns in both grids.
  WriteFile(app.workspace.ParGenPath(), "<Par_Gen><BACnet_Master_Type>2</BACnet_Master_Type></Par_Gen>");
  Open([](TFBACnetAccess& f) {
    EXPECT_TRUE(f.ACG_BACnet_Read->isColumnHidden(1 + R::Address));
    EXPECT_TRUE(f.ACG_BACnet_Write->isColumnHidden(1 + W::Address));
    // Object Type is the key now: a row without address is a row of the table.
    EXPECT_EQ(f.Tables.read.KeyColumn(), std::size_t{R::ObjectType});
  });
  EXPECT_TRUE(dialogs.TakeMessages().empty());

  // Without a readable type: the message, then BACnet/IP.
  std::filesystem::remove(app.workspace.ParGenPath());
  // With no parameters file, the opening shows one message and falls back to BACnet/IP with its
  // "IP Address" caption.
  Open([&](TFBACnetAccess& f) {
    EXPECT_EQ(dialogs.TakeMessages(),
              (std::vector<std::string>{"Select the BACnet Type in the \"Set Communication\" section"}));
    EXPECT_EQ(f.App_BACnet_Type, kBacnetIp);
    EXPECT_EQ(Headers(*f.ACG_BACnet_Read)[1 + R::Address], "IP Address");
    EXPECT_EQ(Headers(*f.ACG_BACnet_Write)[1 + W::Address], "IP Address");
    EXPECT_FALSE(f.ACG_BACnet_Write->isColumnHidden(1 + W::Address));
  });
  // A parameters file without a BACnet type element is treated as unreadable, so the message
  // appears again.
  WriteFile(app.workspace.ParGenPath(), "<Par_Gen><KNX_TYPE>0</KNX_TYPE></Par_Gen>");
  Open([](TFBACnetAccess&) {});
  EXPECT_EQ(dialogs.TakeMessages().size(), 1U);
}

// Only the read table's Property column carries a hint, which is the byte count of the property
// for the row's object type. Other columns and the write table show "".
TEST_F(BacnetAccessWindow, ReadTableHintsTheBytesOfTheProperty) {
  Open([](TFBACnetAccess& f) {
    SetRow(f.Tables.read, 0, kRead);
    SetRow(f.Tables.read, 1, With(kRead, {{R::ObjectType, "Analog Value"}}));
    SetRow(f.Tables.read, 2, With(kRead, {{R::ObjectType, "Accumulator"}, {R::Property, "PreScale (185)"}}));
    SetRow(f.Tables.read, 3, With(kRead, {{R::Property, "Polarity (84)"}}));
    SetRow(f.Tables.read, 4, With(kRead, {{R::ObjectType, ""}}));
    SetRow(f.Tables.write, 0, kWrite);
    PointGrid& read = *f.ACG_BACnet_Read;
    // The base row gives 4. The Accumulator's PreScale gives 5. An empty hint means that no count
    // is known, that the property does not belong to the type, or that the row has no type.
    EXPECT_EQ(Hint(read, 0, R::Property), "4");
    EXPECT_EQ(Hint(read, 1, R::Property), "");  // no count for the Present Value of an Analog Value
    EXPECT_EQ(Hint(read, 2, R::Property), "5");
    EXPECT_EQ(Hint(read, 3, R::Property), "");  // not accepted for the object type
    EXPECT_EQ(Hint(read, 4, R::Property), "");  // no object type
    EXPECT_EQ(Hint(read, 0, R::ObjectType), "");
    EXPECT_EQ(Hint(read, 0, R::NumByte), "");
    EXPECT_EQ(Hint(*f.ACG_BACnet_Write, 0, W::Property), "");
    // `Str_Hint_Read` returns the same text that the grid shows as a tooltip.
    EXPECT_EQ(f.Str_Hint_Read(0, R::Property), "4");
    EXPECT_EQ(f.Str_Hint_Write(0, W::Property), "");
  });
}

TEST_F(BacnetAccessWindow, InsertAndDeleteActOnTheActiveTab) {
  std::vector<Cells> reads;
  // Fills all 512 read rows with instances "1" to "512", so shifts can be traced by instance.
  for (int r = 0; r < 512; ++r) reads.push_back(With(kRead, {{R::Instance, ""}}));
  for (int r = 0; r < 512; ++r) reads[static_cast<std::size_t>(r)][R::Instance] = std::to_string(r + 1);
  SaveRows(reads, {kWrite, With(kWrite, {{W::Instance, "8"}})});
  Open([&](TFBACnetAccess& f) {
    // Insert Row on row 1 of the full read table loses row 512; the new row is empty but enabled.
    f.ACG_BACnet_Read->SetCurrentCell(0, R::Instance);
    // Inserting at row 0 of a full table moves every row down by one and drops the last row. Row 1
    // then holds "1", and row 511 holds "511", which was at row 510. The new row has 15 empty
    // cells except Enable "Y".
    f.Btn_InsRowClick();
    EXPECT_EQ(RowOf(f.Tables.read, 0), With(Cells(15), {{R::Enable, "Y"}}));
    EXPECT_EQ(f.Tables.read.Cell(1, R::Instance), "1");
    EXPECT_EQ(f.Tables.read.Cell(511, R::Instance), "511");
    EXPECT_EQ(f.ACG_BACnet_Read->CurrentRow(), 0U);

    // On the write tab, the write table only.
    f.PageControl->setCurrentIndex(1);
    f.ACG_BACnet_Write->SetCurrentCell(1, W::Instance);
    // On the write tab only the write table changes: the row with "8" moves from row 1 to row 2
    // while the read table keeps its rows.
    f.Btn_InsRowClick();
    EXPECT_EQ(RowOf(f.Tables.write, 1), With(Cells(19), {{W::Enable, "Y"}}));
    EXPECT_EQ(f.Tables.write.Cell(2, W::Instance), "8");
    EXPECT_EQ(f.Tables.read.Cell(1, R::Instance), "1");

    // The first question is answered no and the second yes. After the refusal row 0 still holds
    // `kWrite` with instance "7". After the deletion the inserted empty row moves up to row 0, "8"
    // moves to row 1, and the blank row appended at 511 has an empty Enable, unlike an inserted
    // row.
    dialogs.answers = {false, true};
    f.ACG_BACnet_Write->SetCurrentCell(0, W::Instance);
    f.Btn_DelRowClick();
    EXPECT_EQ(f.Tables.write.Cell(0, W::Instance), "7");
    f.Btn_DelRowClick();
    EXPECT_EQ(dialogs.TakeMessages(), (std::vector<std::string>{"Are you sure to delete the Row number 1",
                                                                "Are you sure to delete the Row number 1"}));
    EXPECT_EQ(RowOf(f.Tables.write, 0), With(Cells(19), {{W::Enable, "Y"}}));
    EXPECT_EQ(f.Tables.write.Cell(1, W::Instance), "8");
    EXPECT_EQ(f.Tables.write.Cell(511, W::Enable), "");
    EXPECT_EQ(f.Tables.read.Cell(1, R::Instance), "1");  // the read table is untouched

    // Back on the read tab: row 3 asked by its number.
    f.PageControl->setCurrentIndex(0);
    // The question numbers rows from 1, so row index 2 is asked as row 3. Before deletion rows 2
    // and 3 hold "2" and "3", so afterwards row 2 holds "3".
    f.ACG_BACnet_Read->SetCurrentCell(2, R::Instance);
    dialogs.answers = {true};
    f.Btn_DelRowClick();
    EXPECT_EQ(dialogs.LastMessage(), "Are you sure to delete the Row number 3");
    EXPECT_EQ(f.Tables.read.Cell(2, R::Instance), "3");
  });
}

TEST_F(BacnetAccessWindow, OkShowsTheFirstFailureInOrderAndSavesOnlyWhenAllPass) {
  SaveRows({kRead}, {kWrite});
  const std::string before = ReadFile(file);
  const int result = Open([&](TFBACnetAccess& f) {
    // The write tab is active, yet the read table is checked first and its error wins.
    f.PageControl->setCurrentIndex(1);
    // A disabled row is skipped by the checks, so its "bad" address is later saved unchanged.
    SetRow(f.Tables.read, 0, With(kRead, {{R::Enable, "N"}, {R::Address, "bad"}}));  // disabled: not checked
    SetRow(f.Tables.read, 1, With(kRead, {{R::MaxError, "65536"}}));
    SetRow(f.Tables.write, 0, With(kWrite, {{W::ObjectType, "Analog Value"}, {W::DataType, "Unsigned Int"}}));
    f.ACG_BACnet_Write->SetCurrentCell(0, W::Mnemonic);
    f.Btn_OKClick();
    // Max Err 65536 is over the limit. The window then switches to the failing table's tab and
    // selects the failing row.
    EXPECT_EQ(dialogs.LastMessage(), "Error in Read, row 2!! Max Err must be between 0 and 655535");
    // The failing row is shown: its table's tab comes to the front with the row selected.
    EXPECT_EQ(f.PageControl->currentIndex(), 0);
    EXPECT_EQ(f.ACG_BACnet_Read->CurrentRow(), 1U);
    EXPECT_TRUE(f.ACG_BACnet_Read->selectionModel()->isRowSelected(1, {}));
    f.Tables.read.SetCell(1, R::MaxError, "0");
    f.Btn_OKClick();
    // Once the read table passes, the Analog Value write row fails because it has data type
    // "Unsigned Int" and its type expects Real. The file keeps its content and the window stays
    // open at -1.
    EXPECT_EQ(dialogs.LastMessage(), "Error in Write, row 1!! Data Type is not correct. Aspected Data Type is Real");
    EXPECT_EQ(f.PageControl->currentIndex(), 1);
    EXPECT_TRUE(f.ACG_BACnet_Write->selectionModel()->isRowSelected(0, {}));
    EXPECT_EQ(ReadFile(file), before);
    EXPECT_EQ(f.result(), -1);

    // An "M" form with an empty address is refused with a message, and nothing is saved.
    f.Tables.write.SetCell(0, W::DataType, "Real");
    // The destination length "M2" needs address bytes; a single blank as the address gives too few
    // of them.
    SetRow(f.Tables.read, 1,
           With(kRead, {{R::EnableDestination, "Y"},
                        {R::DestinationNetwork, "5"},
                        {R::DestinationLength, "M2"},
                        {R::DestinationAddress, " "}}));
    f.Btn_OKClick();
    EXPECT_EQ(dialogs.LastMessage(), "Error in Read, row 2!! Destination Address has too few bytes");
    EXPECT_EQ(ReadFile(file), before);

    // "1,2" supplies the bytes, so OK shows no dialog, saves and closes the window as Accepted.
    f.Tables.read.SetCell(1, R::DestinationAddress, "1,2");
    dialogs.shown.clear();
    f.Btn_OKClick();
    EXPECT_TRUE(dialogs.shown.empty()) << dialogs.LastMessage();
  });
  EXPECT_EQ(result, QDialog::Accepted);
  BacnetAccessTable saved;
  ASSERT_TRUE(LoadBacnetAccess(file, saved).Ok());
  // Two read rows are saved: the disabled row kept as typed, and the corrected row with
  // destination address "1,2".
  EXPECT_EQ(saved.read.UsedRows(), 2U);
  EXPECT_EQ(saved.read.Cell(0, R::Address), "bad");
  EXPECT_EQ(saved.read.Cell(1, R::DestinationAddress), "1,2");
  EXPECT_EQ(saved.write.Cell(0, W::ObjectType), "Analog Value");
}

// Under MS/TP the address is a slave ID in 0 to 254: "0" passes on the read row and "255" fails on
// the write row.
TEST_F(BacnetAccessWindow, MstpAddressesAreCheckedAsSlaveIds) {
  SetBacnetType(kBacnetMstp);
  Open([&](TFBACnetAccess& f) {
    SetRow(f.Tables.read, 0, With(kRead, {{R::Address, "0"}}));
    SetRow(f.Tables.write, 0, With(kWrite, {{W::Address, "255"}}));
    f.Btn_OKClick();
    EXPECT_EQ(dialogs.LastMessage(), "Error in Write, row 1!! Slave ID must be between 0 and 254");
  });
}

// Cancel closes the window as Rejected without saving. The next opening loads the file again, so
// the edited mnemonic returns to the saved one and the write address stays empty, since no write
// rows were saved.
TEST_F(BacnetAccessWindow, CancelDropsTheEditsAndTheNextOpeningShowsTheFile) {
  SaveRows({kRead}, {});
  const int result = Open([](TFBACnetAccess& f) {
    f.Tables.read.SetCell(0, R::Mnemonic, "edited");
    f.Tables.write.SetCell(0, W::Address, "10.0.0.1");
    f.Btn_CancelClick();
  });
  EXPECT_EQ(result, QDialog::Rejected);
  Open([](TFBACnetAccess& f) {
    EXPECT_EQ(f.Tables.read.Cell(0, R::Mnemonic), "Temp - Room 1");
    EXPECT_EQ(f.Tables.write.Cell(0, W::Address), "");
  });
}

TEST_F(BacnetAccessWindow, AFileThatCannotBeLoadedIsReportedAndReplacedOnlyWhenTheUserAgrees) {
  // The XML lacks its closing root tag, so loading fails and the window reports "Cannot load"
  // while it opens.
  WriteFile(file, "<BACnet_Master_Access><BACnet_Read><row IP_Address_Slave_ID=\"1.2.3.4\"/></BACnet_Read>");
  const std::string before = ReadFile(file);
  const int result = Open([&](TFBACnetAccess& f) {
    const std::string message = dialogs.LastMessage();
    EXPECT_NE(message.find("Cannot load"), std::string::npos) << message;
    // OK asks before replacing a file that failed to load. The first answer is no, which leaves
    // the file as it was and keeps the window open. The second answer is yes, which saves the
    // shown rows and closes the window.
    dialogs.answers = {false, true};
    f.Btn_OKClick();
    EXPECT_EQ(dialogs.LastMessage(),
              file.string() + " could not be loaded when this window opened. Replace it with the rows shown?");
    EXPECT_EQ(ReadFile(file), before);
    EXPECT_EQ(f.result(), -1);
    f.Btn_OKClick();
  });
  EXPECT_EQ(result, QDialog::Accepted);
  EXPECT_NE(ReadFile(file), before);
  // A file that loads is saved without a question.
  Open([&](TFBACnetAccess& f) {
    dialogs.shown.clear();
    f.Btn_OKClick();
    EXPECT_TRUE(dialogs.shown.empty());
  });
}

// ---- Import EDE -------------------------------------------------------------------------------------------

// An Analog Input, a Binary Input and an Analog Output (commandable by its type, so marked for writing too).
const std::string kEde = kEdeHeader +
                         "k1;10;Temp;0;1;Room 1;;;;;;;;;;;\n"
                         "k2;10;Alarm;3;2;Fire;;;;N;;;;;;;\n"
                         "k3;10;Valve;1;3;Heating;;;;;;;;;;;\n";

// The EDE file is placed in an "EDE" folder while the remembered folder points to "start", so
// tests can see that the file dialog opens at the remembered folder and that the chosen file's
// folder replaces it.
class BacnetImportEde : public BacnetAccessWindow {
 protected:
  void SetUp() override {
    BacnetAccessWindow::SetUp();
    ede = WriteFile(dir / "EDE" / "plant.csv", kEde);
    app.settings.edeFolder = (dir / "start").string();
  }
  // Queues the import window's handling: `body` runs on it, then it closes with OK when `ok`.
  void ImportWindow(std::function<void(TFImportEDEFile&)> body, bool ok = true) {
    // Unlike `Open`, `body` is moved into the handler because the handler runs later, during
    // `Btn_Import_CSVClick`, after this helper has returned. With `ok` false the window is closed
    // with Cancel.
    dialogs.modal.push_back([body = std::move(body), ok](QDialog& w) {
      auto& f = dynamic_cast<TFImportEDEFile&>(w);
      f.setResult(-1);
      body(f);
      if (ok) {
        f.Btn_OKClick();
      } else {
        f.Btn_CancelClick();
      }
      return f.result();
    });
  }
  // Clearing every write mark keeps the import on the read table, since the Analog Output is
  // otherwise marked for writing by its type.
  static void ReadOnly(TFImportEDEFile& f) {
    for (TBACnet_Var& v : f.List_EDE_Var) v.write = false;
  }

  std::filesystem::path ede;
};

TEST_F(BacnetImportEde, ChosenObjectsFillTheReadTableFromPositionZero) {
  Open([&](TFBACnetAccess& f) {
    dialogs.files.push_back(QString::fromStdString(ede.string()));
    ImportWindow([](TFImportEDEFile& w) {
      EXPECT_EQ(w.App_BACnet_Type, kBacnetIp);
      ASSERT_EQ(w.List_EDE_Var.size(), 3U);
      ReadOnly(w);
      // The leading blank is kept in the imported address.
      w.E_ID_IP->setText(" 192.168.1.7");  // a leading blank passes the check and is kept
    });
    f.Btn_Import_CSVClick();
    // The file dialog opened at the remembered "start" folder; afterwards the setting holds the
    // chosen file's folder.
    EXPECT_EQ(dialogs.fileDialogFolders.back(), QString::fromStdString((dir / "start").string()));
    EXPECT_EQ(app.settings.edeFolder, (dir / "EDE").string());
    EXPECT_EQ(f.Tables.read.UsedRows(), 3U);
    EXPECT_EQ(f.Tables.write.UsedRows(), 0U);
    // An imported read row takes its object type from the EDE type, its instance from the file,
    // Present Value as property, the byte count, a poll time of 1000, and a mnemonic built as
    // name, " - ", description.
    EXPECT_EQ(RowOf(f.Tables.read, 0), (Cells{"Y", " 192.168.1.7", "Analog Input", "1", "Present Value (85)", "4", "N",
                                              "", "", "", "1000", "0", "0", "0", "Temp - Room 1"}));
    std::vector<std::string> positions, bytes;
    for (std::size_t r = 0; r < 3; ++r) {
      positions.push_back(f.Tables.read.Cell(r, R::Position));
      bytes.push_back(f.Tables.read.Cell(r, R::NumByte));
    }
    // Positions follow one another by byte count: 0, then 0 + 4 = 4, then 4 + 1 = 5.
    EXPECT_EQ(positions, (std::vector<std::string>{"0", "4", "5"}));
    EXPECT_EQ(bytes, (std::vector<std::string>{"4", "1", "4"}));
    // The grid shows the new rows; nothing is saved before OK.
    EXPECT_EQ(S(f.ACG_BACnet_Read->Model()
                    .data(f.ACG_BACnet_Read->Model().index(2, 1 + R::ObjectType), Qt::DisplayRole)
                    .toString()),
              "Analog Output");
    // Import changes only the window's tables; the access file is written only by OK.
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_EQ(dialogs.TakeMessages(), std::vector<std::string>{});
    // Its rows pass validation once the address is one.
    f.Btn_OKClick();
    EXPECT_EQ(dialogs.LastMessage(), "");
  });
  // The import window was shown once, from within the access window.
  EXPECT_EQ(dialogs.modalWindows, (std::vector<std::string>{"TFBACnetAccess", "TFImportEDEFile"}));
  EXPECT_TRUE(std::filesystem::exists(file));
}

TEST_F(BacnetImportEde, ImportStartsAfterTheFilledRowsAndOverwritesRowsBehindTheEnd) {
  SetBacnetType(kBacnetMstp);
  // Saved read rows end at bytes 10 + 4 = 14 and 0 + 2 = 2. The write row ends at 2 + 4 = 6.
  SaveRows({With(kRead, {{R::Address, "1"}, {R::Position, "10"}, {R::NumByte, "4"}}),
            With(kRead, {{R::Address, "1"}, {R::Position, "0"}, {R::NumByte, "2"}})},
           {With(kWrite, {{W::Address, "1"}, {W::Position, "2"}, {W::NumByte, "4"}})});
  Open([&](TFBACnetAccess& f) {
    // Row 4 lies behind the empty row 3: the import starts at row 3 and overwrites row 4, whose end counts.
    SetRow(f.Tables.read, 3, With(kRead, {{R::Address, "2"}, {R::Position, "20"}, {R::NumByte, "1"}}));
    dialogs.files.push_back(QString::fromStdString(ede.string()));
    ImportWindow([](TFImportEDEFile& w) {
      EXPECT_EQ(w.App_BACnet_Type, kBacnetMstp);
      w.E_ID_IP->setText("7");
    });
    f.Btn_Import_CSVClick();
    // The import starts at row 2, the first empty row, and overwrites row 3. Row 3's end, 20 + 1 =
    // 21, is the highest, so positions run 21, 21 + 4 = 25, 25 + 1 = 26.
    EXPECT_EQ(f.Tables.read.Cell(2, R::Position), "21");
    EXPECT_EQ(f.Tables.read.Cell(3, R::Position), "25");
    EXPECT_EQ(f.Tables.read.Cell(3, R::Mnemonic), "Alarm - Fire");
    EXPECT_EQ(f.Tables.read.Cell(4, R::Position), "26");
    EXPECT_EQ(f.Tables.read.UsedRows(), 5U);
    // The Analog Output was marked for writing too: after the write table's row 1, at 2 + 4.
    EXPECT_EQ(f.Tables.write.UsedRows(), 2U);
    // The Analog Output goes to the first empty write row, row 1, at position 6, with address "7",
    // data type Real and the write defaults shown.
    EXPECT_EQ(RowOf(f.Tables.write, 1), (Cells{"Y", "7", "Analog Output", "Real", "3", "Present Value (85)", "0", "4",
                                               "N", "", "", "", "N", "N", "1000", "0", "6", "0", "Valve - Heating"}));
  });
}

TEST_F(BacnetImportEde, CancelledOrMissingFilesChangeNoRow) {
  Open([&](TFBACnetAccess& f) {
    // The file dialog cancelled: nothing changes.
    f.Btn_Import_CSVClick();
    EXPECT_EQ(app.settings.edeFolder, (dir / "start").string());
    // A file that does not exist: the folder is remembered, the import window not shown.
    dialogs.files.push_back(QString::fromStdString((dir / "gone" / "none.csv").string()));
    // A missing file still updates the remembered folder, but the import window is not shown; the
    // single import window in the final list is the cancelled one below.
    f.Btn_Import_CSVClick();
    EXPECT_EQ(app.settings.edeFolder, (dir / "gone").string());
    EXPECT_EQ(dialogs.fileDialogFolders.back(), QString::fromStdString((dir / "start").string()));
    // The import window cancelled: the folder is remembered, the tables stay as they were.
    dialogs.files.push_back(QString::fromStdString(ede.string()));
    ImportWindow([](TFImportEDEFile& w) { w.E_ID_IP->setText("10.0.0.1"); }, false);
    f.Btn_Import_CSVClick();
    EXPECT_EQ(dialogs.fileDialogFolders.back(), QString::fromStdString((dir / "gone").string()));
    EXPECT_EQ(app.settings.edeFolder, (dir / "EDE").string());
    EXPECT_EQ(f.Tables.read.UsedRows(), 0U);
    EXPECT_EQ(f.Tables.write.UsedRows(), 0U);
  });
  EXPECT_EQ(dialogs.modalWindows, (std::vector<std::string>{"TFBACnetAccess", "TFImportEDEFile"}));
}

TEST_F(BacnetImportEde, ObjectsLeftOutOfAFullTableAreCountedInOneMessage) {
  // 511 rows at position 1436, so the imported row lands in row 511 at 1436 + 4 = 1440. The other
  // two read objects find no row.
  std::vector<Cells> reads(511, With(kRead, {{R::Position, "1436"}}));
  SaveRows(reads, {});
  Open([&](TFBACnetAccess& f) {
    dialogs.files.push_back(QString::fromStdString(ede.string()));
    ImportWindow([](TFImportEDEFile& w) { w.E_ID_IP->setText("10.0.0.1"); });
    f.Btn_Import_CSVClick();
    EXPECT_EQ(f.Tables.read.Cell(511, R::Position), "1440");
    // The write table is empty, so the Analog Output starts there at position 0.
    EXPECT_EQ(f.Tables.write.Cell(0, W::Position), "0");
    // One message gives both counts: the objects that found no row, and the row placed at byte
    // 1440, past 1439.
    EXPECT_EQ(dialogs.TakeMessages(),
              (std::vector<std::string>{"2 objects were not added to the read table: all of its 512 rows are in use.\n"
                                        "1 imported row of the read table reaches beyond byte 1439 of the exchange "
                                        "memory; change its Position before the converter can use it."}));
  });
}

// The same file imported twice: the second import adds the rows again and its one message names them, for
// the user to delete; a file read by its column titles imports the same way.
TEST_F(BacnetImportEde, RepeatedObjectsAreNamedInTheMessage) {
  const std::filesystem::path comma =
      WriteFile(dir / "EDE" / "comma.csv",
                "PROJECT_NAME,Plant\nVERSION_OF_REFERENCEFILE,1\nTIMESTAMP_OF_LAST_CHANGE,x\nAUTHOR_OF_LAST_CHANGE,x\n"
                "VERSION_OF_LAYOUT,2.1\n#keyname,device-object-instance,object-name,object-type,object-instance\n"
                "k1,10,Temp,0,1\n");
  Open([&](TFBACnetAccess& f) {
    for (int i = 0; i < 2; ++i) {
      dialogs.files.push_back(QString::fromStdString(ede.string()));
      ImportWindow([](TFImportEDEFile& w) { w.E_ID_IP->setText("10.0.0.1"); });
      f.Btn_Import_CSVClick();
    }
    // Importing the same three objects twice gives 3 + 3 read rows. The single message counts the
    // 3 repeated read rows and the 1 repeated write row, the Analog Output.
    EXPECT_EQ(f.Tables.read.UsedRows(), 6U);
    EXPECT_EQ(dialogs.TakeMessages(),
              (std::vector<std::string>{"3 imported rows of the read table repeat objects already in it (same address, "
                                        "object type, instance and property); delete the rows you do not need.\n"
                                        "1 imported row of the write table repeats an object already in it (same "
                                        "address, object type, instance and property); delete the row you do not "
                                        "need."}));
    dialogs.files.push_back(QString::fromStdString(comma.string()));
    ImportWindow([](TFImportEDEFile& w) {
      EXPECT_EQ(w.L_Reading->text().toStdString(), "read as comma-separated, column titles on line 6");
      w.E_ID_IP->setText("10.0.0.1");
    });
    f.Btn_Import_CSVClick();
    EXPECT_EQ(f.Tables.read.UsedRows(), 7U);
    // Without a description, the mnemonic is the name followed by " - ".
    EXPECT_EQ(f.Tables.read.Cell(6, R::Mnemonic), "Temp - ");
    EXPECT_EQ(dialogs.TakeMessages().size(), 1U);  // Temp 1 of 10.0.0.1 once more
  });
}

}  // namespace
}  // namespace kp::test
