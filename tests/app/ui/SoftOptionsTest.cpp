/*
 * Tests the software options window as the main window fixture drives it: finding and paging the
 * language files, switching language with a confirmation, the connection and update boxes, the
 * version check button, and what OK stores. The helpers write language files and flag bitmaps into
 * the LANGUAGE folder under the test directory before Start() builds the window. The tests then
 * read back labels, visibility and the settings. OpenOptions queues a script that runs while the
 * window is shown modally and returns its result. dialogs.answers feeds the yes/no replies to the
 * confirmation questions in the order they are asked.
 */
#include <QAbstractItemView>
#include <QCheckBox>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

#include "app/ui/MainWindowFixture.h"
#include "app/ui/UNew_Project.h"
#include "app/ui/UOpenConf.h"
#include "app/ui/USoftOptions.h"

namespace kp::test {
namespace {

// A fixture whose helpers prepare the LANGUAGE folder and inspect the options window that Start()
// attaches to the main window. FormShow reads the folder again each time, so files written or
// removed between two FormShow calls change what the second one shows.
class SoftOptions : public MainWindowFixture {
 protected:
  std::filesystem::path Languages() const { return dir / "LANGUAGE"; }

  // The language files and flags that the program ships.
  void CopyShippedLanguages() {
    // The folder must exist before copying into it. copy_file with default options fails on an
    // existing target, so a second call in the same test would throw.
    std::filesystem::create_directories(Languages());
    for (const auto& entry :
         std::filesystem::directory_iterator(std::filesystem::path(KP_RESOURCES_DIR) / "LANGUAGE")) {
      std::filesystem::copy_file(entry.path(), Languages() / entry.path().filename());
    }
  }

  // A solid bitmap of a chosen size lets a test tell which flag a slot loaded by its pixmap size
  // alone. In the first test, 30x20 is Deutsch's own flag and 40x20 is the default flag. An ASSERT
  // here returns only from this helper, not from the calling test.
  void WriteFlag(const std::string& name, QSize size) {
    std::filesystem::create_directories(Languages());
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(Q((Languages() / name).string()), "BMP"));
  }

  // The window is owned by the main window, so this is valid only between Start() and
  // window.reset().
  TFSoftOptions& Options() { return *window->FSoftOptions; }

  // Shows the options window from the main window; `script` acts in it and gives its result.
  void OpenOptions(std::function<int(TFSoftOptions&)> script) {
    // The fixture hands the next modal dialog to this lambda. The reference dynamic_cast throws
    // std::bad_cast if a dialog of another type comes first.
    dialogs.modal.push_back([script](QDialog& w) { return script(dynamic_cast<TFSoftOptions&>(w)); });
    // The click opens the options window modally; the queued script runs inside it, and its return
    // value is taken as the dialog's result.
    window->Btn_Opz->click();
  }

  // Lists the texts of the language slot labels that are visible, in slot order. isVisibleTo is
  // relative to the options window, so it works while that window is not on screen.
  std::vector<std::string> SlotNames() {
    std::vector<std::string> names;
    for (QLabel* label : Options().L_L) {
      if (label->isVisibleTo(&Options())) names.push_back(S(label->text()));
    }
    return names;
  }
  bool Shown(QWidget* widget) { return widget->isVisibleTo(&Options()); }
};

// Seven usable names and six slots per page give two pages: six names on the first page and one on
// the second. The files that must not be offered are one read-only file, one with another
// extension, one named only ".lng", and a directory whose name ends in .lng.
TEST_F(SoftOptions, SevenLanguagesGiveTwoPagesSortedWithoutRegardToCase) {
  for (const char* name : {"Polski", "Deutsch", "English", "Italiano", "dansk", "Nederlands",
                           "Fran\xC3\xA7"
                           "ais"}) {
    // Each offered file carries one text entry; the content is not what makes a file appear in the
    // list.
    WriteFile(Languages() / (std::string(name) + ".lng"), "STR0015 = x\n");
  }
  WriteFile(Languages() / "Zulu.lng", "");  // read-only: not offered
  // The permissions are replaced by read bits only, so the owner has no write permission on this
  // file.
  std::filesystem::permissions(Languages() / "Zulu.lng",
                               std::filesystem::perms::owner_read | std::filesystem::perms::group_read);
  WriteFile(Languages() / "notes.txt", "");
  WriteFile(Languages() / ".lng", "");
  std::filesystem::create_directories(Languages() / "Folder.lng");
  // Only Deutsch gets its own flag; every other slot falls back to DefaultFlag.bmp, which is
  // wider, so the two are told apart by size.
  WriteFlag("Deutsch.bmp", {30, 20});
  WriteFlag("DefaultFlag.bmp", {40, 20});
  Start();
  TFSoftOptions& options = Options();
  options.FormShow();

  // The list keeps the extension and ignores case when sorting. "dansk" comes before "Deutsch"
  // because 'a' < 'e'; a case-sensitive order would put the lower-case name after every upper-case
  // one.
  EXPECT_EQ(options.SL_Languages, (std::vector<std::string>{"dansk.lng", "Deutsch.lng", "English.lng",
                                                            "Fran\xC3\xA7"
                                                            "ais.lng",
                                                            "Italiano.lng", "Nederlands.lng", "Polski.lng"}));
  // No English.lng exists, yet English is the language in use, because it is the starting
  // language.
  EXPECT_EQ(S(options.L_Sel_Lang->text()), "Selected Language : English");
  EXPECT_EQ(S(options.L_Page_Lang->text()), "Page 1 / 2");
  EXPECT_FALSE(Shown(options.Btn_Prev));
  EXPECT_TRUE(Shown(options.Btn_Next));
  EXPECT_EQ(SlotNames(), (std::vector<std::string>{"dansk", "Deutsch", "English",
                                                   "Fran\xC3\xA7"
                                                   "ais",
                                                   "Italiano", "Nederlands"}));
  // Slots are indexed from zero here: slot 1 holds Deutsch, the second name in the sorted list.
  EXPECT_EQ(options.I_L[1]->pixmap().size(), QSize(30, 20));  // its own flag
  EXPECT_EQ(options.I_L[0]->pixmap().size(), QSize(40, 20));  // the default flag
  EXPECT_TRUE(Shown(options.I_L[0]));

  options.Btn_Next->click();
  EXPECT_EQ(options.Show_Page, 2);
  EXPECT_EQ(S(options.L_Page_Lang->text()), "Page 2 / 2");
  EXPECT_EQ(SlotNames(), (std::vector<std::string>{"Polski"}));
  // On page 2 only slot 0 holds a name, so the pictures of slots 1 to 5 are hidden too, not just
  // their labels.
  for (std::size_t k = 1; k < 6; ++k) EXPECT_FALSE(Shown(options.I_L[k])) << k;
  EXPECT_TRUE(Shown(options.Btn_Prev));
  EXPECT_FALSE(Shown(options.Btn_Next));
  // The handler is called directly because the button is hidden on the last page; it must leave
  // Show_Page at 2.
  options.Btn_NextClick(options.Btn_Next);  // beyond the last page: nothing changes
  EXPECT_EQ(options.Show_Page, 2);
  options.Btn_Prev->click();
  EXPECT_EQ(options.Show_Page, 1);
  EXPECT_EQ(S(options.L_Page_Lang->text()), "Page 1 / 2");

  std::filesystem::remove(Languages() / "DefaultFlag.bmp");  // no default flag: only the label shows
  // FormShow reads the folder again, so the removed default flag is noticed.
  options.FormShow();
  EXPECT_FALSE(Shown(options.I_L[0]));
  EXPECT_TRUE(Shown(options.L_L[0]));
  EXPECT_TRUE(Shown(options.I_L[1]));
}

// With no language files the page label reads "Page 1 / 0", Next stays visible, and clicking it
// leaves the page at 1.
TEST_F(SoftOptions, NoLanguageFilesShowNoSlots) {
  Start();
  TFSoftOptions& options = Options();
  options.FormShow();
  EXPECT_TRUE(options.SL_Languages.empty());
  EXPECT_EQ(S(options.L_Page_Lang->text()), "Page 1 / 0");
  EXPECT_TRUE(SlotNames().empty());
  for (QLabel* picture : options.I_L) EXPECT_FALSE(Shown(picture));
  EXPECT_FALSE(Shown(options.Btn_Prev));
  EXPECT_TRUE(Shown(options.Btn_Next));
  options.Btn_Next->click();
  EXPECT_EQ(options.Show_Page, 1);
  // LangClick numbers slots from one, unlike the I_L and L_L arrays: 1 is the first slot.
  options.LangClick(1);  // an empty slot asks nothing
  EXPECT_TRUE(dialogs.shown.empty());
}

// The shipped folder gives three languages, so LangClick(1), (2) and (3) pick Deutsch, English and
// Italiano. A language applied and then cancelled translates the windows at once but does not
// reach app.settings, so the next showing and the next start use the remembered language.
TEST_F(SoftOptions, ALanguageChosenThenCancelledStaysUntilExitButIsNotRemembered) {
  CopyShippedLanguages();
  Start();
  OpenOptions([this](TFSoftOptions& options) {
    EXPECT_EQ(SlotNames(), (std::vector<std::string>{"Deutsch", "English", "Italiano"}));
    // The answers are used in order: No for the first question, Yes for the second.
    dialogs.answers = {false, true};
    options.LangClick(1);  // No: nothing changes
    EXPECT_EQ(S(window->Btn_New->text()), "New Configuration");
    options.LangClick(1);
    // After Yes the options window's own texts switch at once, including its page label and title.
    EXPECT_EQ(options.Language_In_Use, "Deutsch");
    EXPECT_EQ(S(options.L_Sel_Lang->text()), "Gew\xC3\xA4hlte Sprache: Deutsch");
    EXPECT_EQ(S(options.L_Page_Lang->text()), "Seite 1 / 1");
    EXPECT_EQ(S(options.windowTitle()), "Software-Optionen");
    options.Btn_Cancel->click();
    return options.result();
  });
  // Both clicks ask the same question, because the No left English as the language in use.
  EXPECT_EQ(dialogs.TakeMessages(),
            (std::vector<std::string>{"Do you want to change the Language from English to Deutsch?",
                                      "Do you want to change the Language from English to Deutsch?"}));
  // The translation reaches the main window and its other windows even though the options window
  // was cancelled.
  EXPECT_EQ(S(window->Btn_New->text()), "Neue Konfiguration");
  EXPECT_EQ(S(window->FNew_Project->windowTitle()), "Neue Konfiguration erstellen");
  // The chosen language is stored only by OK, so the remembered name is still English.
  EXPECT_EQ(app.settings.languageName, "English");
  EXPECT_FALSE(std::filesystem::exists(dir / "Tessarin.xml"));  // Cancel writes nothing

  // Showing the window again starts from the remembered language; the texts stay German.
  OpenOptions([](TFSoftOptions& options) {
    // Showing the window again takes the language in use from the settings; the labels stay in the
    // language last applied.
    EXPECT_EQ(options.Language_In_Use, "English");
    EXPECT_EQ(S(options.L_Sel_Lang->text()), "Gew\xC3\xA4hlte Sprache: English");
    // Returning Rejected without clicking anything ends this showing like a cancel.
    return static_cast<int>(QDialog::Rejected);
  });
  // Closing the main window writes the settings file, so the remembered name English lands there.
  window->close();
  EXPECT_EQ(ReadSettings(dir / "Tessarin.xml").languageName, "English");
  window.reset();
  Start();
  // A new start loads the remembered English, undoing the German texts left over from the
  // cancelled choice.
  EXPECT_EQ(S(window->Btn_New->text()), "New Configuration");
}

// Every user-visible text of a window and its controls, tagged by control, in a fixed order.
std::vector<std::string> VisibleTexts(QWidget& root) {
  // The window title always comes first, so a changed title alone makes two lists differ.
  std::vector<std::string> texts{"title|" + S(root.windowTitle())};
  // Empty texts are skipped; each entry is "objectName|kind|text", so the same text on two
  // controls still gives two distinct entries.
  const auto add = [&texts](const QObject& owner, const char* kind, const QString& text) {
    if (!text.isEmpty()) texts.push_back(S(owner.objectName()) + '|' + kind + '|' + S(text));
  };
  // Every descendant widget is checked against each kind in turn. One widget can add several
  // entries, for example a tooltip and a label text.
  for (QWidget* widget : root.findChildren<QWidget*>()) {
    add(*widget, "tip", widget->toolTip());
    if (auto* label = qobject_cast<QLabel*>(widget)) add(*label, "label", label->text());
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) add(*button, "button", button->text());
    if (auto* group = qobject_cast<QGroupBox*>(widget)) add(*group, "group", group->title());
    if (auto* tabs = qobject_cast<QTabWidget*>(widget)) {
      for (int i = 0; i < tabs->count(); ++i) add(*tabs, "tab", tabs->tabText(i));
    }
    // Item views add one horizontal header per model column; a view without a model adds nothing.
    if (auto* view = qobject_cast<QAbstractItemView*>(widget); view && view->model()) {
      for (int c = 0; c < view->model()->columnCount(); ++c) {
        add(*view, "header", view->model()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString());
      }
    }
  }
  return texts;
}

TEST_F(SoftOptions, SwitchingToGermanAndBackShowsEnglishAgainInEveryWindow) {
  CopyShippedLanguages();
  Start();
  OpenOptions([this](TFSoftOptions& options) {
    // The list covers the main window and every window it reports, so texts outside the known four
    // are checked too when switching back.
    std::vector<QWidget*> all{window.get()};
    for (TFForm* form : window->Windows()) all.push_back(form);
    std::vector<std::vector<std::string>> english;
    for (QWidget* w : all) english.push_back(VisibleTexts(*w));

    dialogs.answers = {true, true};
    options.LangClick(1);  // Deutsch
    for (std::size_t i = 0; i < all.size(); ++i) {
      // Only the four known windows must change on the switch to German; the others may keep
      // English texts.
      const bool translated = VisibleTexts(*all[i]) != english[i];
      const bool known = all[i] == window.get() || all[i] == window->FNew_Project || all[i] == window->FOpenConf ||
                         all[i] == window->FSoftOptions;
      EXPECT_TRUE(translated || !known) << S(all[i]->objectName()) << " kept its English texts";
    }
    // Switching back must restore every window exactly, entry for entry, including the windows
    // that did not have to change.
    options.LangClick(2);  // English
    for (std::size_t i = 0; i < all.size(); ++i) {
      EXPECT_EQ(VisibleTexts(*all[i]), english[i]) << S(all[i]->objectName());
    }
    options.Btn_OK->click();
    return options.result();
  });
  EXPECT_GE(window->Windows().size(), 3U);
  // After OK the remembered language is the last one applied, English.
  EXPECT_EQ(app.settings.languageName, "English");
}

// The file is listed by FormShow and then removed before it is chosen. Applying it fails and the
// window falls back to English texts and the English name.
TEST_F(SoftOptions, AVanishedLanguageFileFallsBackToEnglish) {
  WriteFile(Languages() / "Klingon.lng", "STR0015 = Qapla\n");
  Start();
  Options().FormShow();
  std::filesystem::remove(Languages() / "Klingon.lng");
  dialogs.answers = {true};
  Options().LangClick(1);
  EXPECT_EQ(Options().Language_In_Use, "English");
  EXPECT_EQ(S(window->Btn_New->text()), "New Configuration");
  EXPECT_EQ(app.settings.languageName, "English");
}

TEST_F(SoftOptions, ConnectionControlsFollowTheirBoxes) {
  Start();
  TFSoftOptions& options = Options();
  // updateEnabled and checkEnabled are the states expected from internet and update. The update
  // box is enabled only when internet is on; the check button only when both are on.
  const struct {
    bool internet, update, updateEnabled, checkEnabled;
  } cases[] = {
      {false, false, false, false},
      {false, true, false, false},  // a disabled update box keeps its mark, the check stays disabled
      {true, false, true, false},
      {true, true, true, true},
  };
  for (const auto& c : cases) {
    app.settings.enableInternet = c.internet;
    app.settings.enableUpdate = c.update;
    // FormShow copies app.settings into the boxes each time, so each case starts from the values
    // set just above.
    options.FormShow();
    EXPECT_EQ(options.CB_Update->isChecked(), c.update);
    EXPECT_EQ(options.CB_Update->isEnabled(), c.updateEnabled) << c.internet << c.update;
    EXPECT_EQ(options.Btn_Check_Update->isEnabled(), c.checkEnabled) << c.internet << c.update;
  }
  // Starting from the last case (both on), unticking internet disables the update box without
  // clearing its mark, and the check button follows.
  options.CB_En_Con->click();
  EXPECT_FALSE(options.CB_Update->isEnabled());
  EXPECT_TRUE(options.CB_Update->isChecked());
  EXPECT_FALSE(options.Btn_Check_Update->isEnabled());
  // Internet is back on; unticking update alone is enough to disable the check button again.
  options.CB_En_Con->click();
  options.CB_Update->click();
  EXPECT_FALSE(options.Btn_Check_Update->isEnabled());
}

TEST_F(SoftOptions, CheckNowShowsTheResultAndItsLinkOpensTheDownloadPage) {
  // The settings file enables both internet and update, so the check button starts enabled.
  WriteFile(dir / "Tessarin.xml",
            "<Conf_Settings><lastinternet><enable_internet>1</enable_internet><enable_update>1</enable_update>"
            "</lastinternet></Conf_Settings>");
  Start();
  int asked = 0;
  bool newer = true;
  // The options window asks through the main window's check.
  window->checkVersion = [&](const VersionCheckDone& done) {
    ++asked;
    done(newer);
  };
  TFSoftOptions& options = Options();
  options.FormShow();
  // The result label stays hidden until a check has answered.
  EXPECT_TRUE(options.LL_Check_Update->isHidden());
  options.Btn_Check_Update->click();
  EXPECT_EQ(asked, 1);
  EXPECT_FALSE(options.LL_Check_Update->isHidden());
  const std::string link = S(options.LL_Check_Update->text());
  EXPECT_NE(link.find(">New Version Available. Click Here for more Details</a>"), std::string::npos) << link;
  const std::string url = std::string(MakerServer) + "/Home/download/download.asp#GT40318";
  EXPECT_NE(link.find("href=\"" + url + "\""), std::string::npos) << link;
  // Activating the link opens the URL through the fixture, which records it in dialogs.openedUrls.
  emit options.LL_Check_Update->linkActivated(Q(url));
  EXPECT_EQ(dialogs.openedUrls, (std::vector<QString>{Q(url)}));

  newer = false;
  options.Btn_Check_Update->click();
  EXPECT_EQ(S(options.LL_Check_Update->text()), "No Update Available");
  // The negative result is plain text, so it carries no link.
  EXPECT_EQ(options.LL_Check_Update->textFormat(), Qt::PlainText);
  // A new showing hides the previous result again.
  options.FormShow();
  EXPECT_TRUE(options.LL_Check_Update->isHidden());
  // Neither result is reported through a message box.
  EXPECT_TRUE(dialogs.shown.empty());
}

TEST_F(SoftOptions, CheckNowShowsTheResultWhenTheReplyArrives) {
  WriteFile(dir / "Tessarin.xml",
            "<Conf_Settings><lastinternet><enable_internet>1</enable_internet><enable_update>1</enable_update>"
            "</lastinternet></Conf_Settings>");
  Start();
  std::vector<VersionCheckDone> pending;
  // The stub keeps every callback so the test decides when, and in what order, the replies arrive.
  window->checkVersion = [&](VersionCheckDone done) { pending.push_back(std::move(done)); };
  TFSoftOptions& options = Options();
  options.FormShow();
  options.Btn_Check_Update->click();
  options.Btn_Check_Update->click();  // clicked again while the server has not answered: still one check
  ASSERT_EQ(pending.size(), 1U);
  // The label stays hidden until the pending reply arrives.
  EXPECT_TRUE(options.LL_Check_Update->isHidden());
  pending[0](true);
  EXPECT_FALSE(options.LL_Check_Update->isHidden());
  EXPECT_NE(S(options.LL_Check_Update->text()).find(">New Version Available. Click Here for more Details</a>"),
            std::string::npos);

  // A reply to an earlier showing of the window shows nothing in the new one.
  options.Btn_Check_Update->click();
  // A check started before FormShow belongs to the earlier showing; its reply is ignored and the
  // label stays hidden.
  ASSERT_EQ(pending.size(), 2U);
  options.FormShow();
  pending[1](false);
  EXPECT_TRUE(options.LL_Check_Update->isHidden());
  options.Btn_Check_Update->click();
  ASSERT_EQ(pending.size(), 3U);
  pending[2](false);
  EXPECT_EQ(S(options.LL_Check_Update->text()), "No Update Available");
  EXPECT_FALSE(options.LL_Check_Update->isHidden());

  // A reply after the window is gone is dropped.
  options.Btn_Check_Update->click();
  ASSERT_EQ(pending.size(), 4U);
  // Destroying the window while a check is pending must make the late callback do nothing and show
  // nothing.
  window.reset();
  pending[3](true);
  EXPECT_TRUE(dialogs.shown.empty());
}

TEST_F(SoftOptions, OkStoresTheChoicesAndTheMainWindowSavesThemAndSetsTheTimer) {
  CopyShippedLanguages();
  Start();
  // With the default settings the update timer is not running after start.
  EXPECT_FALSE(window->Timer_Update->isActive());
  OpenOptions([this](TFSoftOptions& options) {
    dialogs.answers = {true};
    // Slot 3 is Italiano; the single Yes answers its confirmation.
    options.LangClick(3);  // Italiano
    options.CB_En_Con->setChecked(true);
    options.CB_Update->setChecked(true);
    options.CB_Soft_Set_Jump_Table->setChecked(true);
    options.CB_DoubleClick_Auto_Size->setChecked(true);
    options.Btn_OK->click();
    return options.result();
  });
  EXPECT_EQ(app.settings.languageName, "Italiano");
  EXPECT_TRUE(app.options.enterJumpsToNextField);
  EXPECT_TRUE(app.options.autoSizeOnDoubleClick);
  EXPECT_TRUE(window->Timer_Update->isActive());
  // With both internet and update on, OK starts the timer with a 60000 ms interval.
  EXPECT_EQ(window->Timer_Update->interval(), 60000);
  // OK writes the settings file at once, without waiting for the main window to close.
  Settings saved = ReadSettings(dir / "Tessarin.xml");
  EXPECT_EQ(saved.languageName, "Italiano");
  EXPECT_TRUE(saved.enableInternet);
  EXPECT_TRUE(saved.enableUpdate);

  OpenOptions([](TFSoftOptions& options) {
    EXPECT_TRUE(options.CB_Soft_Set_Jump_Table->isChecked());  // the boxes show the options in force
    options.CB_En_Con->setChecked(false);
    options.Btn_OK->click();
    return options.result();
  });
  EXPECT_FALSE(window->Timer_Update->isActive());  // either option off stops the timer at once
  saved = ReadSettings(dir / "Tessarin.xml");
  EXPECT_FALSE(saved.enableInternet);
  EXPECT_TRUE(saved.enableUpdate);  // the disabled box kept its mark
  // One message shown (the single language question) across two modal showings of the options
  // window.
  EXPECT_TRUE(dialogs.shown.size() == 1U && dialogs.modalWindows.size() == 2U);

  window.reset();  // the next start: Italian texts, the table conveniences off again
  Start();
  EXPECT_EQ(S(window->Btn_New->text()), "Nuova configurazione");
  // The two table options are not restored at the next start, unlike the language and the
  // connection boxes.
  EXPECT_FALSE(app.options.enterJumpsToNextField);
  EXPECT_FALSE(app.options.autoSizeOnDoubleClick);
}

}  // namespace
}  // namespace kp::test
