// The PROFINET XML window: its texts, the name composed on OK, the save dialog and the overwrite question
// (nothing is ever written), and the window reached from the main window's family list.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>

#include "app/ui/MainWindowFixture.h"
#include "family/profinet/ProfinetFileName.h"
#include "family/profinet/ui/UProfinetFileName.h"
#include "family/ui/FamilyWindows.h"
#include "support/ScriptedDialogs.h"
#include "support/TempDir.h"

namespace kp::test {
namespace {

using std::chrono::day;
using std::chrono::month;
using std::chrono::year;
using std::chrono::year_month_day;

// Converting through UTF-16 keeps non-ASCII path parts, so these paths compare equal with the
// QStrings the scripted dialogs record.
QString QPath(const std::filesystem::path& path) { return QString::fromStdU16String(path.u16string()); }

// The names of the files in a folder tree, to show that nothing was written.
std::vector<std::filesystem::path> Listing(const std::filesystem::path& folder) {
  // Lists files and folders of the whole tree, sorted so two listings match however the directory
  // iterator orders them.
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  return files;
}

class ProfinetWindow : public testing::Test {
 protected:
  void SetUp() override {
    app.texts.LoadDefaultTexts();
    // The configuration's folder dir/PROJECTS/Plant must exist, since the save dialog is expected
    // to start inside it.
    std::filesystem::create_directories(project);
    app.workspace = Workspace::ForProgramDir(dir.Path());
    // Opening the configuration "Plant" makes its folder the place where the composed name is
    // offered.
    app.workspace.OpenConfiguration("Plant");
    // Created on 9 January 2013, a day that is not today.
    window = std::make_unique<TFProfinetFileName>(app, dialogs, year_month_day{year{2013}, month{1}, day{9}});
  }
  // Types `userPart` and presses OK.
  void Confirm(const char* userPart) {
    // UTF-8 text goes in as typed; click() runs the OK handler at once, so the results can be
    // checked on the next line.
    window->E_XML_User->setText(QString::fromUtf8(userPart));
    window->Btn_OK->click();
  }

  TempDir dir;
  // Declared after dir because its initializer uses dir, and members are built in declaration
  // order.
  std::filesystem::path project = dir / "PROJECTS" / "Plant";
  AppState app;
  ScriptedDialogs dialogs;
  std::unique_ptr<TFProfinetFileName> window;
};

TEST_F(ProfinetWindow, TextsAndFixedParts) {
  EXPECT_EQ(S(window->windowTitle()), "PROFINET XML File Name");
  EXPECT_EQ(S(window->L_SW_Code->text()), "KP40318");
  EXPECT_EQ(S(window->L_SW_Desc->text()), "Create the PROFINET XML GSD File");
  EXPECT_EQ(S(window->L_Select_Name->text()), "Select the PROFINET XML File Name");
  EXPECT_EQ(S(window->L_FixPart_1->text()), "Fixed Part");
  EXPECT_EQ(S(window->L_UsedPart->text()), "User Part");
  EXPECT_EQ(S(window->L_FixPart_2->text()), "Fixed Part");
  EXPECT_EQ(S(window->Btn_OK->text()), "OK");
  EXPECT_EQ(S(window->Btn_Cancel->text()), "Cancel");
  EXPECT_EQ(S(window->L_XML_Fix1->text()), "GSDML-V2.25-Quorvane-");
  EXPECT_EQ(S(window->L_XML_Fix2->text()), "-20130109.xml");
  // The window keeps a fixed size.
  EXPECT_EQ(window->size(), QSize(540, 205));
}

// The date part is the one of the window's creation, whenever OK is pressed; OK closes with the OK result
// and offers the composed name in the configuration's folder.
TEST_F(ProfinetWindow, OkComposesTheNameAndOffersItInTheConfigurationFolder) {
  struct Case {
    const char* userPart;
    const char* name;
  };
  for (const Case& c :
       {Case{"Hall3", "GSDML-V2.25-Quorvane-_Hall3-20130109.xml"},
        Case{"_Hall3", "GSDML-V2.25-Quorvane-_Hall3-20130109.xml"}, Case{"  ", "GSDML-V2.25-Quorvane--20130109.xml"}}) {
    // Setting Rejected before each press proves that OK itself set Accepted.
    window->setResult(QDialog::Rejected);
    dialogs.fileDialogFolders.clear();
    Confirm(c.userPart);
    EXPECT_EQ(window->result(), QDialog::Accepted) << c.userPart;
    EXPECT_EQ(window->Name_File_XML, c.name);
    // Exactly one save dialog is offered, starting at the composed name inside the configuration's
    // folder.
    ASSERT_EQ(dialogs.fileDialogFolders.size(), 1U);
    EXPECT_EQ(dialogs.fileDialogFolders[0], QPath(project / c.name));
    // Save dialog cancelled: no target, no question.
    EXPECT_TRUE(window->Target_File_XML.empty());
  }
  // No scripted file was supplied, so every save dialog was cancelled, and no question or message
  // appeared.
  EXPECT_TRUE(dialogs.shown.empty());
}

TEST_F(ProfinetWindow, TheTargetKeepsTheComposedNameInTheChosenFolder) {
  const std::filesystem::path other = dir / "elsewhere";
  std::filesystem::create_directories(other);
  // The name typed in the save dialog is dropped; only its folder is kept, joined with the
  // composed name.
  dialogs.files.emplace_back(QPath(other / "typed-in-the-dialog.xml"));
  const auto before = Listing(dir.Path());
  Confirm("Hall3");
  EXPECT_EQ(window->Target_File_XML, other / "GSDML-V2.25-Quorvane-_Hall3-20130109.xml");
  EXPECT_TRUE(dialogs.shown.empty());  // no such file yet: no question
  // Choosing a target writes nothing.
  EXPECT_EQ(Listing(dir.Path()), before);
}

TEST_F(ProfinetWindow, AnExistingFileIsAskedAboutAndNeverReplaced) {
  const std::filesystem::path existing = WriteFile(project / "GSDML-V2.25-Quorvane-_Hall3-20130109.xml", "mine");
  const auto before = Listing(dir.Path());
  // Both answers are tried, one scripted file and one answer per round; even "yes" leaves the
  // existing file's content as it was.
  for (const bool answer : {true, false}) {
    dialogs.files.emplace_back(QPath(existing));
    dialogs.answers.push_back(answer);
    Confirm("Hall3");
    ASSERT_EQ(dialogs.shown.size(), 1U);
    EXPECT_EQ(dialogs.shown[0].kind, ScriptedDialogs::Kind::Question);
    EXPECT_EQ(dialogs.shown[0].text, "File already exists! Do you want to overwrite the file?");
    dialogs.shown.clear();
    EXPECT_EQ(ReadFile(existing), "mine");
    EXPECT_EQ(Listing(dir.Path()), before);
  }
}

TEST_F(ProfinetWindow, CancelClosesWithoutASaveDialog) {
  window->E_XML_User->setText(QStringLiteral("Hall3"));
  window->Btn_Cancel->click();
  // Cancel neither composes a name nor opens a save dialog.
  EXPECT_EQ(window->result(), QDialog::Rejected);
  EXPECT_TRUE(window->Name_File_XML.empty());
  EXPECT_TRUE(dialogs.fileDialogFolders.empty());
}

// Through the main window's family list: the gate, then the whole sequence up to the question.
using ProfinetFromMainWindow = MainWindowFixture;

TEST_F(ProfinetFromMainWindow, ReachedFromTheFamilyListUnderTheGate) {
  // Dates are taken before and after the window is built, so the test still passes if midnight
  // falls in between; the date part must match one of them.
  const year_month_day dayBefore = LocalDateToday();
  StartWithPlantOpen();
  window->EnableFamily();
  const year_month_day dayAfter = LocalDateToday();
  TFProfinetFileName* profinet = nullptr;
  int row = -1;
  // The family list and FFamily share indices, so the position of the PROFINET window in FFamily
  // is its row in LB_Family.
  for (std::size_t i = 0; i < window->FFamily.size(); ++i) {
    if (auto* found = dynamic_cast<TFProfinetFileName*>(window->FFamily[i])) {
      profinet = found;
      row = static_cast<int>(i);
    }
  }
  ASSERT_NE(profinet, nullptr);
  EXPECT_EQ(S(window->LB_Family->item(row)->text()), "PROFINET XML");
  const std::string datePart = S(profinet->L_XML_Fix2->text());
  EXPECT_TRUE(datePart == ProfinetDatePart(dayBefore) || datePart == ProfinetDatePart(dayAfter)) << datePart;

  const std::filesystem::path project = dir / "PROJECTS" / "Plant";
  const std::string name = "GSDML-V2.25-Quorvane-_Hall3" + datePart;
  WriteFile(project / name, "mine");
  // The scripted modal run types the user part and presses OK on the window that the main window
  // shows.
  dialogs.modal.emplace_back([](QDialog& shown) {
    auto& form = dynamic_cast<TFProfinetFileName&>(shown);
    form.E_XML_User->setText(QStringLiteral("Hall3"));
    form.Btn_OK->click();
    return form.result();
  });
  // Only the folder of this choice is used, so the target becomes project/name, which already
  // exists, and the overwrite question follows.
  dialogs.files.emplace_back(QPath(project / "x.xml"));
  dialogs.answers.push_back(true);
  // Emitting itemClicked runs the whole sequence synchronously: modal window, save dialog,
  // question.
  emit window->LB_Family->itemClicked(window->LB_Family->item(row));
  EXPECT_EQ(dialogs.modalWindows, (std::vector<std::string>{"TFProfinetFileName"}));
  EXPECT_EQ(dialogs.fileDialogFolders, (std::vector<QString>{QPath(project / name)}));
  EXPECT_EQ(dialogs.TakeMessages(),
            (std::vector<std::string>{"File already exists! Do you want to overwrite the file?"}));
  // Even with "yes" to the question, the existing file keeps its content.
  EXPECT_EQ(ReadFile(project / name), "mine");
}

}  // namespace
}  // namespace kp::test
