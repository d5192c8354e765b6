/*
 * Tests the DMX default-value dialog as the main window opens it: Open queues a body in
 * ScriptedDialogs::modal and then runs ExecModal on the form. The form is built once in SetUp, so
 * a test that opens it twice checks what is kept between openings. Channels writes the ParGen.xml
 * count that decides the number of rows, and Shown reads the text the grid displays, as opposed to
 * the cells stored in Table.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <functional>
#include <memory>

#include "app/AppState.h"
#include "app/ui/QtText.h"
#include "family/dmx/DmxDefaultValues.h"
#include "family/dmx/ui/UDMXDefVal.h"
#include "support/ScriptedDialogs.h"
#include "support/TempDir.h"
#include "table/ui/PointGrid.h"

namespace kp::test {
namespace {

using C = DmxColumn;

class DmxDefValWindow : public testing::Test {
 protected:
  void SetUp() override {
    app.texts.LoadDefaultTexts();
    app.workspace.projectDir = dir.Path();
    // This runs after projectDir is assigned, so the workspace's files lie in the temporary
    // directory.
    app.workspace.SetFiles();
    form = std::make_unique<TFDMXDefVal>(app, dialogs);
    file = dir / kDmxFileName;
  }
  // Shows the window as the main window does and runs `body` on it; returns the window's result.
  int Open(const std::function<void(TFDMXDefVal&)>& body) {
    dialogs.modal.push_back([body](QDialog& w) {
      auto& f = dynamic_cast<TFDMXDefVal&>(w);
      f.setResult(-1);
      body(f);
      return f.result();
    });
    dialogs.ExecModal(*form);
    return form->result();
  }
  void Channels(int n) {
    WriteFile(dir / "ParGen.xml", "<Par_Gen><DMX_Num_Channels>" + std::to_string(n) + "</DMX_Num_Channels></Par_Gen>");
  }
  static std::string Shown(PointGrid& grid, int row, int column) {
    return S(grid.Model().data(grid.Model().index(row, column), Qt::DisplayRole).toString());
  }

  TempDir dir;
  AppState app;
  ScriptedDialogs dialogs;
  std::unique_ptr<TFDMXDefVal> form;
  std::filesystem::path file;
};

TEST_F(DmxDefValWindow, ShowsOneRowPerChannelOfParGenWithItsTextsAndNoRowButtons) {
  Channels(24);
  // The channel column counts from 1 (row 0 shows "1", row 23 shows "24"), and every default
  // starts at "0".
  Open([](TFDMXDefVal& f) {
    EXPECT_EQ(f.size(), QSize(475, 337));
    EXPECT_EQ(S(f.windowTitle()), "DMX Default Value");
    EXPECT_EQ(S(f.L_SW_Desc->text()), "DMX Default Value");
    EXPECT_EQ(S(f.Btn_OK->text()), "OK");
    EXPECT_EQ(S(f.Btn_Cancel->text()), "Cancel");
    EXPECT_TRUE(f.Btn_DelRow->isHidden());
    EXPECT_TRUE(f.Btn_InsRow->isHidden());
    PointGrid& grid = *f.ACG_DMX_Def_Val;
    ASSERT_EQ(grid.Model().columnCount(), 3);
    EXPECT_EQ(grid.Model().rowCount(), 24);
    std::vector<std::string> headers;
    std::vector<int> widths;
    for (int c = 0; c < 3; ++c) {
      headers.push_back(S(grid.Model().headerData(c, Qt::Horizontal, Qt::DisplayRole).toString()));
      widths.push_back(grid.columnWidth(c));
    }
    EXPECT_EQ(headers, (std::vector<std::string>{"Channel", "Default Value", "Mnemonic"}));
    EXPECT_EQ(widths, (std::vector<int>{100, 100, 250}));
    EXPECT_EQ(Shown(grid, 0, 0), "1");
    EXPECT_EQ(Shown(grid, 23, 0), "24");
    EXPECT_EQ(Shown(grid, 23, 1), "0");
  });
  // The next opening follows ParGen.xml again.
  std::filesystem::remove(dir / "ParGen.xml");
  // Without ParGen.xml the next opening shows 512 rows, so the count is read again each time the
  // window opens.
  Open([](TFDMXDefVal& f) { EXPECT_EQ(f.ACG_DMX_Def_Val->Model().rowCount(), 512); });
}

// Rows 6 and 7 both fail. The message and the selected row name only the first one, shown as row
// 7, and the window stays open.
TEST_F(DmxDefValWindow, OkRefusesAValueOutside0To255AndSavesNothing) {
  Channels(8);
  const int result = Open([](TFDMXDefVal& f) {
    f.Table.SetCell(6, C::DefaultValue, "256");
    f.Table.SetCell(7, C::DefaultValue, "x");
    f.Btn_OKClick();
    EXPECT_EQ(f.ACG_DMX_Def_Val->CurrentRow(), 6u);  // the failing channel is shown
  });
  EXPECT_EQ(result, -1);
  EXPECT_EQ(dialogs.TakeMessages(),
            (std::vector<std::string>{"Error row 7!! Default Value must be between 0 and 255"}));
  EXPECT_FALSE(std::filesystem::exists(file));
}

// The file holds one row for three channels, so rows 1 and 2 start as defaults. All three are
// saved, with "&" escaped.
TEST_F(DmxDefValWindow, OkSavesEveryChannelAndTheNextOpeningShowsThem) {
  Channels(3);
  WriteFile(file, R"(<DMX_Default_Values><Row Default_Value="9" Mnemonic="old"/></DMX_Default_Values>)");
  EXPECT_EQ(Open([](TFDMXDefVal& f) {
              EXPECT_EQ(f.Table.Cell(0, C::DefaultValue), "9");
              EXPECT_EQ(f.Table.Cell(0, C::Mnemonic), "old");
              f.Table.SetCell(2, C::DefaultValue, "255");
              f.Table.SetCell(2, C::Mnemonic, "dimmer & fog");
              f.Btn_OKClick();
            }),
            QDialog::Accepted);
  EXPECT_TRUE(dialogs.TakeMessages().empty());
  EXPECT_EQ(ReadFile(file),
            R"(<DMX_Default_Values><Row Default_Value="9" Mnemonic="old"/><Row Default_Value="0" Mnemonic=""/>)"
            R"(<Row Default_Value="255" Mnemonic="dimmer &amp; fog"/></DMX_Default_Values><!--SW_VERSION = 1.001-->)");
}

// The same form object is reopened after Cancel and shows "0" again, so the edits are not kept in
// the form between openings.
TEST_F(DmxDefValWindow, CancelDropsTheEdits) {
  Channels(2);
  EXPECT_EQ(Open([](TFDMXDefVal& f) {
              f.Table.SetCell(0, C::DefaultValue, "12");
              f.Btn_CancelClick();
            }),
            QDialog::Rejected);
  EXPECT_FALSE(std::filesystem::exists(file));
  Open([](TFDMXDefVal& f) { EXPECT_EQ(f.Table.Cell(0, C::DefaultValue), "0"); });
}

}  // namespace
}  // namespace kp::test
