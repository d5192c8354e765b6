/*
 * Tests the EDE import window on its own, outside the access window. The fixture builds the window
 * with the default texts and scripted dialogs and writes a three-object EDE file. `Open` queues a
 * handler and calls `Execute` with a path and a BACnet type; `Execute` reads the file into
 * `List_EDE_Var` and the grid, then shows the window modally so the handler can act on it. The
 * same window object is reused across openings, so tests can check what it keeps between imports,
 * such as the typed address, and what it replaces, such as the object list.
 */
#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

#include "app/AppState.h"
#include "bacnet/BacnetFixtures.h"
#include "bacnet/ui/UImportEDEFile.h"
#include "support/ScriptedDialogs.h"
#include "support/TempDir.h"

namespace kp::test {
namespace {

using G = EdeGridColumn;

const std::string& kHeader = kEdeHeader;

// Rows 1 to 3: an Analog Input (read only), an Analog Output (commandable by its type), a Binary Input.
const std::string kThreeObjects = kHeader +
                                  "k1;10;Temp;0;1;Room 1;;;;;;;;;;;\n"
                                  "k2;10;Valve;1;2;Heating;;;;;;;;;;;\n"
                                  "k3;10;Alarm;3;3;Fire;;;;N;;;;;;;\n";

// Each test gets a fresh temporary folder, application state, scripted dialogs and window.
class ImportEdeWindow : public testing::Test {
 protected:
  void SetUp() override {
    // The texts are loaded before the window is built, so its captions are the default ones that
    // the tests compare.
    app.texts.LoadDefaultTexts();
    form = std::make_unique<TFImportEDEFile>(app, dialogs);
    file = WriteFile(dir / "plant.csv", kThreeObjects);
  }

  // Opens the window on `path` and runs `body` on it; returns the window's result.
  int Open(const std::filesystem::path& path, std::int32_t bacnetType,
           const std::function<void(TFImportEDEFile&)>& body) {
    // The handler is queued before `Execute`, which shows the window modally and runs the next
    // queued handler. A result of -1 marks a window closed by neither OK nor Cancel.
    dialogs.modal.emplace_back([&](QDialog& w) {
      auto& f = dynamic_cast<TFImportEDEFile&>(w);
      f.setResult(-1);
      body(f);
      return f.result();
    });
    return form->Execute(path, bacnetType);
  }

  // Grid columns here are the `G` values directly; no column mapping is applied.
  QAbstractItemModel& Model() { return *form->ACG_EDE_Var->model(); }
  Qt::CheckState Box(int row, int column) {
    return Model().data(Model().index(row, column), Qt::CheckStateRole).value<Qt::CheckState>();
  }
  // A click on a check box of data row `row` (0-based) that sets it to `state`.
  bool Click(int row, int column, Qt::CheckState state) {
    return Model().setData(Model().index(row, column), state, Qt::CheckStateRole);
  }
  std::string Cell(int row, int column) { return Model().data(Model().index(row, column)).toString().toStdString(); }

  TempDir dir;
  AppState app;
  ScriptedDialogs dialogs;
  std::unique_ptr<TFImportEDEFile> form;
  std::filesystem::path file;
};

TEST_F(ImportEdeWindow, ShowsTheObjectsWithTheirInitialMarks) {
  // Type 0 selects BACnet/IP; the body only checks captions and headers.
  Open(file, 0, [&](TFImportEDEFile& f) {
    EXPECT_EQ(f.windowTitle().toStdString(), "Import BACnet EDE File");
    EXPECT_EQ(f.L_SW_Desc->text().toStdString(), "Import EDE File of a BACnet Slave");
    EXPECT_EQ(f.L_ID_IP->text().toStdString(), "ID or IP address of the BACnet device");
    EXPECT_EQ(f.Btn_SelectAll->text().toStdString(), "Select All");
    EXPECT_EQ(f.Btn_UnselectAll->text().toStdString(), "Unselect All");
    const char* headers[] = {"N",           "Import",   "Read",        "Write",       "Name",
                             "Object Type", "Instance", "Description", "Commandable", "Device"};
    for (int c = 0; c < G::Count; ++c) {
      EXPECT_EQ(Model().headerData(c, Qt::Horizontal, Qt::DisplayRole).toString().toStdString(), headers[c]);
    }
  });
  ASSERT_EQ(Model().rowCount(), 3);
  ASSERT_EQ(form->List_EDE_Var.size(), 3U);
  EXPECT_EQ(form->ReadStatus(), EdeStatus::Objects);
  EXPECT_TRUE(dialogs.shown.empty());
  struct Row {
    const char* n;
    const char* name;
    const char* type;
    const char* instance;
    const char* description;
    Qt::CheckState write, commandable;
  };
  // Import and Read start checked on every object, while Write and Commandable start checked only
  // on the Analog Output, type 1.
  const Row rows[] = {{"1", "Temp", "0", "1", "Room 1", Qt::Unchecked, Qt::Unchecked},
                      {"2", "Valve", "1", "2", "Heating", Qt::Checked, Qt::Checked},
                      {"3", "Alarm", "3", "3", "Fire", Qt::Unchecked, Qt::Unchecked}};
  for (int r = 0; r < 3; ++r) {
    SCOPED_TRACE(r);
    EXPECT_EQ(Cell(r, G::N), rows[r].n);
    EXPECT_EQ(Box(r, G::Import), Qt::Checked);
    EXPECT_EQ(Box(r, G::Read), Qt::Checked);
    EXPECT_EQ(Box(r, G::Write), rows[r].write);
    EXPECT_EQ(Cell(r, G::Name), rows[r].name);
    EXPECT_EQ(Cell(r, G::ObjectType), rows[r].type);
    EXPECT_EQ(Cell(r, G::Instance), rows[r].instance);
    EXPECT_EQ(Cell(r, G::Description), rows[r].description);
    EXPECT_EQ(Box(r, G::Commandable), rows[r].commandable);
    // The marks are check boxes the user sets; the object's own columns cannot be edited.
    for (int c : {G::Import, G::Read, G::Write})
      EXPECT_TRUE(Model().flags(Model().index(r, c)) & Qt::ItemIsUserCheckable);
    for (int c : {G::N, G::Name, G::ObjectType, G::Instance, G::Description, G::Commandable}) {
      EXPECT_FALSE(Model().flags(Model().index(r, c)) & (Qt::ItemIsUserCheckable | Qt::ItemIsEditable)) << c;
    }
  }
}

TEST_F(ImportEdeWindow, MarksAndTheWriteGuard) {
  Open(file, 0, [&](TFImportEDEFile&) {
    // Import and Read follow the box.
    EXPECT_TRUE(Click(0, G::Import, Qt::Unchecked));
    EXPECT_TRUE(Click(2, G::Read, Qt::Unchecked));
    // Write on a commandable object: off and on again.
    EXPECT_TRUE(Click(1, G::Write, Qt::Unchecked));
    EXPECT_FALSE(form->List_EDE_Var[1].write);
    EXPECT_TRUE(Click(1, G::Write, Qt::Checked));
    // Write on an object that is only read: refused, the box shows "N" again.
    EXPECT_FALSE(Click(2, G::Write, Qt::Checked));
    EXPECT_EQ(dialogs.TakeMessages(), std::vector<std::string>{"Error line 3!! The Variable is only in read"});
    EXPECT_EQ(dialogs.shown.size(), 0U);
    EXPECT_EQ(Box(2, G::Write), Qt::Unchecked);
    // Clearing the Write box of such an object is no error.
    EXPECT_TRUE(Click(0, G::Write, Qt::Unchecked));
    EXPECT_TRUE(dialogs.shown.empty());
    // The commandable column is no mark.
    EXPECT_FALSE(Click(0, G::Commandable, Qt::Checked));
  });
  // After the window closes, the list keeps each accepted click: row 0 is not imported and not
  // written, and row 2 is not read.
  const std::vector<TBACnet_Var>& list = form->List_EDE_Var;
  EXPECT_FALSE(list[0].import);
  EXPECT_TRUE(list[0].read);
  EXPECT_FALSE(list[0].write);
  EXPECT_FALSE(list[0].commandable);
  EXPECT_TRUE(list[1].import && list[1].read && list[1].write);
  EXPECT_TRUE(list[2].import);
  EXPECT_FALSE(list[2].read);
  EXPECT_FALSE(list[2].write);
}

// The same marks through the grid itself: the space key on a check box goes through the cell's delegate.
TEST_F(ImportEdeWindow, MarksThroughTheGrid) {
  Open(file, 0, [&](TFImportEDEFile& f) {
    f.show();
    // The window is shown so the view handles the key. The current index is moved to the cell
    // first because the space key acts on the current cell.
    const auto press = [&](int row, int column) {
      f.ACG_EDE_Var->setCurrentIndex(Model().index(row, column));
      QKeyEvent key(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
      QApplication::sendEvent(f.ACG_EDE_Var, &key);
    };
    press(1, G::Write);
    EXPECT_FALSE(f.List_EDE_Var[1].write);
    EXPECT_EQ(Box(1, G::Write), Qt::Unchecked);
    press(0, G::Read);
    EXPECT_FALSE(f.List_EDE_Var[0].read);
    press(0, G::Write);
    EXPECT_EQ(dialogs.TakeMessages(), std::vector<std::string>{"Error line 1!! The Variable is only in read"});
    EXPECT_FALSE(f.List_EDE_Var[0].write);
    EXPECT_EQ(Box(0, G::Write), Qt::Unchecked);
    f.hide();
  });
}

TEST_F(ImportEdeWindow, SelectAndUnselectAllTouchOnlyTheImportMarks) {
  Open(file, 0, [&](TFImportEDEFile& f) {
    Click(0, G::Read, Qt::Unchecked);
    Click(1, G::Import, Qt::Unchecked);
    // Unselect All and Select All change only the Import marks; the Read and Write marks set
    // before stay.
    f.Btn_UnselectAll->click();
    for (int r = 0; r < 3; ++r) EXPECT_EQ(Box(r, G::Import), Qt::Unchecked);
    for (const TBACnet_Var& v : f.List_EDE_Var) EXPECT_FALSE(v.import);
    f.Btn_SelectAll->click();
    for (int r = 0; r < 3; ++r) EXPECT_EQ(Box(r, G::Import), Qt::Checked);
    f.Btn_UnselectAll->click();
    f.E_ID_IP->setText(QStringLiteral("192.168.0.20"));
    f.Btn_OK->click();
  });
  EXPECT_EQ(form->result(), QDialog::Accepted);
  // Unselect All then OK: nothing is chosen for the import; Read and Write kept their marks.
  const std::vector<TBACnet_Var>& list = form->List_EDE_Var;
  for (const TBACnet_Var& v : list) EXPECT_FALSE(v.import);
  EXPECT_FALSE(list[0].read);
  EXPECT_TRUE(list[1].read);
  EXPECT_TRUE(list[1].write);
  EXPECT_FALSE(list[2].write);
}

TEST_F(ImportEdeWindow, AddressCheckOnOk) {
  struct Case {
    std::int32_t type;
    const char* address;
    const char* message;  // "" when OK closes the window
  };
  // Type 0 needs four dotted parts with no trailing blank. Type 1 needs a slave ID in 0 to 254, so
  // an empty or dotted text fails. Type 2 accepts an empty address. A failure shows one message
  // and keeps the window open at -1.
  const Case cases[] = {
      {0, "192.168.0.10", ""},
      {0, "192.168.0", "Error!! IP Address is not correct"},
      {0, "", "Error!! IP Address is not correct"},
      {0, "192.168.0.10 ", "Error!! IP Address is not correct"},
      {1, "254", ""},
      {1, "0", ""},
      {1, "255", "Error!! Slave ID must be between 0 and 254"},
      {1, "192.168.0.10", "Error!! Slave ID must be between 0 and 254"},
      {1, "", "Error!! Slave ID must be between 0 and 254"},
      {2, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.type) + " \"" + c.address + "\"");
    const int result = Open(file, c.type, [&](TFImportEDEFile& f) {
      f.E_ID_IP->setText(QString::fromUtf8(c.address));
      f.Btn_OK->click();
    });
    if (*c.message == '\0') {
      EXPECT_EQ(result, QDialog::Accepted);
      EXPECT_TRUE(dialogs.TakeMessages().empty());
    } else {
      EXPECT_EQ(result, -1);  // the window stays open
      EXPECT_EQ(dialogs.TakeMessages(), std::vector<std::string>{c.message});
    }
  }
}

TEST_F(ImportEdeWindow, AddressKeptAndListReplacedBetweenImports) {
  Open(file, 0, [&](TFImportEDEFile& f) {
    f.E_ID_IP->setText(QStringLiteral(" 192.168.0.10"));
    Click(0, G::Import, Qt::Unchecked);
    // Cancel keeps the typed address in the field for the next opening.
    f.Btn_CancelClick();
  });
  EXPECT_EQ(form->result(), QDialog::Rejected);
  const std::filesystem::path other = WriteFile(dir / "other.csv", kHeader + "k;1;Fan;4;9;Supply;;;;;;;;;;;\n");
  // The second `Execute` replaces the list and the grid with the new file's single object, marked
  // for import. The address comes back exactly as typed, leading blank included.
  Open(other, 2, [&](TFImportEDEFile& f) {
    EXPECT_EQ(f.E_ID_IP->text().toStdString(), " 192.168.0.10");
    f.Btn_OK->click();
  });
  EXPECT_EQ(form->result(), QDialog::Accepted);
  EXPECT_EQ(form->DeviceAddress(), " 192.168.0.10");  // exactly as typed
  ASSERT_EQ(form->List_EDE_Var.size(), 1U);
  EXPECT_EQ(form->List_EDE_Var[0].object_name, "Fan");
  EXPECT_TRUE(form->List_EDE_Var[0].import);
  EXPECT_EQ(Model().rowCount(), 1);
}

// Files often describe several devices: the grid shows each object's device, the window says which reading
// found the objects, and the device list marks the objects of one device for the import.
TEST_F(ImportEdeWindow, DevicesAndTheReadingUsed) {
  // The quoted description contains a comma and is read as one field, "Supply, east"; the objects
  // belong to devices 10 and 20.
  const std::filesystem::path two = WriteFile(
      dir / "two.csv",
      "PROJECT_NAME,Plant\nVERSION_OF_REFERENCEFILE,1\nTIMESTAMP_OF_LAST_CHANGE,x\nAUTHOR_OF_LAST_CHANGE,x\n"
      "VERSION_OF_LAYOUT,2.1\n"
      "#keyname,device-object-instance,object-name,object-type,object-instance,description,present-value-default,"
      "min-present-value,max-present-value,commandable\n"
      "k1,10,Temp,0,1,Room,,,,N\nk2,20,Valve,1,2,Heating,,,,Y\nk3,10,Fan,4,3,\"Supply, east\",,,,\n");
  Open(two, 0, [&](TFImportEDEFile& f) {
    EXPECT_EQ(f.L_Reading->text().toStdString(), "read as comma-separated, column titles on line 6");
    ASSERT_EQ(Model().rowCount(), 3);
    EXPECT_EQ(Cell(0, G::Device), "10");
    EXPECT_EQ(Cell(1, G::Device), "20");
    EXPECT_EQ(Cell(2, G::Description), "Supply, east");
    EXPECT_EQ(f.Devices(), (std::vector<std::int32_t>{10, 20}));
    // The combo box holds a prompt at index 0, then one entry per device with its object count.
    ASSERT_EQ(f.CB_Device->count(), 3);
    EXPECT_EQ(f.CB_Device->itemText(1).toStdString(), "Device 10 (2 objects)");
    EXPECT_EQ(f.CB_Device->itemText(2).toStdString(), "Device 20 (1 objects)");
    // Choosing device 20 marks its objects alone; read and write marks stay.
    f.CB_DeviceChange(2);
    EXPECT_EQ(Box(0, G::Import), Qt::Unchecked);
    EXPECT_EQ(Box(1, G::Import), Qt::Checked);
    EXPECT_EQ(Box(2, G::Import), Qt::Unchecked);
    EXPECT_EQ(Box(2, G::Write), Qt::Checked);
    f.CB_DeviceChange(0);  // the prompt changes nothing
    EXPECT_EQ(Box(1, G::Import), Qt::Checked);
    EXPECT_EQ(Box(0, G::Import), Qt::Unchecked);
    // Selecting device 10 marks Temp and Fan, the two objects that are imported after OK.
    f.SelectDevice(10);
    f.E_ID_IP->setText(QStringLiteral("10.0.0.1"));
    f.Btn_OK->click();
  });
  std::vector<std::string> chosen;
  for (const TBACnet_Var& v : form->List_EDE_Var) {
    if (v.import) chosen.push_back(v.object_name);
  }
  EXPECT_EQ(chosen, (std::vector<std::string>{"Temp", "Fan"}));
  // The strict reading says so too; a file without objects says why.
  Open(file, 0, [&](TFImportEDEFile& f) {
    EXPECT_EQ(f.L_Reading->text().toStdString(), "read as EDE file, marks \"# mandatory\" on line 7, data from line 9");
    EXPECT_EQ(f.CB_Device->count(), 2);
  });
}

TEST_F(ImportEdeWindow, FileWithoutObjectsShowsAnEmptyRowAndSaysWhy) {
  struct Case {
    const char* name;
    std::string text;
    EdeStatus status;
  };
  // Each file fails at a different stage: too few lines, no mandatory marks line, no data lines,
  // or only a row whose object type is not among those the window lists.
  const Case cases[] = {
      {"short.csv", "PROJECT_NAME;x\n#mandatory;mandatory\n", EdeStatus::TooFewLines},
      {"nomarks.csv", "a\nb\nc\nd\ne\nf\ng\nh\nk;1;n;0;1;\n", EdeStatus::NoMandatoryLine},
      {"nodata.csv", kHeader, EdeStatus::NoDataLines},
      {"devices.csv", kHeader + "k;1;Dev;8;1;;;;;;;;;;;;\n", EdeStatus::NoKnownObjects},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::filesystem::path path = WriteFile(dir / c.name, c.text);
    const int result = Open(path, 0, [&](TFImportEDEFile& f) {
      // The grid shows one empty numbered row that cannot be checked, so Select All and clicks
      // change nothing.
      EXPECT_EQ(Model().rowCount(), 1);
      EXPECT_EQ(Cell(0, G::N), "1");
      EXPECT_EQ(Cell(0, G::Name), "");
      EXPECT_FALSE(Model().flags(Model().index(0, G::Import)) & Qt::ItemIsUserCheckable);
      EXPECT_FALSE(Click(0, G::Import, Qt::Checked));
      f.Btn_SelectAll->click();
      f.E_ID_IP->setText(QStringLiteral("10.0.0.1"));
      f.Btn_OK->click();
    });
    // OK still accepts with an empty list. The single Information message names the file, and
    // `ReadStatus` gives the reason.
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_TRUE(form->List_EDE_Var.empty());
    EXPECT_EQ(form->ReadStatus(), c.status);
    ASSERT_EQ(dialogs.shown.size(), 1U);
    EXPECT_EQ(dialogs.shown[0].kind, ScriptedDialogs::Kind::Information);
    EXPECT_NE(dialogs.shown[0].text.find(c.name), std::string::npos) << dialogs.shown[0].text;
    dialogs.shown.clear();
  }
}

}  // namespace
}  // namespace kp::test
