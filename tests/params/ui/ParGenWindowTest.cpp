/*
 * Drives the communication-settings window TFParGen as the main window opens it: modally from
 * Btn_Prm_Gen, on the plant opened in SetUp. The main window keeps a single instance in FParGen,
 * so state such as collapsed boxes carries from one opening to the next. Scripted dialogs run each
 * test body while the window is shown: dialogs.modal handles the opening, dialogs.answers supplies
 * the Yes and No replies in order, and dialogs.shown records every message and question. The tests
 * cover the layout for BACnet/IP and MS/TP, collapsing boxes, the "." key in address fields, the
 * questions asked by Cancel and OK, validation and saving to ParGenPath, missing, broken and
 * unwritable files, device-name input and a language change.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include "app/ui/MainWindowFixture.h"
#include "params/ui/UParGen.h"

namespace kp::test {
namespace {

// Fixture for the settings window opened from a main window whose plant is already loaded.
class ParGenWindow : public MainWindowFixture {
 protected:
  // form is the main window's own instance, so tests can check it after an opening has closed.
  // file is the current configuration's ParGen.xml, which the tests expect not to exist until
  // something is saved.
  void SetUp() override {
    StartWithPlantOpen();
    form = window->FParGen;
    ASSERT_NE(form, nullptr);
    file = app.workspace.ParGenPath();
  }
  // Opens the window from the main window's step and runs `body` on it; the result of the opening.
  int Open(std::function<void(TFParGen&)> body) {
    int result = -1;
    dialogs.modal.push_back([&](QDialog& w) {
      auto& f = dynamic_cast<TFParGen&>(w);
      f.setResult(-1);
      body(f);
      result = f.result();
      return result;
    });
    // The click runs the scripted handler before it returns, which is why result, captured by
    // reference, is already set when it is returned below.
    window->Btn_Prm_Gen->click();
    return result;
  }
  // Sends one key press straight to target. Only "." gets its own key code; any other text goes
  // with Key_A and carries that text.
  void Press(QWidget* target, const QString& text) {
    QKeyEvent press(QEvent::KeyPress, text == QStringLiteral(".") ? Qt::Key_Period : Qt::Key_A, Qt::NoModifier, text);
    QCoreApplication::sendEvent(target, &press);
  }
  // Geometry in the window's coordinates, so tops and heights can be compared between boxes.
  static QRect Box(const QGroupBox* box) { return box->geometry(); }

  TFParGen* form = nullptr;
  std::filesystem::path file;
};

// Boxes are stacked with a gap of 6. Under BACnet/IP the BACnet box ends at 133+346=479, so KNX
// starts at 485 and ends at 576. The buttons sit 13 below that at 589, and the window height is
// 576+54=630.
TEST_F(ParGenWindow, LaysOutTheBoxesForBacnetIpAndMstp) {
  Open([](TFParGen& f) {
    EXPECT_EQ(f.size(), QSize(312, 630));
    EXPECT_EQ(Box(f.GB_BACnet_Type), QRect(8, 70, 296, 57));
    EXPECT_EQ(Box(f.GB_BACnet), QRect(8, 133, 296, 346));
    EXPECT_EQ(Box(f.GB_KNX), QRect(8, 485, 296, 91));
    EXPECT_FALSE(f.GB_BACnet_Serial->isVisibleTo(&f));
    EXPECT_EQ(f.Btn_OK->geometry(), QRect(71, 589, 112, 28));
    EXPECT_EQ(f.Btn_Cancel->geometry(), QRect(192, 589, 112, 28));
    EXPECT_EQ(S(f.GB_BACnet->title()), " BACnet ");
    EXPECT_TRUE(f.E_PORT->isVisibleTo(&f));
    EXPECT_EQ(f.E_BACnet_TO_Poll->geometry(), QRect(148, 310, 126, 21));

    // With MS/TP the serial box takes position 133 with height 283. BACnet moves to 416+6=422 and
    // shrinks to 190, KNX moves to 612+6=618, and the window grows to 709+54=763.
    f.CB_BACnet_Type->setCurrentIndex(1);
    EXPECT_EQ(f.size(), QSize(312, 763));
    EXPECT_EQ(Box(f.GB_BACnet_Serial), QRect(8, 133, 296, 283));
    EXPECT_EQ(Box(f.GB_BACnet), QRect(8, 422, 296, 190));
    EXPECT_EQ(Box(f.GB_KNX), QRect(8, 618, 296, 91));
    EXPECT_EQ(f.Btn_OK->y(), 722);
    EXPECT_EQ(S(f.GB_BACnet->title()), " Ethernet Update ");
    // Under MS/TP the BACnet box becomes "Ethernet Update" and hides the port and the IP station
    // name and device instance, while the serial device instance is shown.
    for (QWidget* hidden :
         {static_cast<QWidget*>(f.E_PORT), static_cast<QWidget*>(f.L_BACnet_Port),
          static_cast<QWidget*>(f.E_BACnet_Name_Station), static_cast<QWidget*>(f.E_BACnet_Dev_Ide)}) {
      EXPECT_FALSE(hidden->isVisibleTo(&f)) << S(hidden->objectName());
    }
    EXPECT_TRUE(f.E_BACnetSer_Dev_Ide->isVisibleTo(&f));

    // Switching back restores the BACnet/IP title, the geometry and the window height exactly.
    f.CB_BACnet_Type->setCurrentIndex(0);
    EXPECT_EQ(S(f.GB_BACnet->title()), " BACnet ");
    EXPECT_EQ(Box(f.GB_BACnet), QRect(8, 133, 296, 346));
    EXPECT_TRUE(f.E_PORT->isVisibleTo(&f));
    EXPECT_EQ(f.size(), QSize(312, 630));
  });
}

// A collapsed box keeps only its 26-pixel title strip, hides its contents and swaps its collapse
// button for the expand button. The boxes below move up by the same 6-pixel rule: 133+26+6=165 for
// KNX.
TEST_F(ParGenWindow, CollapseAndExpandKeepTheirStateBetweenOpenings) {
  dialogs.answers = {true};  // the type was changed: Cancel asks
  Open([](TFParGen& f) {
    f.CollapseButton(f.GB_BACnet)->click();
    EXPECT_EQ(Box(f.GB_BACnet), QRect(8, 133, 296, 26));
    EXPECT_EQ(Box(f.GB_KNX).top(), 165);
    EXPECT_EQ(f.size(), QSize(312, 165 + 91 + 54));
    EXPECT_FALSE(f.L_BACnet_IP->isVisibleTo(&f));
    EXPECT_FALSE(f.CollapseButton(f.GB_BACnet)->isVisibleTo(&f));
    EXPECT_TRUE(f.ExpandButton(f.GB_BACnet)->isVisibleTo(&f));
    EXPECT_FALSE(f.GB_BACnet_IP_Visible);

    f.CB_BACnet_Type->setCurrentIndex(1);  // the collapsed box stays collapsed
    EXPECT_EQ(Box(f.GB_BACnet), QRect(8, 422, 296, 26));
    // With the type box collapsed to 70+26, the serial box starts at 96+6=102, and each further
    // collapsed box follows 32 lower.
    f.CollapseButton(f.GB_BACnet_Type)->click();
    EXPECT_EQ(Box(f.GB_BACnet_Type), QRect(8, 70, 296, 26));
    EXPECT_FALSE(f.CB_BACnet_Type->isVisibleTo(&f));
    EXPECT_EQ(Box(f.GB_BACnet_Serial).top(), 102);
    f.CollapseButton(f.GB_BACnet_Serial)->click();
    f.CollapseButton(f.GB_KNX)->click();
    EXPECT_EQ(Box(f.GB_BACnet_Serial), QRect(8, 102, 296, 26));
    EXPECT_EQ(Box(f.GB_BACnet), QRect(8, 134, 296, 26));
    EXPECT_EQ(Box(f.GB_KNX), QRect(8, 166, 296, 26));
    EXPECT_FALSE(f.CB_KNX_Type->isVisibleTo(&f));
    EXPECT_EQ(f.size(), QSize(312, 166 + 26 + 54));

    // Expanding BACnet while MS/TP is selected gives it its MS/TP height of 190, not 346.
    f.ExpandButton(f.GB_BACnet)->click();
    EXPECT_EQ(Box(f.GB_BACnet).height(), 190);
    EXPECT_TRUE(f.L_BACnet_IP->isVisibleTo(&f));
    // The type was changed, so Cancel asks; the scripted Yes closes the window and nothing is
    // saved.
    f.Btn_CancelClick();
  });
  Open([](TFParGen& f) {
    // Loading chose BACnet/IP again; the collapsed boxes stay collapsed.
    EXPECT_FALSE(f.GB_BACnet_Type_Visible);
    EXPECT_EQ(Box(f.GB_BACnet_Type).height(), 26);
    // BACnet was expanded again before closing, so it keeps its full BACnet/IP height below the
    // collapsed type box.
    EXPECT_EQ(Box(f.GB_BACnet), QRect(8, 102, 296, 346));
    EXPECT_EQ(Box(f.GB_KNX).height(), 26);
    // The serial box, hidden under BACnet/IP, is expanded too; after switching to MS/TP it shows
    // at full height, so its expanded state is kept while it is hidden.
    for (QGroupBox* box : {f.GB_BACnet_Type, f.GB_BACnet_Serial, f.GB_KNX}) f.ExpandButton(box)->click();
    EXPECT_EQ(Box(f.GB_BACnet_Type).height(), 57);
    EXPECT_EQ(Box(f.GB_KNX).height(), 91);
    EXPECT_EQ(f.size(), QSize(312, 630));
    f.CB_BACnet_Type->setCurrentIndex(1);
    EXPECT_EQ(Box(f.GB_BACnet_Serial), QRect(8, 133, 296, 283));
    EXPECT_EQ(f.size(), QSize(312, 763));
  });
  // Checked on the stored instance after it has closed: each box's two buttons carry the tooltips
  // Collapse and Expand.
  EXPECT_EQ(S(form->CollapseButton(form->GB_KNX)->toolTip()), "Collapse");
  EXPECT_EQ(S(form->ExpandButton(form->GB_KNX)->toolTip()), "Expand");
}

// In the twelve address fields "." is not typed. It moves focus on through the IP, mask and
// gateway fields in that order. In the last gateway field it does nothing, and its default "1"
// stays.
TEST_F(ParGenWindow, DotMovesThroughTheTwelveAddressFields) {
  Open([this](TFParGen& f) {
    const std::vector<QLineEdit*> order = {f.E_IP1, f.E_IP2, f.E_IP3,  f.E_IP4,  f.E_SM1,  f.E_SM2,
                                           f.E_SM3, f.E_SM4, f.E_GAT1, f.E_GAT2, f.E_GAT3, f.E_GAT4};
    for (std::size_t i = 0; i + 1 < order.size(); ++i) {
      order[i]->setFocus();
      const QString before = order[i]->text();
      Press(order[i], QStringLiteral("."));
      EXPECT_EQ(order[i]->text(), before);
      EXPECT_EQ(f.focusWidget(), order[i + 1]) << i;
    }
    Press(f.E_GAT4, QStringLiteral("."));
    EXPECT_EQ(f.focusWidget(), f.E_GAT4);
    EXPECT_EQ(S(f.E_GAT4->text()), "1");
    f.E_IP1->setFocus();
    // Moves the cursor to the end without selecting, so the typed character is appended to "192"
    // instead of replacing it.
    f.E_IP1->end(false);
    Press(f.E_IP1, QStringLiteral("a"));  // other keys are typed and refused only on OK
    EXPECT_EQ(S(f.E_IP1->text()), "192a");
    f.E_PORT->setText(QStringLiteral("1"));
    f.E_PORT->end(false);
    Press(f.E_PORT, QStringLiteral("."));  // only the address fields treat "."
    EXPECT_EQ(S(f.E_PORT->text()), "1.");
  });
}

// Cancel asks only once the window records an edit. Without one the window closes Rejected and
// nothing is shown.
TEST_F(ParGenWindow, CancelAsksOnlyAfterAnEdit) {
  EXPECT_EQ(Open([](TFParGen& f) {
              EXPECT_FALSE(f.Is_Change);
              f.Btn_CancelClick();
            }),
            QDialog::Rejected);
  EXPECT_TRUE(dialogs.shown.empty());

  // The replies are used in order: No to the first question keeps the window open, and Yes to the
  // second closes it Rejected.
  dialogs.answers = {false, true};
  EXPECT_EQ(Open([](TFParGen& f) {
              f.E_SM1->setText(QStringLiteral("254"));
              // Is_Change is set by the edit itself and is not worked out by comparing values, so
              // typing the original value back still counts.
              f.E_SM1->setText(QStringLiteral("255"));  // changed back: still a change
              f.Btn_CancelClick();
              EXPECT_EQ(f.result(), -1);  // No: the window stays open
              f.Btn_CancelClick();
            }),
            QDialog::Rejected);
  EXPECT_EQ(dialogs.TakeMessages(), (std::vector<std::string>(2, "Do you want to exit without saving changes?")));
  // Cancel never writes, so the file that did not exist before still does not exist.
  EXPECT_FALSE(std::filesystem::exists(file));

  dialogs.answers = {true};
  Open([](TFParGen& f) {
    // Ticking a check box counts as an edit just as typing does.
    f.CB_EN_GAT->setChecked(true);
    EXPECT_TRUE(f.Is_Change);
    f.Btn_CancelClick();
  });
  EXPECT_EQ(dialogs.TakeMessages(), (std::vector<std::string>{"Do you want to exit without saving changes?"}));
}

// Each case makes one invalid edit and presses OK. The first message must be the error of the
// first failing rule, the window must stay open, and no file may appear. The scripted Yes answers
// the question Cancel then asks because of the edit.
TEST_F(ParGenWindow, OkShowsTheFirstFailingRuleAndSavesOnlyOnSuccess) {
  struct Case {
    std::function<void(TFParGen&)> edit;
    std::string message;
  };
  const Case cases[] = {
      {[](TFParGen& f) { f.E_IP3->setText(QStringLiteral("256")); },
       "Error BACnet!! IP Address 3 must be between 0 and 255"},
      {[](TFParGen& f) { f.E_SM4->setText(QStringLiteral("x")); },
       "Error BACnet!! SUBNET Mask 4 must be between 0 and 255"},
      {[](TFParGen& f) {
         f.CB_EN_GAT->setChecked(true);
         f.E_GAT2->setText(QString());
       },
       "Error BACnet!! GATEWAY IP 2 must be between 0 and 255"},
      {[](TFParGen& f) { f.E_PORT->setText(QStringLiteral("10000")); },
       "Error BACnet!! PORT must be between 0 and 65535 and different from 10000"},
      {[](TFParGen& f) { f.E_BACnet_Dev_Ide->setText(QStringLiteral("4194304")); },
       "Error BACnet!! Device Instance must be between 0 and 4194303"},
      {[](TFParGen& f) { f.E_BACnet_TO_Poll->setText(QStringLiteral("-1")); },
       "Error BACnet!! TimeOut must be between 0 and 1000000000 ms"},
      {[](TFParGen& f) {
         f.CB_BACnet_Type->setCurrentIndex(1);
         f.E_BACnet_Ser_ID->setText(QStringLiteral("128"));
       },
       "Error BACnet!! MAC Address must be between 0 and 127"},
      {[](TFParGen& f) {
         f.CB_BACnet_Type->setCurrentIndex(1);
         f.E_BACnet_Ser_MaxMaster->setText(QStringLiteral("0"));
       },
       "Error BACnet!! Max Master must be between 1 and 127"},
      {[](TFParGen& f) {
         f.CB_BACnet_Type->setCurrentIndex(1);
         f.E_BACnet_Ser_MaxInfoFrames->setText(QStringLiteral("101"));
       },
       "Error BACnet!! Max Info Frames must be between 1 and 100"},
      {[](TFParGen& f) {
         f.CB_BACnet_Type->setCurrentIndex(1);
         f.E_BACnetSer_Dev_Ide->setText(QString());
       },
       "Error BACnet!! Device Instance must be between 0 and 4194303"},
      {[](TFParGen& f) { f.E_ID_DEV_KNX->setText(QStringLiteral("0.0.0")); },
       "Error KNX!! ID Device must be a valid KNX Address (Ex. 1.1.20)"},
      {[](TFParGen& f) {
         f.CB_BACnet_Type->setCurrentIndex(1);
         f.E_ID_DEV_KNX->setText(QStringLiteral("1/2/3"));
       },
       "Error KNX!! ID Device must be a valid KNX Address (Ex. 1.1.20)"},
  };
  // answers are refilled for every case because each Cancel uses up one reply. shown is cleared so
  // that entry 0 is always this case's error.
  for (const Case& c : cases) {
    dialogs.answers = {true};
    Open([&](TFParGen& f) {
      c.edit(f);
      f.Btn_OKClick();
      EXPECT_EQ(f.result(), -1) << c.message;  // stays open with the values as typed
      f.Btn_CancelClick();
    });
    EXPECT_EQ(dialogs.shown.at(0).kind, ScriptedDialogs::Kind::Error);
    EXPECT_EQ(dialogs.shown.at(0).text, c.message);
    dialogs.shown.clear();
    EXPECT_FALSE(std::filesystem::exists(file)) << c.message;
  }

  // Under MS/TP the Ethernet Update fields and the hidden BACnet/IP fields are saved as typed.
  EXPECT_EQ(Open([](TFParGen& f) {
              // These values would fail under BACnet/IP, but MS/TP skips the IP and port checks
              // and the gateway is off. OK therefore accepts and saves them, spaces around the KNX
              // address included.
              f.CB_BACnet_Type->setCurrentIndex(1);
              f.E_IP1->setText(QStringLiteral("300"));
              f.E_PORT->setText(QString());
              f.E_GAT1->setText(QStringLiteral("abc"));
              // Baud index 4, which the next opening shows as 19200.
              f.CB_BACnet_Ser_Baud->setCurrentIndex(4);
              f.E_ID_DEV_KNX->setText(QStringLiteral(" 4660 "));
              f.Btn_OKClick();
            }),
            QDialog::Accepted);
  EXPECT_TRUE(dialogs.shown.empty());
  const ParGenLoad saved = LoadParGen(file);
  ASSERT_FALSE(saved.error);
  EXPECT_EQ(saved.params.bacnetType, 1);
  EXPECT_EQ(saved.params.ip[0], "300");
  EXPECT_EQ(saved.params.port, "");
  EXPECT_EQ(saved.params.gateway[0], "abc");
  EXPECT_EQ(saved.params.serialBaud, 4);
  EXPECT_EQ(saved.params.knxDeviceAddress, " 4660 ");
  // An empty port is written as an open and close tag pair, not as a self-closing element.
  EXPECT_NE(ReadFile(file).find("<BACnet_Master_Port></BACnet_Master_Port>"), std::string::npos);

  Open([](TFParGen& f) {  // the next opening shows the saved values
    EXPECT_EQ(f.CB_BACnet_Type->currentIndex(), 1);
    EXPECT_EQ(S(f.E_IP1->text()), "300");
    EXPECT_EQ(S(f.CB_BACnet_Ser_Baud->currentText()), "19200");
    EXPECT_EQ(S(f.GB_BACnet->title()), " Ethernet Update ");
    // Filling the controls from the loaded file does not count as an edit.
    EXPECT_FALSE(f.Is_Change);
  });
}

// Without a file the window shows the defaults, and the KNX type cannot be changed. The port typed
// and abandoned here must not survive into the next opening.
TEST_F(ParGenWindow, ShowsTheDefaultsWithoutAFileAndWhenTheFileIsBroken) {
  Open([](TFParGen& f) {
    EXPECT_EQ(S(f.CB_BACnet_Type->currentText()), "BACnet/IP");
    EXPECT_EQ(S(f.E_IP4->text()), "10");
    EXPECT_EQ(S(f.E_SM3->text()), "255");
    EXPECT_FALSE(f.CB_EN_GAT->isChecked());
    EXPECT_EQ(S(f.E_GAT4->text()), "1");
    EXPECT_EQ(S(f.E_PORT->text()), "47808");
    EXPECT_EQ(S(f.E_BACnet_Name_Station->text()), "devicename1");
    EXPECT_EQ(S(f.CB_BACnet_Ser_Baud->currentText()), "1200");
    EXPECT_EQ(S(f.CB_BACnet_Ser_Parity->currentText()), "NONE");
    EXPECT_EQ(S(f.E_BACnet_Ser_MaxMaster->text()), "1");
    EXPECT_EQ(S(f.CB_KNX_Type->currentText()), "KNX TP");
    EXPECT_FALSE(f.CB_KNX_Type->isEnabled());
    EXPECT_EQ(S(f.E_ID_DEV_KNX->text()), "1.1.200");
    EXPECT_EQ(S(f.windowTitle()), "Set Communication");
    EXPECT_EQ(S(f.L_SW_Desc->text()), "Set Communication Setting");
    EXPECT_EQ(S(f.L_BACnet_TO_Poll->text()), "TimeOut (ms)");
    EXPECT_EQ(S(f.L_SW_Code->text()), "KP40318");
    f.E_PORT->setText(QStringLiteral("1234"));  // typed, then cancelled
  });
  // Clears what the first opening left, so the single message checked below is the load error of
  // the second opening.
  dialogs.answers.clear();
  dialogs.shown.clear();
  const std::string broken = "<Par_Gen><BACnet_Master_Port>5</Par_Gen>";
  WriteFile(file, broken);
  Open([](TFParGen& f) {
    // On a broken file the controls are refilled with the defaults, so nothing typed earlier
    // remains. The parse error is shown once, and opening leaves the broken file untouched.
    EXPECT_EQ(S(f.E_PORT->text()), "47808");  // the default, not what the controls held
    EXPECT_FALSE(f.Is_Change);
  });
  ASSERT_EQ(dialogs.shown.size(), 1U);
  EXPECT_EQ(dialogs.shown[0].kind, ScriptedDialogs::Kind::Error);
  EXPECT_EQ(dialogs.shown[0].text, "Cannot load " + file.string() + ": line 1, column 33: Start-end tags mismatch");
  EXPECT_EQ(ReadFile(file), broken);
}

// Another configuration's values never reach this one: after configuration A was shown, an unreadable
// ParGen.xml in B shows the defaults, and OK asks before replacing B's file (No keeps it as it is).
TEST_F(ParGenWindow, AnUnreadableFileShowsTheDefaultsAndOkAsksBeforeReplacingIt) {
  // A missing file is not a broken one, so the first OK in configuration A writes without asking.
  Open([](TFParGen& f) {
    f.E_PORT->setText(QStringLiteral("1234"));
    f.E_IP4->setText(QStringLiteral("77"));
    f.Btn_OKClick();
  });
  ASSERT_NE(ReadFile(file).find("<BACnet_Master_Port>1234</BACnet_Master_Port>"), std::string::npos);

  // Creates configuration B next to A and opens it, so ParGenPath now points at B's file, which is
  // then broken on purpose.
  std::filesystem::create_directories(dir / "PROJECTS" / "B");
  app.workspace.OpenConfiguration("B");
  const std::filesystem::path other = app.workspace.ParGenPath();
  const std::string broken = "<Par_Gen><BACnet_Master_Port>5</Par_Gen>";
  WriteFile(other, broken);
  dialogs.shown.clear();
  // No to the first replace question, then Yes to the second.
  dialogs.answers = {false, true};
  Open([&](TFParGen& f) {
    // B shows the defaults, not the 1234 and 77 that the controls held from A.
    EXPECT_EQ(S(f.E_PORT->text()), "47808");
    EXPECT_EQ(S(f.E_IP4->text()), "10");
    f.Btn_OKClick();  // No: the window stays open, the file untouched
    EXPECT_EQ(f.result(), -1);
    EXPECT_EQ(ReadFile(other), broken);
    f.Btn_OKClick();  // Yes: replaced with the values shown
  });
  // Three messages: the load error from opening, then the replace question once for each OK; entry
  // 1 is the first question.
  ASSERT_EQ(dialogs.shown.size(), 3U);
  EXPECT_EQ(dialogs.shown[1].kind, ScriptedDialogs::Kind::Question);
  EXPECT_EQ(dialogs.shown[1].text,
            other.string() + " could not be loaded when this window opened. Replace it with the values shown?");
  // After Yes, B's file holds the defaults shown, its port included.
  EXPECT_NE(ReadFile(other).find("<BACnet_Master_Port>47808</BACnet_Master_Port>"), std::string::npos);
}

TEST_F(ParGenWindow, AFailedSaveIsReportedAndTheWindowStaysOpen) {
  dialogs.answers = {true};
  Open([&](TFParGen& f) {
    f.E_PORT->setText(QStringLiteral("4000"));
    // Removing the configuration folder after the window opened makes the write fail.
    std::filesystem::remove_all(file.parent_path());  // the configuration folder vanished meanwhile
    f.Btn_OKClick();
    EXPECT_EQ(f.result(), -1);
    EXPECT_EQ(S(f.E_PORT->text()), "4000");
    f.Btn_CancelClick();
  });
  // At least one, because the Cancel question follows the write error.
  ASSERT_GE(dialogs.shown.size(), 1U);
  EXPECT_TRUE(dialogs.shown[0].text.starts_with("Cannot write " + file.string())) << dialogs.shown[0].text;
}

TEST_F(ParGenWindow, DeviceNamesAreTypedInLowerCaseAndFifteenCharacters) {
  Open([](TFParGen& f) {
    f.E_BACnet_Ser_Name_Station->clear();
    f.E_BACnet_Ser_Name_Station->setFocus();
    // One key press carries seventeen upper-case letters. The serial station-name field keeps them
    // in lower case and cut to fifteen, and the IP station-name field has the same
    // fifteen-character limit.
    QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::ShiftModifier, QStringLiteral("ABCDEFGHIJKLMNOPQ"));
    QCoreApplication::sendEvent(f.E_BACnet_Ser_Name_Station, &key);
    EXPECT_EQ(S(f.E_BACnet_Ser_Name_Station->text()), "abcdefghijklmno");
    EXPECT_EQ(f.E_BACnet_Name_Station->maxLength(), 15);
  });
}

// Loads a language file that defines two texts and tells the main window to apply it. The window
// title and, after switching to MS/TP, the title of the BACnet box must both use those texts.
TEST_F(ParGenWindow, LanguageChangeReachesTheWindow) {
  WriteFile(dir / "LANGUAGE" / "Italiano.lng", "STR0400 = Comunicazione\nSTR0444 = Aggiornamento\n");
  app.settings.languageName = "Italiano";
  app.texts.LoadLanguage(app.workspace.languageDir, app.settings.languageName);
  window->Change_Language();
  EXPECT_EQ(S(form->windowTitle()), "Comunicazione");
  form->CB_BACnet_Type->setCurrentIndex(1);
  EXPECT_EQ(S(form->GB_BACnet->title()), "Aggiornamento");
}

}  // namespace
}  // namespace kp::test
