// "Update Device" in the main window: compile, write both bank files, then the update window or a message.
#include <QLabel>
#include <QPushButton>

#include "app/ui/MainWindowFixture.h"
#include "compiler/ProjectFixture.h"
#include "update_device/ui/UBootTCP.h"

namespace kp::test {
namespace {

// The fixture creates the project's bin folder and a settings file that names "Plant" as the last
// project, which is the folder `project` points at.
class UpdateDevice : public MainWindowFixture {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(project / "bin");
    WriteFile(dir / "Tessarin.xml",
              "<Conf_Settings><lastproj><projectname>Plant</projectname></lastproj></Conf_Settings>");
  }
  // Presses the button; the update window, when it opens, records its bank type and is cancelled.
  void Press() {
    // The handler is queued before the click because the update window opens modally inside the
    // click.
    dialogs.modal.push_back([this](QDialog& shown) {
      auto& update = dynamic_cast<TFBootTCP&>(shown);
      shownBankType = update.Bank_Type_Update;
      // Recording the count here shows which messages came before the window rather than after it.
      messagesBeforeWindow = dialogs.shown.size();
      // Rejecting cancels the update, so no transfer starts.
      return QDialog::Rejected;
    });
    window->Btn_CreateBin->click();
  }
  bool Written(const char* name) const { return std::filesystem::exists(project / "bin" / name); }

  // The base fixture's members are initialized before this one, so `dir` is already set when this
  // path is built.
  std::filesystem::path project = dir / "PROJECTS" / "Plant";
  // -100 stays in place when the update window never opens.
  int shownBankType = -100;
  std::size_t messagesBeforeWindow = 0;
};

// An empty project still gives a 2048-byte bank1 and a 10240-byte bank2 of zeros, with bank type
// 0.
TEST_F(UpdateDevice, ConfigurationWithoutFilesCompilesAndOpensTheUpdateWindow) {
  Start();
  Press();
  EXPECT_TRUE(dialogs.shown.empty()) << dialogs.LastMessage();
  EXPECT_EQ(dialogs.modalWindows, (std::vector<std::string>{"TFBootTCP"}));
  EXPECT_EQ(shownBankType, 0);
  EXPECT_EQ(window->Bank_Type, 0);
  EXPECT_EQ(ReadFile(project / "bin" / "bank1.bin").size(), 2048U);
  EXPECT_EQ(ReadFile(project / "bin" / "bank2.bin"), std::string(10240, '\0'));
}

// The sample project adds 5 records of 48 bytes after bank2's 10240 fixed bytes. A second press
// must reproduce both files byte for byte.
TEST_F(UpdateDevice, HandsTheBankTypeToTheUpdateWindowAndGivesIdenticalFilesEachTime) {
  WriteSampleProject(project);
  WriteParGen(project, {{"BACnet_Master_Type", "1"}});
  Start();
  Press();
  EXPECT_EQ(shownBankType, 1);
  const std::string bank1 = ReadFile(project / "bin" / "bank1.bin");
  const std::string bank2 = ReadFile(project / "bin" / "bank2.bin");
  EXPECT_EQ(bank2.size(), 10240U + 5 * 48);
  Press();
  EXPECT_EQ(dialogs.modalWindows.size(), 2U);
  EXPECT_EQ(ReadFile(project / "bin" / "bank1.bin"), bank1);
  EXPECT_EQ(ReadFile(project / "bin" / "bank2.bin"), bank2);
}

// Bank type 3 still writes both files, but an error is shown instead of the update window.
TEST_F(UpdateDevice, BankTypeOutside0To2WritesBothFilesAndShowsTheError) {
  WriteParGen(project, {{"BACnet_Master_Type", "3"}});
  Start();
  Press();
  ASSERT_EQ(dialogs.shown.size(), 1U);
  EXPECT_EQ(dialogs.shown[0].kind, ScriptedDialogs::Kind::Error);
  EXPECT_EQ(dialogs.shown[0].text, "Error with banks created!");
  EXPECT_TRUE(dialogs.modalWindows.empty());
  EXPECT_EQ(window->Bank_Type, 3);
  EXPECT_TRUE(Written("bank1.bin"));
  EXPECT_TRUE(Written("bank2.bin"));
}

// Rows are counted from 1, so the third row without APCI is reported as row 3 of KNX_in_Write,
// with the file path.
TEST_F(UpdateDevice, AnAbandonedCompileShowsItsCauseAndWritesNothing) {
  WriteKnxAccess(project, {KnxRow(), KnxRow(), Without(KnxRow(), "APCI")});
  Start();
  Press();
  ASSERT_EQ(dialogs.shown.size(), 1U);
  EXPECT_EQ(dialogs.shown[0].kind, ScriptedDialogs::Kind::Error);
  const std::string& message = dialogs.shown[0].text;
  EXPECT_NE(message.find((project / "KNX_SetAccess.xml").string() + ": row 3 of KNX_in_Write"), std::string::npos)
      << message;
  EXPECT_TRUE(message.starts_with("The configuration cannot be compiled: ")) << message;
  EXPECT_TRUE(message.ends_with(" No bank file was written.")) << message;
  EXPECT_NE(message.find("APCI"), std::string::npos) << message;
  EXPECT_TRUE(dialogs.modalWindows.empty());
  EXPECT_FALSE(Written("bank1.bin"));
  EXPECT_FALSE(Written("bank2.bin"));
}

// With 515 rows, 3 are left out. The notice is shown, and only then does the update window open.
TEST_F(UpdateDevice, RowsLeftOutAreReportedBeforeTheUpdateWindowOpens) {
  WriteKnxAccess(project, std::vector<Attributes>(515, KnxRow()));
  Start();
  Press();
  ASSERT_EQ(dialogs.shown.size(), 1U);
  EXPECT_EQ(dialogs.shown[0].kind, ScriptedDialogs::Kind::Information);
  EXPECT_NE(dialogs.shown[0].text.find("3 rows left out"), std::string::npos) << dialogs.shown[0].text;
  EXPECT_EQ(messagesBeforeWindow, 1U);
  EXPECT_EQ(dialogs.modalWindows, (std::vector<std::string>{"TFBootTCP"}));
}

TEST_F(UpdateDevice, BankFilesThatCannotBeWrittenStopTheUpdate) {
  std::filesystem::remove_all(project / "bin");
  // A plain file where the bin folder should be makes writing bank1.bin fail.
  WriteFile(project / "bin", "not a folder");
  Start();
  Press();
  ASSERT_EQ(dialogs.shown.size(), 1U);
  EXPECT_EQ(dialogs.shown[0].kind, ScriptedDialogs::Kind::Error);
  EXPECT_NE(dialogs.shown[0].text.find("bank1.bin"), std::string::npos) << dialogs.shown[0].text;
  EXPECT_TRUE(dialogs.modalWindows.empty());
}

TEST_F(UpdateDevice, TheUpdateWindowFollowsLanguageChanges) {
  Start();
  EXPECT_EQ(S(window->FBootTCP->windowTitle()), "Update Firmware from Etherner (UDP)");
  // Replacing text STR2300 and calling Change_Language must retitle the update window, which
  // already exists.
  app.texts.ApplyLanguageText("STR2300 = Aktualisieren\n");
  window->Change_Language();
  EXPECT_EQ(S(window->FBootTCP->windowTitle()), "Aktualisieren");
}

}  // namespace
}  // namespace kp::test
