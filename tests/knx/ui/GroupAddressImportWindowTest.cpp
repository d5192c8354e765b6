// "Import Group Addresses" in the KNX table window: the export chosen through Dialogs, the import window's
// grid, marks, filters and row defaults, the rows OK adds, the one message about those left out, and nothing
// saved before the table window's own OK.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include "app/ui/MainWindowFixture.h"
#include "knx/KnxAccess.h"
#include "knx/ui/UImportGroupAddresses.h"
#include "knx/ui/UKNXAccess.h"
#include "table/ui/PointGrid.h"

namespace kp::test {
namespace {

using C = KnxColumn;
using Cells = std::vector<std::string>;

// A tab-separated export with quoted fields. The dashed rows are ranges and supply the path names,
// such as "Light / Hall", shown in the grid. The five complete addresses become the import
// window's list, and 1/0/3 has an empty datapoint type.
constexpr const char* kExport =
    "\"Group name\"\t\"Address\"\t\"Central\"\t\"Unfiltered\"\t\"Description\"\t\"DatapointType\"\t\"Security\"\n"
    "\"Light\"\t\"1/-/-\"\t\"\"\t\"\"\t\"\"\t\"\"\t\"Auto\"\n"
    "\"Hall\"\t\"1/0/-\"\t\"\"\t\"\"\t\"\"\t\"\"\t\"Auto\"\n"
    "\"Hall switch\"\t\"1/0/1\"\t\"\"\t\"\"\t\"\"\t\"DPST-1-1\"\t\"Auto\"\n"
    "\"Hall temp\"\t\"1/0/2\"\t\"\"\t\"\"\t\"\"\t\"DPST-9-1\"\t\"Auto\"\n"
    "\"Hall note\"\t\"1/0/3\"\t\"\"\t\"\"\t\"\"\t\"\"\t\"Auto\"\n"
    "\"Kitchen\"\t\"1/1/-\"\t\"\"\t\"\"\t\"\"\t\"\"\t\"Auto\"\n"
    "\"Kitchen dim\"\t\"1/1/1\"\t\"\"\t\"\"\t\"\"\t\"DPST-3-7\"\t\"Auto\"\n"
    "\"Kitchen level\"\t\"1/1/2\"\t\"\"\t\"\"\t\"\"\t\"DPST-5-1\"\t\"Auto\"\n";

// Row 1 already uses 1/0/2 at bytes 0 .. 3.
const Cells kExisting = {"Y", "1.1.40", "1/0/2", "Write", "Low", "None", "N", "N",
                         "N", "Y",      "N",     "0",     "0",   "No",   "4", "Existing"};

// Each test starts with the plant open, the export written, and a Par_Gen naming 1.1.40. The table
// file holds kExisting in row 1, and saved keeps that file's text so each test can show the file
// was not rewritten.
class GroupAddressImportWindow : public MainWindowFixture {
 protected:
  void SetUp() override {
    StartWithPlantOpen();
    form = window->FKNXAccess;
    ASSERT_NE(form, nullptr);
    file = app.workspace.KnxAccessPath();
    exportFile = WriteFile(app.workspace.projectDir / "exports" / "ga.csv", kExport);
    WriteFile(app.workspace.ParGenPath(), "<Par_Gen><KNX_ID_DEV>1.1.40</KNX_ID_DEV></Par_Gen>");
    PointTable table(KnxWriteSchema());
    for (std::size_t c = 0; c < kExisting.size(); ++c) table.SetCell(0, c, kExisting[c]);
    ASSERT_EQ(SaveKnxAccess(file, table), std::nullopt);
    saved = ReadFile(file);
  }
  // Queues the handler for the KNX table window, then clicks the main window's button.
  // setResult(-1) first lets a later result check tell whether OK or Cancel closed the window.
  void Open(std::function<void(TFKNXAccess&)> body) {
    dialogs.modal.push_back([&, body](QDialog& w) {
      auto& f = dynamic_cast<TFKNXAccess&>(w);
      f.setResult(-1);
      body(f);
      return f.result();
    });
    window->Btn_KNX_Access->click();
  }
  // Queues the import window's handling: `body` runs on it, then it closes with OK when `ok`.
  void ImportWindow(std::function<void(TFImportGroupAddresses&)> body, bool ok = true) {
    // Queued from inside the table window's handler, before Btn_Import_GAClick, so it is waiting
    // when the import window opens.
    dialogs.modal.push_back([body = std::move(body), ok](QDialog& w) {
      auto& f = dynamic_cast<TFImportGroupAddresses&>(w);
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
  // Maps the List_GA indexes that the range and text filters leave visible to their addresses.
  static std::vector<std::string> ShownAddresses(const TFImportGroupAddresses& w) {
    std::vector<std::string> addresses;
    for (const std::size_t k : w.ShownRows()) addresses.push_back(w.List_GA[k].entry.address);
    return addresses;
  }
  // Reads the display text through the grid's model, which is what a user sees, not the List_GA
  // entries.
  static std::string GridText(TFImportGroupAddresses& w, int row, int column) {
    QAbstractItemModel& m = *w.ACG_GA->model();
    return S(m.data(m.index(row, column), Qt::DisplayRole).toString());
  }

  TFKNXAccess* form = nullptr;
  std::filesystem::path file, exportFile;
  std::string saved;
};

TEST_F(GroupAddressImportWindow, ChosenAddressesBecomeRowsSavedOnlyByTheTablesOk) {
  Open([&](TFKNXAccess& f) {
    EXPECT_EQ(S(f.Btn_Import_GA->text()), "Import Group Addresses");
    dialogs.files.push_back(QString::fromStdString(exportFile.string()));
    ImportWindow([](TFImportGroupAddresses& w) {
      EXPECT_EQ(S(w.windowTitle()), "Import KNX Group Addresses");
      ASSERT_EQ(w.List_GA.size(), 5u);
      EXPECT_EQ(S(w.E_SourceAdd->text()), "1.1.40");
      EXPECT_EQ(S(w.CB_APCI->currentText()), "Write");
      EXPECT_EQ(S(w.CB_Priority->currentText()), "Low");
      // The grid: address, name, range path, type and the row it would become; 1/0/2 is in the table, 1/0/3
      // has no type: both are marked and start unchosen.
      EXPECT_EQ(w.ACG_GA->model()->rowCount(), 5);
      EXPECT_EQ((Cells{GridText(w, 1, GaGridColumn::Address), GridText(w, 1, GaGridColumn::Name),
                       GridText(w, 1, GaGridColumn::Range), GridText(w, 1, GaGridColumn::Dpt),
                       GridText(w, 1, GaGridColumn::BitMode), GridText(w, 1, GaGridColumn::Length),
                       GridText(w, 1, GaGridColumn::Format), GridText(w, 1, GaGridColumn::Note)}),
                (Cells{"1/0/2", "Hall temp", "Light / Hall", "DPST-9-1", "No", "2", "Float16 to Float32", "in table"}));
      EXPECT_EQ(GridText(w, 2, GaGridColumn::Note), "unknown type");
      std::vector<bool> chosen;
      for (const auto& item : w.List_GA) chosen.push_back(item.chosen);
      EXPECT_EQ(chosen, (std::vector<bool>{true, false, false, true, true}));

      // Filters: by range, then by text within it.
      w.CB_Range->setCurrentText("Light / Kitchen");
      EXPECT_EQ(ShownAddresses(w), (Cells{"1/1/1", "1/1/2"}));
      w.E_Filter->setText("LEVEL");
      EXPECT_EQ(ShownAddresses(w), (Cells{"1/1/2"}));
      // Only List_GA[4] (1/1/2) is still shown under both filters, so only that entry is unchosen.
      w.Btn_UnselectAllClick();  // only the shown address
      w.CB_Range->setCurrentIndex(0);
      w.E_Filter->clear();
      EXPECT_EQ(ShownAddresses(w).size(), 5u);
      // A click on a mark goes through the model; Select All passes over the address in the table.
      QAbstractItemModel& m = *w.ACG_GA->model();
      m.setData(m.index(0, GaGridColumn::Import), Qt::Unchecked, Qt::CheckStateRole);
      EXPECT_FALSE(w.List_GA[0].chosen);
      // After Select All and the two unchecks below, OK adds exactly 1/0/1 and 1/1/1, as the table
      // checks show.
      w.Btn_SelectAllClick();
      EXPECT_FALSE(w.List_GA[1].chosen);
      m.setData(m.index(2, GaGridColumn::Import), Qt::Unchecked, Qt::CheckStateRole);
      m.setData(m.index(4, GaGridColumn::Import), Qt::Unchecked, Qt::CheckStateRole);
      // These window defaults reach every added row, as the Priority, OnTimer and Poll Time cells
      // of row 2 show.
      w.CB_Priority->setCurrentText("Normal");
      w.CK_OnTimer->setChecked(true);
      w.E_PollTime->setText("500");
    });
    f.Btn_Import_GAClick();
    // The file dialog starts in the project folder, and afterwards gaFolder holds the export's
    // folder.
    EXPECT_EQ(dialogs.fileDialogFolders.back(), QString::fromStdString(app.workspace.projectDir.string()));
    EXPECT_EQ(app.settings.gaFolder, (app.workspace.projectDir / "exports").string());
    EXPECT_EQ(dialogs.TakeMessages(), Cells{});
    // The existing row plus the two chosen addresses.
    EXPECT_EQ(f.Table.UsedRows(), 3u);
    EXPECT_EQ(
        (Cells{f.Table.Cell(1, C::SourceAddress), f.Table.Cell(1, C::DestinationAddress), f.Table.Cell(1, C::Priority),
               f.Table.Cell(1, C::OnTimer), f.Table.Cell(1, C::PollTime), f.Table.Cell(1, C::Position),
               f.Table.Cell(1, C::BitMode), f.Table.Cell(1, C::Length), f.Table.Cell(1, C::Mnemonic)}),
        (Cells{"1.1.40", "1/0/1", "Normal", "Y", "500", "4", "0", "1", "Hall switch"}));
    EXPECT_EQ((Cells{f.Table.Cell(2, C::DestinationAddress), f.Table.Cell(2, C::Position), f.Table.Cell(2, C::BitMode),
                     f.Table.Cell(2, C::Length)}),
              (Cells{"1/1/1", "4", "1", "4"}));
    // The import changes only the in-memory table; the file keeps the SetUp text until the table
    // window's OK below.
    EXPECT_EQ(ReadFile(file), saved) << "nothing saved before the table window's OK";
    f.Btn_OKClick();
  });
  EXPECT_EQ(dialogs.TakeMessages(), Cells{});
  PointTable table(KnxWriteSchema());
  // Reloading from the file shows that the table window's OK wrote the imported rows.
  LoadKnxAccess(file, table);
  EXPECT_EQ(table.UsedRows(), 3u);
  EXPECT_EQ(table.Cell(2, C::Mnemonic), "Kitchen dim");
}

TEST_F(GroupAddressImportWindow, RowsThatDoNotFitAreCountedInOneMessage) {
  // A remembered folder is where the next file dialog starts, as checked below.
  app.settings.gaFolder = (app.workspace.projectDir / "elsewhere").string();
  Open([&](TFKNXAccess& f) {
    // 511 rows in use: one row is left for the four chosen addresses.
    for (std::size_t r = 1; r + 1 < kKnxRows; ++r) {
      for (std::size_t c = 0; c < kExisting.size(); ++c) f.Table.SetCell(r, c, kExisting[c]);
      f.Table.SetCell(r, C::DestinationAddress, "2/0/" + std::to_string(r % 256));
    }
    dialogs.files.push_back(QString::fromStdString(exportFile.string()));
    // Adds 1/0/3, which has no type, to the three chosen by default, making four chosen for one
    // free row.
    ImportWindow([](TFImportGroupAddresses& w) { w.List_GA[2].chosen = true; });
    f.Btn_Import_GAClick();
    EXPECT_EQ(dialogs.fileDialogFolders.back(),
              QString::fromStdString((app.workspace.projectDir / "elsewhere").string()));
    EXPECT_EQ(f.Table.UsedRows(), kKnxRows);
    // 1/0/1, first in list order, takes the last row. 1/1/1 and 1/1/2 do not fit, and 1/0/3 is
    // counted for its type, all in a single message.
    EXPECT_EQ(f.Table.Cell(kKnxRows - 1, C::DestinationAddress), "1/0/1");
    EXPECT_EQ(dialogs.TakeMessages(),
              Cells{"3 group addresses were left out: 2 do not fit into the KNX table (512 rows, bytes 0 .. 1438), 1 "
                    "without a known datapoint type."});
    // Cancel discards the filled table, so the file still matches saved.
    f.Btn_CancelClick();
  });
  EXPECT_EQ(ReadFile(file), saved);
}

TEST_F(GroupAddressImportWindow, BadExportsAndBadDefaultsChangeNothing) {
  // A file with no address text at all.
  const auto junk = WriteFile(app.workspace.projectDir / "junk.csv", "no addresses\n");
  Open([&](TFKNXAccess& f) {
    dialogs.files.push_back(QString::fromStdString(junk.string()));
    // Counting modal windows shows whether the import window opened.
    const std::size_t windows = dialogs.modalWindows.size();
    f.Btn_Import_GAClick();
    EXPECT_EQ(dialogs.modalWindows.size(), windows) << "the import window is not shown";
    const Cells messages = dialogs.TakeMessages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("no group addresses could be read"), std::string::npos) << messages[0];

    // A cancelled file dialog opens no window and shows no message.
    dialogs.files.push_back(std::nullopt);  // the file dialog cancelled
    f.Btn_Import_GAClick();
    EXPECT_EQ(dialogs.modalWindows.size(), windows);

    dialogs.files.push_back(QString::fromStdString(exportFile.string()));
    // With ok false, the handler closes the window with Cancel after its checks.
    ImportWindow(
        [&](TFImportGroupAddresses& w) {
          w.E_SourceAdd->setText("1/2/3");
          w.Btn_OKClick();
          // The result is still the -1 set before, so OK refused the group address and the window
          // did not close.
          EXPECT_EQ(w.result(), -1) << "a group address is no Source Add: the window stays open";
          EXPECT_EQ(dialogs.TakeMessages(), Cells{"The Source Add is not a valid individual KNX address."});
        },
        false);
    f.Btn_Import_GAClick();
    // Only the SetUp row remains, since neither the bad export nor the cancelled import added
    // rows.
    EXPECT_EQ(f.Table.UsedRows(), 1u);
    f.Btn_CancelClick();
  });
  EXPECT_EQ(ReadFile(file), saved);
}

}  // namespace
}  // namespace kp::test
