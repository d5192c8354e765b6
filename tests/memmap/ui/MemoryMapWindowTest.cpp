// The exchange-memory map window on the offscreen platform: opened from the main window under --family, from
// the BACnet window and from the KNX window; its findings, the names of a byte's rows, the row a finding
// selects in its table window, and Arrange BACnet (a question first; the file, or the BACnet window's tables).
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <functional>
#include <string>
#include <vector>

#include "app/ui/MainWindowFixture.h"
#include "bacnet/ui/UBACnetAccess.h"
#include "knx/KnxAccess.h"
#include "knx/ui/UKNXAccess.h"
#include "memmap/ui/UMemoryMap.h"
#include "table/ui/PointGrid.h"

namespace kp::test {
namespace {

using R = BacnetReadColumn;

struct Place {
  const char* position;
  const char* size;
};

std::vector<std::string> Items(const QListWidget& list) {
  std::vector<std::string> items;
  items.reserve(static_cast<std::size_t>(list.count()));
  for (int i = 0; i < list.count(); ++i) items.push_back(S(list.item(i)->text()));
  return items;
}

class MemoryMapWindow : public MainWindowFixture {
 protected:
  void SetUp() override { StartWithPlantOpen(); }

  void SaveBacnet(const std::vector<Place>& read) {
    BacnetAccessTable tables(kBacnetIp);
    for (std::size_t row = 0; row < read.size(); ++row) {
      tables.read.SetCell(row, R::Address, "10.0.0.1");
      tables.read.SetCell(row, R::Position, read[row].position);
      tables.read.SetCell(row, R::StartBit, "0");
      tables.read.SetCell(row, R::NumByte, read[row].size);
    }
    ASSERT_FALSE(SaveBacnetAccess(app.workspace.BACnetAccessPath(), tables));
  }
  void SaveKnx(const std::vector<Place>& rows) {
    PointTable table(KnxWriteSchema());
    for (std::size_t row = 0; row < rows.size(); ++row) {
      table.SetCell(row, KnxColumn::SourceAddress, "1.1.1");
      table.SetCell(row, KnxColumn::Position, rows[row].position);
      table.SetCell(row, KnxColumn::BitMode, "No");
      table.SetCell(row, KnxColumn::Length, rows[row].size);
    }
    ASSERT_FALSE(SaveKnxAccess(app.workspace.KnxAccessPath(), table));
  }

  // The map of the main window's --family list, opened from the list; `body` runs while it is shown.
  void OpenFromFamilyList(const std::function<void(TFMemoryMap&)>& body) {
    window->EnableFamily();
    std::size_t index = window->FFamily.size();
    for (std::size_t i = 0; i < window->FFamily.size(); ++i) {
      if (dynamic_cast<TFMemoryMap*>(window->FFamily[i]) != nullptr) index = i;
    }
    ASSERT_LT(index, window->FFamily.size());
    dialogs.modal.emplace_back([&body](QDialog& w) {
      body(dynamic_cast<TFMemoryMap&>(w));
      return 0;
    });
    window->Family_Click(index);
  }
};

TEST_F(MemoryMapWindow, ShowsTheFindingsAndNamesTheRowsOfAByte) {
  SaveBacnet({{"0", "4"}, {"2", "2"}});
  SaveKnx({{"0", "4"}});
  const std::string before = ReadFile(app.workspace.BACnetAccessPath());
  OpenFromFamilyList([&](TFMemoryMap& map) {
    EXPECT_EQ(Items(*map.LB_Findings),
              (std::vector<std::string>{"BACnet_Read row 1: overlaps BACnet_Read row 2 on bytes 2 to 3",
                                        "BACnet_Read row 1: pairs with KNX_in_Write row 1 on bytes 0 to 3",
                                        "BACnet_Read row 2: pairs with KNX_in_Write row 1 on bytes 2 to 3"}));
    EXPECT_EQ(S(map.L_Summary->text()), "3 rows, 4 bytes used, 1 overlaps");
    map.Img_MapHover(3);
    EXPECT_EQ(S(map.L_Byte->text()), "Byte 3: BACnet_Read row 1, BACnet_Read row 2, KNX_in_Write row 1");
    EXPECT_EQ(map.Img_Map->toolTip(), map.L_Byte->text());
    map.Img_MapHover(900);
    EXPECT_EQ(S(map.L_Byte->text()), "Byte 900: unused");
    map.Img_MapClick(1);  // the first finding about a row at byte 1
    EXPECT_EQ(map.LB_Findings->currentRow(), 0);
  });
  EXPECT_EQ(dialogs.modalWindows, (std::vector<std::string>{"TFMemoryMap"}));
  EXPECT_TRUE(dialogs.shown.empty());
  EXPECT_EQ(ReadFile(app.workspace.BACnetAccessPath()), before);  // a view: nothing written
}

TEST_F(MemoryMapWindow, AFindingOpensItsTableWindowWithTheRowSelected) {
  SaveBacnet({{"0", "4"}, {"2", "2"}});
  SaveKnx({{"0", "4"}, {"100", "1"}});
  int bacnetRow = -1;
  int knxRow = -1;
  OpenFromFamilyList([&](TFMemoryMap& map) {
    const std::vector<std::string> items = Items(*map.LB_Findings);
    ASSERT_EQ(items.back(), "KNX_in_Write row 2: no BACnet row uses byte 100");
    dialogs.modal.emplace_back([&](QDialog& w) {  // the BACnet window, opened from the map
      auto& form = dynamic_cast<TFBACnetAccess&>(w);
      EXPECT_EQ(form.PageControl->currentIndex(), 0);
      bacnetRow = form.ACG_BACnet_Read->currentIndex().row();
      return 0;
    });
    dialogs.modal.emplace_back([&](QDialog& w) {  // then the KNX window
      knxRow = dynamic_cast<TFKNXAccess&>(w).ACG_KNX_in_Write->currentIndex().row();
      return 0;
    });
    map.LB_FindingsClick(2);  // BACnet_Read row 2 pairs with KNX_in_Write row 1
    map.LB_FindingsClick(static_cast<int>(items.size()) - 1);
  });
  // The map was opened first; the table windows were opened from it.
  EXPECT_EQ(dialogs.modalWindows, (std::vector<std::string>{"TFMemoryMap", "TFBACnetAccess", "TFKNXAccess"}));
  EXPECT_EQ(bacnetRow, 1);
  EXPECT_EQ(knxRow, 1);
}

TEST_F(MemoryMapWindow, ArrangeAsksBeforeWritingTheBacnetFile) {
  SaveBacnet({{"0", "4"}, {"0", "4"}});
  const std::string before = ReadFile(app.workspace.BACnetAccessPath());
  dialogs.answers = {false, true};
  OpenFromFamilyList([&](TFMemoryMap& map) {
    map.Btn_Arrange->click();  // No
    EXPECT_EQ(ReadFile(app.workspace.BACnetAccessPath()), before);
    map.Btn_Arrange->click();  // Yes
    EXPECT_FALSE(map.Map().HasOverlap());
    map.Btn_Arrange->click();  // nothing left to move: no question
  });
  const std::vector<std::string> messages = dialogs.TakeMessages();
  ASSERT_EQ(messages.size(), 3U);
  EXPECT_EQ(messages[0],
            "Move 1 BACnet rows as listed and save BACnet_Master_Access.xml?\n\n"
            "BACnet_Read row 2: Position 0 to 4");
  EXPECT_EQ(messages[2], "No BACnet row needs to move.");
  BacnetAccessTable saved(kBacnetIp);
  ASSERT_TRUE(LoadBacnetAccess(app.workspace.BACnetAccessPath(), saved).Ok());
  EXPECT_EQ(saved.read.Cell(1, R::Position), "4");
}

// From the BACnet window the map shows that window's rows as they stand, and an arrangement goes into them:
// the window's OK saves it, the file is not touched.
TEST_F(MemoryMapWindow, FromTheBacnetWindowTheMapWorksOnItsTables) {
  SaveBacnet({{"0", "4"}});
  const std::string before = ReadFile(app.workspace.BACnetAccessPath());
  dialogs.answers = {true};
  std::vector<std::string> findings;
  std::string shownPosition;
  int selectedRow = -1;
  dialogs.modal.emplace_back([&](QDialog& w) {
    auto& form = dynamic_cast<TFBACnetAccess&>(w);
    form.Tables.read.SetCell(1, R::Address, "10.0.0.2");  // an edit not yet saved: a second row on bytes 0..3
    form.Tables.read.SetCell(1, R::Position, "0");
    form.Tables.read.SetCell(1, R::NumByte, "4");
    form.ACG_BACnet_Read->ShowRow(7);
    form.PageControl->setCurrentIndex(1);
    dialogs.modal.emplace_back([&](QDialog& m) {
      auto& map = dynamic_cast<TFMemoryMap&>(m);
      findings = Items(*map.LB_Findings);
      map.LB_FindingsClick(0);
      selectedRow = form.ACG_BACnet_Read->currentIndex().row();
      EXPECT_EQ(form.PageControl->currentIndex(), 0);
      map.Btn_Arrange->click();
      return 0;
    });
    form.Btn_MemoryMap->click();
    shownPosition = S(form.ACG_BACnet_Read->Model().index(1, static_cast<int>(R::Position) + 1).data().toString());
    return 0;
  });
  window->Btn_Set_BACnet_Access->click();
  ASSERT_FALSE(findings.empty());
  EXPECT_EQ(findings[0], "BACnet_Read row 1: overlaps BACnet_Read row 2 on bytes 0 to 3");
  EXPECT_EQ(selectedRow, 0);
  EXPECT_EQ(shownPosition, "4");
  EXPECT_EQ(ReadFile(app.workspace.BACnetAccessPath()), before);
}

TEST_F(MemoryMapWindow, FromTheKnxWindowAFindingSelectsItsKnxRow) {
  SaveKnx({{"0", "4"}, {"2", "1"}});
  int selectedRow = -1;
  std::vector<std::string> findings;
  dialogs.modal.emplace_back([&](QDialog& w) {
    auto& form = dynamic_cast<TFKNXAccess&>(w);
    dialogs.modal.emplace_back([&](QDialog& m) {
      auto& map = dynamic_cast<TFMemoryMap&>(m);
      findings = Items(*map.LB_Findings);
      map.LB_FindingsClick(0);
      selectedRow = form.ACG_KNX_in_Write->currentIndex().row();
      return 0;
    });
    form.ACG_KNX_in_Write->ShowRow(5);
    form.Btn_MemoryMap->click();
    return 0;
  });
  window->Btn_KNX_Access->click();
  ASSERT_FALSE(findings.empty());
  EXPECT_EQ(findings[0], "KNX_in_Write row 1: overlaps KNX_in_Write row 2 on byte 2");
  EXPECT_EQ(selectedRow, 0);
}

TEST(MapCellsTest, PointsLieOnTheirByteCells) {
  const int cell = MapCells::kCell;
  EXPECT_EQ(MapCells::ByteAt({0, 0}), 0U);
  EXPECT_EQ(MapCells::ByteAt({cell * 47 + cell - 1, 0}), 47U);
  EXPECT_EQ(MapCells::ByteAt({0, cell}), 48U);
  EXPECT_EQ(MapCells::ByteAt({cell * 47, cell * 29}), 1439U);
  EXPECT_EQ(MapCells::ByteAt({cell * 48, 0}), std::nullopt);
  EXPECT_EQ(MapCells::ByteAt({0, cell * 30}), std::nullopt);
  EXPECT_EQ(MapCells::ByteAt({-1, 3}), std::nullopt);
}

}  // namespace
}  // namespace kp::test
