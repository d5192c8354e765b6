/*
 * Drives the new-configuration and open-configuration dialogs through the main window's New and
 * Open buttons. Each test queues a callback in dialogs.modal that plays the user's part at the
 * modal dialog and returns its result code. It then clicks a button and checks the folders under
 * PROJECTS, the two name labels, the workspace and the messages recorded in dialogs.shown.
 */
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "app/ui/MainWindowFixture.h"
#include "app/ui/UNew_Project.h"
#include "app/ui/UOpenConf.h"

namespace kp::test {
namespace {

using ConfigurationDialogs = MainWindowFixture;

// Types `name` into the new-configuration dialog and confirms it with OK, or with Enter in the box.
std::function<int(QDialog&)> CreateWith(const QString& name, bool pressEnter = false) {
  // The callback casts to TFNew_Project, so it may be queued only for the New button; a reference
  // dynamic_cast throws std::bad_cast on any other dialog. It returns dialog.result() so that a
  // refused name yields the dialog's own result rather than Accepted.
  return [name, pressEnter](QDialog& w) {
    auto& dialog = dynamic_cast<TFNew_Project&>(w);
    EXPECT_TRUE(dialog.E_New_Proj->text().isEmpty());  // emptied at every showing
    dialog.E_New_Proj->setText(name);
    if (pressEnter) {
      QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
      QCoreApplication::sendEvent(dialog.E_New_Proj, &enter);
    } else {
      dialog.Btn_OKClick();
    }
    return dialog.result();
  };
}

TEST_F(ConfigurationDialogs, NewCreatesTheFolderAndSetsTheLabels) {
  Start();
  dialogs.modal.push_back(CreateWith(QStringLiteral("Plant A")));
  window->Btn_New->click();
  EXPECT_TRUE(std::filesystem::is_directory(dir / "PROJECTS" / "Plant A" / "bin"));
  EXPECT_EQ(Label1(), "Opened Configuration of the Converter : ");
  EXPECT_EQ(Label2(), "Plant A");
  EXPECT_EQ(app.workspace.KnxAccessPath(), dir / "PROJECTS" / "Plant A" / "KNX_SetAccess.xml");

  // A name with blanks at both ends is kept as typed, both in the label and in the folder name.
  dialogs.modal.push_back(CreateWith(QStringLiteral(" Enter "), true));
  window->Btn_New->click();
  EXPECT_EQ(Label2(), " Enter ");
  EXPECT_TRUE(std::filesystem::is_directory(dir / "PROJECTS" / " Enter "));
  // Neither creation shows any message.
  EXPECT_TRUE(dialogs.shown.empty());
}

TEST_F(ConfigurationDialogs, NewRefusesBadNamesWithTheirMessagesAndStaysOpen) {
  Start();
  std::filesystem::create_directories(dir / "PROJECTS" / "Existing");
  // "EXISTING" is refused like "Existing", so the check against existing folders ignores letter
  // case.
  const std::pair<QString, std::string> cases[] = {
      {QString(), "Error! Name Project is not valid"},
      {QStringLiteral("Existing"), "Error! Name project is not valid because directory already exists"},
      {QStringLiteral("EXISTING"), "Error! Name project is not valid because directory already exists"},
      {QStringLiteral("../outside"), "Error! Name project is not valid"},
      {QStringLiteral(".."), "Error! Name project is not valid"},
  };
  for (const auto& [name, message] : cases) {
    // Capturing by reference holds because the callback runs during the click in this same
    // iteration, while name and message are still alive.
    dialogs.modal.push_back([&](QDialog& w) {
      auto& dialog = dynamic_cast<TFNew_Project&>(w);
      dialog.E_New_Proj->setText(name);
      dialog.Btn_OKClick();
      EXPECT_EQ(dialog.result(), QDialog::Rejected) << S(name);  // the dialog stays open
      return QDialog::Rejected;                                  // then the user cancels
    });
    window->Btn_New->click();
    // Each refused name shows exactly one message; clearing shown afterwards restarts the count
    // for the next name.
    ASSERT_EQ(dialogs.shown.size(), 1U) << S(name);
    EXPECT_EQ(dialogs.shown[0].text, message) << S(name);
    dialogs.shown.clear();
  }
  // "../outside" must not have created anything beside PROJECTS, and after all refusals no
  // configuration is open.
  EXPECT_FALSE(std::filesystem::exists(dir / "outside"));
  EXPECT_EQ(Label1(), "None Configuration Opened ");
  EXPECT_FALSE(app.workspace.IsOpen());
}

TEST_F(ConfigurationDialogs, OpenListsSortedFoldersPreselectsAndOpens) {
  for (const char* name : {"beta", "Alpha", "Gamma"}) std::filesystem::create_directories(dir / "PROJECTS" / name);
  WriteFile(dir / "PROJECTS" / "stray.txt", "");
  Start();
  std::vector<std::string> listed;
  std::string preselected;
  dialogs.modal.push_back([&](QDialog& w) {
    auto& dialog = dynamic_cast<TFOpenConf&>(w);
    for (int i = 0; i < dialog.ListBox1->count(); ++i) listed.push_back(S(dialog.ListBox1->item(i)->text()));
    preselected = dialog.Name_Conf;
    dialog.ListBox1->setCurrentRow(2);  // the user picks Gamma
    return static_cast<int>(QDialog::Accepted);
  });
  window->Btn_Open->click();
  // Byte order would give "Alpha", "Gamma", "beta", since upper-case letters sort first; the
  // expected list ignores case, and the plain file stray.txt is left out.
  EXPECT_EQ(listed, (std::vector<std::string>{"Alpha", "beta", "Gamma"}));
  EXPECT_EQ(preselected, "Alpha");  // none open: the first folder
  EXPECT_EQ(Label2(), "Gamma");
  EXPECT_EQ(app.workspace.projectDir, dir / "PROJECTS" / "Gamma");

  app.workspace.OpenConfiguration("BETA");  // the open one, in another letter case
  dialogs.modal.push_back([&](QDialog& w) {
    preselected = dynamic_cast<TFOpenConf&>(w).Name_Conf;
    return static_cast<int>(QDialog::Rejected);
  });
  window->Btn_Open->click();
  // The preselection matches the open name without regard to case and takes the folder's spelling
  // from the list.
  EXPECT_EQ(preselected, "beta");
}

// With no folders under PROJECTS, accepting the dialog closes any configuration rather than
// opening one.
TEST_F(ConfigurationDialogs, OpenWithAnEmptyListClosesTheConfiguration) {
  Start();
  dialogs.modal.push_back([](QDialog&) { return static_cast<int>(QDialog::Accepted); });
  window->Btn_Open->click();
  EXPECT_FALSE(app.workspace.IsOpen());
  EXPECT_EQ(Label2(), "Use Step1 to open or create new configuration");
}

TEST_F(ConfigurationDialogs, CancelChangesNothing) {
  std::filesystem::create_directories(dir / "PROJECTS" / "Kept");
  std::filesystem::create_directories(dir / "PROJECTS" / "Other");
  WriteFile(dir / "Tessarin.xml",
            "<Conf_Settings><lastproj><projectname>Kept</projectname></lastproj></Conf_Settings>");
  Start();
  // Row 1 is "Other"; cancelling after selecting it must leave "Kept", opened at start from
  // Tessarin.xml, in place.
  dialogs.modal.push_back([](QDialog& w) {
    dynamic_cast<TFOpenConf&>(w).ListBox1->setCurrentRow(1);
    return static_cast<int>(QDialog::Rejected);
  });
  window->Btn_Open->click();
  dialogs.modal.push_back([](QDialog& w) {
    dynamic_cast<TFNew_Project&>(w).E_New_Proj->setText(QStringLiteral("Never"));
    return static_cast<int>(QDialog::Rejected);
  });
  window->Btn_New->click();
  EXPECT_EQ(Label2(), "Kept");
  EXPECT_EQ(app.workspace.projectName, "Kept");
  EXPECT_FALSE(std::filesystem::exists(dir / "PROJECTS" / "Never"));
}

}  // namespace
}  // namespace kp::test
