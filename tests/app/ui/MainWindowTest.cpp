/*
 * Exercises the main window that MainWindowFixture starts in a temporary program folder. It covers
 * what a first start creates and shows, and the gate that refuses the later steps without an open
 * configuration. It also covers restoring the remembered configuration and language from
 * Tessarin.xml, writing the settings on close, the timer-driven version check, the shell links and
 * language switching across every window. Tests that restart the window destroy the old one first
 * and clear dialogs.shown, so each start's messages are checked alone.
 */
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTimer>
#include <filesystem>
#include <map>

#include "app/ui/MainWindowFixture.h"
#include "app/ui/UNew_Project.h"
#include "app/ui/UOpenConf.h"

namespace kp::test {
namespace {

using MainWindow = MainWindowFixture;

TEST_F(MainWindow, FirstStartInAnEmptyFolder) {
  Start();
  for (const char* folder : {"MASTER", "PROJECTS", "LANGUAGE"}) {
    EXPECT_TRUE(std::filesystem::is_directory(dir / folder)) << folder;
  }
  // The title and Label1 end with a blank, which the expected texts keep.
  EXPECT_EQ(S(window->windowTitle()), "Quorvane - Configurator KP40318 - BACnet Master / KNX ");
  EXPECT_EQ(S(window->L_SW_Code->text()), "KP40318");
  EXPECT_EQ(S(window->L_SW_Desc->text()), "BACnet Master / KNX - Converter");
  EXPECT_EQ(Label1(), "None Configuration Opened ");
  EXPECT_EQ(Label2(), "Use Step1 to open or create new configuration");
  EXPECT_EQ(S(window->Btn_CreateBin->text()), "Update Device");
  EXPECT_EQ(S(window->Btn_KNX_Access->text()), "KNX Access");
  EXPECT_EQ(S(window->Btn_Opz->toolTip()), "Options");
  EXPECT_FALSE(window->Timer_Update->isActive());
  // With no configuration open, the EDE folder defaults to PROJECTS; the restore test shows it
  // moving to an opened configuration's folder.
  EXPECT_EQ(app.settings.edeFolder, (dir / "PROJECTS").string());
  EXPECT_EQ(window->size(), QSize(694, 440));
  // The window size and these two geometries are fixed pixel values the layout must keep.
  EXPECT_EQ(window->Shape1->geometry(), QRect(10, 339, 674, 1));
  EXPECT_EQ(window->Btn_Set_BACnet_Access->geometry(), QRect(80, 244, 170, 36));
}

TEST_F(MainWindow, StepsBeyondTheFirstAreRefusedWithoutAConfiguration) {
  Start();
  // Each refused step shows exactly one error and opens no window; clearing shown keeps the count
  // per step.
  for (QPushButton* step :
       {window->Btn_Prm_Gen, window->Btn_KNX_Access, window->Btn_Set_BACnet_Access, window->Btn_CreateBin}) {
    step->click();
    ASSERT_EQ(dialogs.shown.size(), 1U) << S(step->objectName());
    EXPECT_EQ(dialogs.shown[0].kind, ScriptedDialogs::Kind::Error);
    EXPECT_EQ(dialogs.shown[0].text, "Error! Project not Valid");
    dialogs.shown.clear();
  }
  EXPECT_TRUE(dialogs.modalWindows.empty());
  window->Btn_Info->click();  // Information still works
  EXPECT_EQ(dialogs.modalWindows, (std::vector<std::string>{"TFAbout"}));
  EXPECT_TRUE(dialogs.shown.empty());
}

TEST_F(MainWindow, RestoresTheRememberedConfigurationOnlyWhenItsFolderExists) {
  WriteFile(dir / "Tessarin.xml",
            "<Conf_Settings><lastproj><projectname>Plant</projectname></lastproj></Conf_Settings>");
  // The remembered name alone opens nothing: the folder PROJECTS/Plant must exist at start.
  Start();
  EXPECT_EQ(Label1(), "None Configuration Opened ");
  EXPECT_FALSE(app.workspace.IsOpen());
  window->Btn_Prm_Gen->click();
  EXPECT_EQ(dialogs.LastMessage(), "Error! Project not Valid");
  window.reset();

  // Once the folder exists, the same settings file opens Plant and moves the EDE folder to it.
  std::filesystem::create_directories(dir / "PROJECTS" / "Plant");
  dialogs.shown.clear();
  Start();
  EXPECT_EQ(Label1(), "Opened Configuration of the Converter : ");
  EXPECT_EQ(Label2(), "Plant");
  EXPECT_EQ(app.workspace.ParGenPath(), dir / "PROJECTS" / "Plant" / "ParGen.xml");
  EXPECT_EQ(app.settings.edeFolder, (dir / "PROJECTS" / "Plant").string());
  window->Btn_Prm_Gen->click();
  EXPECT_TRUE(dialogs.shown.empty());
}

// A hand-edited settings file must not open a folder outside PROJECTS: the remembered name obeys the rule
// of new names, and a name that breaks it opens nothing (Update Device then has nowhere to write).
TEST_F(MainWindow, ARememberedNameOutsideTheConfigurationsFolderOpensNothing) {
  std::filesystem::create_directories(dir / "PROJECTS" / "Plant");
  std::filesystem::create_directories(dir / "elsewhere");
  const std::string absolute = (dir / "elsewhere").string();
  // Each name points outside PROJECTS: an absolute path, two parent-folder paths and the bare dot
  // names; each must be rejected at start.
  for (const std::string& name : {absolute, std::string("../elsewhere"), std::string("Plant/../../elsewhere"),
                                  std::string(".."), std::string(".")}) {
    WriteFile(dir / "Tessarin.xml",
              "<Conf_Settings><lastproj><projectname>" + name + "</projectname></lastproj></Conf_Settings>");
    Start();
    EXPECT_FALSE(app.workspace.IsOpen()) << name;
    EXPECT_EQ(Label1(), "None Configuration Opened ") << name;
    // Update Device is clicked to show it still refuses, and the final check confirms no bin
    // folder was written under elsewhere.
    window->Btn_CreateBin->click();
    EXPECT_EQ(dialogs.LastMessage(), "Error! Project not Valid") << name;
    window.reset();
    dialogs.shown.clear();
  }
  EXPECT_FALSE(std::filesystem::exists(dir / "elsewhere" / "bin"));
}

// A configuration name is shown as typed, never read as markup.
TEST_F(MainWindow, AConfigurationNameWithMarkupIsShownAsPlainText) {
  std::filesystem::create_directories(dir / "PROJECTS" / "<b>x");
  // The settings file escapes the name as XML, so it decodes to the folder name "<b>x".
  WriteFile(dir / "Tessarin.xml",
            "<Conf_Settings><lastproj><projectname>&lt;b&gt;x</projectname></lastproj></Conf_Settings>");
  Start();
  ASSERT_TRUE(app.workspace.IsOpen());
  EXPECT_EQ(Label2(), "<b>x");
  // Plain-text format keeps the label from rendering the name as bold.
  EXPECT_EQ(window->L_Name_Conf_L2->textFormat(), Qt::PlainText);
}

TEST_F(MainWindow, StartsInTheRememberedLanguageAndFallsBackToEnglish) {
  // The second entry lacks the pilcrows yet is still applied, and the first keeps the trailing
  // blank held between its pilcrows.
  WriteFile(dir / "LANGUAGE" / "Deutsch.lng", "STR0009 = \xC2\xB6Keine Konfiguration \xC2\xB6\nSTR0015 = Neu\n");
  WriteFile(dir / "Tessarin.xml", "<Conf_Settings><lastlang><language>Deutsch</language></lastlang></Conf_Settings>");
  Start();
  EXPECT_EQ(Label1(), "Keine Konfiguration ");
  EXPECT_EQ(S(window->Btn_New->text()), "Neu");
  window.reset();

  // A remembered language without a file falls back to English, and closing writes English back
  // into the settings.
  WriteFile(dir / "Tessarin.xml", "<Conf_Settings><lastlang><language>Gone</language></lastlang></Conf_Settings>");
  Start();
  EXPECT_EQ(S(window->Btn_New->text()), "New Configuration");
  window->close();
  EXPECT_NE(ReadFile(dir / "Tessarin.xml").find("<language>English</language>"), std::string::npos);
}

TEST_F(MainWindow, ClosingWritesTheSettingsWithTheOpenConfiguration) {
  // Settings the window does not change, the last IP address and the EDE folder, must survive the
  // write on close beside the new configuration's name.
  WriteFile(dir / "Tessarin.xml",
            "<Conf_Settings><lastipadd><ipaddress>10.0.0.7</ipaddress></lastipadd>"
            "<EDE_File_Path><EDE_File_Path>/data/ede</EDE_File_Path></EDE_File_Path></Conf_Settings>");
  Start();
  dialogs.modal.push_back([](QDialog& w) {
    auto& dialog = dynamic_cast<TFNew_Project&>(w);
    dialog.E_New_Proj->setText(QStringLiteral("Site 7"));
    dialog.Btn_OKClick();
    return dialog.result();
  });
  window->Btn_New->click();
  window->Btn_Close->click();
  const Settings saved = ReadSettings(dir / "Tessarin.xml");
  EXPECT_EQ(saved.projectName, "Site 7");
  EXPECT_EQ(saved.lastIpAddress, "10.0.0.7");
  EXPECT_EQ(saved.edeFolder, "/data/ede");
  EXPECT_TRUE(dialogs.shown.empty());
}

TEST_F(MainWindow, AFailedSettingsWriteIsReportedOnceAndTheWindowStillCloses) {
  Start();
  window->show();
  // A folder at the settings file's path makes the write fail.
  std::filesystem::create_directories(dir / "Tessarin.xml" / "blocked");  // a folder where the file goes
  // close() still succeeds; the failure is reported by one message that names the file.
  EXPECT_TRUE(window->close());
  ASSERT_EQ(dialogs.shown.size(), 1U);
  EXPECT_NE(dialogs.shown[0].text.find("Tessarin.xml"), std::string::npos);
  EXPECT_FALSE(window->isVisible());
}

TEST_F(MainWindow, VersionTimerRunsOnlyWithBothInternetOptions) {
  WriteFile(dir / "Tessarin.xml",
            "<Conf_Settings><lastinternet><enable_internet>1</enable_internet><enable_update>1</enable_update>"
            "</lastinternet></Conf_Settings>");
  // With both options set, the first check is due after 60000 ms, one minute.
  Start();
  EXPECT_TRUE(window->Timer_Update->isActive());
  EXPECT_EQ(window->Timer_Update->interval(), 60000);
  bool asked = false;
  window->checkVersion = [&](const VersionCheckDone& done) {
    asked = true;
    EXPECT_FALSE(window->Timer_Update->isActive());  // disabled while the request runs
    done(true);
  };
  window->Timer_UpdateTimer();
  EXPECT_TRUE(asked);
  EXPECT_TRUE(window->LL_Update->isVisibleTo(window.get()));
  EXPECT_NE(S(window->LL_Update->text()).find("New Version Available. Click Here for more Details"), std::string::npos);
  EXPECT_NE(S(window->LL_Update->text()).find("/Home/download/download.asp#GT40318"), std::string::npos);
  // After a reply the timer re-arms at 7200000 ms, which is two hours.
  EXPECT_EQ(window->Timer_Update->interval(), 7200000);
  EXPECT_TRUE(window->Timer_Update->isActive());
  window->checkVersion = [](const VersionCheckDone& done) { done(false); };
  window->Timer_UpdateTimer();
  EXPECT_FALSE(window->LL_Update->isVisibleTo(window.get()));
  // Clearing the update option and calling UpdateTimerState stops the timer.
  app.settings.enableUpdate = false;
  window->UpdateTimerState();
  EXPECT_FALSE(window->Timer_Update->isActive());
}

TEST_F(MainWindow, TheVersionLinkShowsWhenTheReplyArrivesAndTheTimerWaitsForIt) {
  WriteFile(dir / "Tessarin.xml",
            "<Conf_Settings><lastinternet><enable_internet>1</enable_internet><enable_update>1</enable_update>"
            "</lastinternet></Conf_Settings>");
  Start();
  std::vector<VersionCheckDone> pending;
  // The callbacks are kept instead of called, so the test decides when and in what order replies
  // arrive.
  window->checkVersion = [&](VersionCheckDone done) { pending.push_back(std::move(done)); };
  window->Timer_UpdateTimer();
  ASSERT_EQ(pending.size(), 1U);
  EXPECT_FALSE(window->LL_Update->isVisibleTo(window.get()));  // the server has not answered yet
  EXPECT_FALSE(window->Timer_Update->isActive());
  window->UpdateTimerState();  // the options are confirmed meanwhile: a tick must not start a second check
  window->Timer_UpdateTimer();
  EXPECT_EQ(pending.size(), 1U);
  // The first reply shows the link and re-arms the timer at two hours.
  pending[0](true);
  EXPECT_TRUE(window->LL_Update->isVisibleTo(window.get()));
  EXPECT_EQ(window->Timer_Update->interval(), 7200000);
  EXPECT_TRUE(window->Timer_Update->isActive());

  // Internet use switched off while a check runs: its reply does not re-arm the timer.
  window->Timer_UpdateTimer();
  ASSERT_EQ(pending.size(), 2U);
  app.settings.enableInternet = false;
  window->UpdateTimerState();
  pending[1](false);
  EXPECT_FALSE(window->LL_Update->isVisibleTo(window.get()));
  EXPECT_FALSE(window->Timer_Update->isActive());

  // A reply after the window is gone is dropped.
  app.settings.enableInternet = true;
  window->Timer_UpdateTimer();
  ASSERT_EQ(pending.size(), 3U);
  window.reset();
  // The test passes if this late callback does not touch the destroyed window.
  pending[2](true);
}

TEST_F(MainWindow, HomePageAndDownloadLinksOpenThroughTheShell) {
  Start();
  window->L_QuorvaneClick();
  window->LL_UpdateLinkClick(QStringLiteral("http://example.invalid/x"));
  ASSERT_EQ(dialogs.openedUrls.size(), 2U);
  // URLs go to dialogs.openedUrls instead of a browser, so the test reads them back in call order.
  EXPECT_TRUE(dialogs.openedUrls[0].endsWith(QStringLiteral("/HOME/default.asp?frompg=KP40318")));
  EXPECT_EQ(dialogs.openedUrls[1], QStringLiteral("http://example.invalid/x"));
}

TEST_F(MainWindow, ChangeLanguageReappliesEveryWindow) {
  Start();
  // Entries without pilcrows are enough here; STR0100 and STR0200 give the titles of the new and
  // open dialogs.
  WriteFile(dir / "LANGUAGE" / "Italiano.lng", "STR0015 = Nuova\nSTR0100 = Crea\nSTR0200 = Apri\n");
  app.settings.languageName = "Italiano";
  app.texts.LoadLanguage(app.workspace.languageDir, app.settings.languageName);
  window->Change_Language();
  EXPECT_EQ(S(window->Btn_New->text()), "Nuova");
  EXPECT_EQ(S(window->FNew_Project->windowTitle()), "Crea");
  EXPECT_EQ(S(window->FOpenConf->windowTitle()), "Apri");
  app.settings.languageName = "English";
  // Loading English must bring back every default text, so no Italian entry survives the switch
  // back.
  app.texts.LoadLanguage(app.workspace.languageDir, app.settings.languageName);
  window->Change_Language();
  EXPECT_EQ(S(window->Btn_New->text()), "New Configuration");
  EXPECT_EQ(S(window->FNew_Project->windowTitle()), "Create New Configuration");
  EXPECT_EQ(S(window->FOpenConf->windowTitle()), "Open Configuration");
}

// Every caption a user reads in a window and its children: title, labels, buttons, group boxes, tabs and the
// column headers of its grids, keyed by object and role.
std::map<std::string, std::string> Captions(const QWidget& form) {
  std::map<std::string, std::string> texts{{"title", S(form.windowTitle())}};
  // Each key joins object name, role, index and the object's address, so unnamed widgets of the
  // same role get separate keys. The addresses match across calls because the same widgets are
  // compared before and after.
  const auto key = [](const QObject& o, const char* role, int i = 0) {
    return S(o.objectName()) + "#" + role + std::to_string(i) + "@" +
           std::to_string(reinterpret_cast<std::uintptr_t>(&o));
  };
  for (const QLabel* l : form.findChildren<QLabel*>()) texts[key(*l, "label")] = S(l->text());
  for (const QAbstractButton* b : form.findChildren<QAbstractButton*>()) texts[key(*b, "button")] = S(b->text());
  for (const QGroupBox* g : form.findChildren<QGroupBox*>()) texts[key(*g, "group")] = S(g->title());
  for (const QTabWidget* t : form.findChildren<QTabWidget*>()) {
    for (int i = 0; i < t->count(); ++i) texts[key(*t, "tab", i)] = S(t->tabText(i));
  }
  for (const QAbstractItemView* v : form.findChildren<QAbstractItemView*>()) {
    const QAbstractItemModel* m = v->model();
    // A view without a model has no headers to compare.
    if (m == nullptr) continue;
    for (int c = 0; c < m->columnCount(); ++c)
      texts[key(*v, "header", c)] = S(m->headerData(c, Qt::Horizontal).toString());
  }
  return texts;
}

// The shipped German file, then English again: every window that exists changes its captions and then shows
// exactly its English ones again.
TEST_F(MainWindow, AfterGermanAndBackEveryWindowShowsEnglishAgain) {
  // The test reads the German file the build installed beside the executables and skips when it is
  // absent.
  const std::filesystem::path shipped = std::filesystem::path(KP_BIN_DIR) / "LANGUAGE" / "Deutsch.lng";
  if (!std::filesystem::exists(shipped)) GTEST_SKIP() << "the build has not installed " << shipped;
  Start();
  // The copy goes into the temporary LANGUAGE folder, the one the language loads below read
  // through app.workspace.languageDir.
  std::filesystem::copy_file(shipped, dir / "LANGUAGE" / "Deutsch.lng");
  std::vector<QWidget*> windows{window.get()};
  // The step windows are the main window's direct children that are themselves top-level windows.
  for (QWidget* w : window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    if (w->isWindow()) windows.push_back(w);
  }
  ASSERT_GE(windows.size(), 10U) << "the main window and the windows it creates at start-up";
  std::vector<std::map<std::string, std::string>> english;
  // English captions are recorded before any switch, one map per window in the order of windows.
  for (const QWidget* w : windows) english.push_back(Captions(*w));

  const auto switchTo = [this](const char* language) {
    app.settings.languageName = language;
    app.texts.LoadLanguage(app.workspace.languageDir, app.settings.languageName);
    window->Change_Language();
  };
  switchTo("Deutsch");
  for (std::size_t i = 0; i < windows.size(); ++i) {
    if (windows[i]->objectName() == QStringLiteral("TFAbout"))
      continue;  // its texts are fixed: product, versions, web address
    // Unequal means at least one caption of the window changed; it does not require every caption
    // to be translated.
    EXPECT_NE(Captions(*windows[i]), english[i]) << S(windows[i]->objectName()) << " shows no German text";
  }
  switchTo("English");
  for (std::size_t i = 0; i < windows.size(); ++i) {
    // Here equality is exact: a single caption left in German fails.
    EXPECT_EQ(Captions(*windows[i]), english[i]) << S(windows[i]->objectName());
  }
}

// The step windows open in the middle of the screen, wherever the main window stands.
TEST_F(MainWindow, WindowsOpenCentredOnTheScreen) {
  Start();
  // Placing the main window in the corner shows that the centring does not follow its position.
  window->move(0, 0);
  TFForm& form = *window->FOpenConf;
  form.show();
  const QPoint offset = form.frameGeometry().center() - form.screen()->availableGeometry().center();
  // A total offset of at most two pixels lets halving an odd width or height round either way.
  EXPECT_LE(offset.manhattanLength(), 2) << offset.x() << "," << offset.y();
  form.hide();
}

}  // namespace
}  // namespace kp::test
