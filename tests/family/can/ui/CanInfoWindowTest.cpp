/*
 * Drives the CAN receive and send info windows, which assign up to eight exchange-memory positions
 * to each frame of the saved frame list. SaveFrames writes the frame list the window reads.
 * FormShow then fills LB_Frames with the CobIDs and shows the selected frame's bytes in the eight
 * E_Byte fields. Typed text is stored when a field is left through ByteFieldExit, when another
 * frame is selected, or when OK is pressed. OK checks for clashes before it writes the info file,
 * and Cancel writes nothing.
 */
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>

#include "family/can/CanFixtures.h"
#include "family/can/ui/CanWindowFixture.h"
#include "family/can/ui/UCAN_Receive_Info.h"
#include "family/can/ui/UCAN_Send_Info.h"

namespace kp::test {
namespace {

// An info row whose eight bytes are all -1; the windows show -1 as "none".
const std::string kNoneRow = "B1=\"-1\" B2=\"-1\" B3=\"-1\" B4=\"-1\" B5=\"-1\" B6=\"-1\" B7=\"-1\" B8=\"-1\"";

class CanInfoWindow : public CanWindowTest {
 protected:
  // A receive frame list of frames (Cob-ID, Dimension).
  void SaveFrames(const std::vector<std::pair<std::string, std::string>>& frames) {
    // Each frame gets type 2.0A, TimeOut 0 and an empty mnemonic, so only the CobID and the
    // Dimension vary.
    PointTable table(CanFramesSchema(CanDirection::Receive));
    for (std::size_t r = 0; r < frames.size(); ++r) {
      SetRow(table, r, {frames[r].first, "2.0A (11 bits)", frames[r].second, "0", ""});
    }
    ASSERT_EQ(SaveTables(FramesFile(CanDirection::Receive), CanFramesBinding(CanDirection::Receive), {&table}),
              std::nullopt);
  }
  static std::vector<std::string> Fields(const CanInfoForm& form) {
    std::vector<std::string> texts;
    // Prefixes "-" to a disabled field's text, so one vector shows both the text and the enabled
    // state.
    for (QLineEdit* field : form.E_Byte) texts.push_back((field->isEnabled() ? "" : "-") + S(field->text()));
    return texts;
  }
  static std::vector<bool> NotInUse(const CanInfoForm& form) {
    std::vector<bool> shown;
    // True where a "not in use" label is visible.
    for (QLabel* label : form.L_NotInUse) shown.push_back(!label->isHidden());
    return shown;
  }
  // Only sets the text. Nothing is stored until the field is left, the frame changes or OK is
  // pressed.
  static void Type(CanInfoForm& form, std::size_t byte, const char* text) { form.E_Byte[byte]->setText(text); }
};

TEST_F(CanInfoWindow, OpensWithTheFramesOfTheListAndTheirBytesUpToTheDimension) {
  TFCAN_Receive_Info empty(app, dialogs);
  empty.FormShow();  // no frame list: no frame, every field disabled
  EXPECT_EQ(empty.LB_Frames->count(), 0);
  // With no frames all eight fields are disabled, read "none", and no "not in use" label shows.
  EXPECT_EQ(Fields(empty), Cells(8, "-none"));
  EXPECT_EQ(NotInUse(empty), std::vector<bool>(8, false));

  SaveFrames({{"100", "2"}, {"200", "8"}});
  // The info row for frame 100 has B1=5 and B3=9. Dimension 2 enables only bytes 1 and 2, so byte
  // 3 shows a disabled "none" despite the 9, and labels show for bytes 3 to 8.
  WriteFile(InfoFile(CanDirection::Receive),
            "<CAN_Receive_Frames_Info><row B1=\"5\" B2=\"-1\" B3=\"9\" B4=\"-1\" B5=\"-1\" B6=\"-1\" B7=\"-1\" "
            "B8=\"-1\"/></CAN_Receive_Frames_Info>");
  TFCAN_Receive_Info form(app, dialogs);
  form.FormShow();
  EXPECT_TRUE(dialogs.shown.empty());
  EXPECT_EQ(S(form.windowTitle()), "Receive CAN Frames Info");
  ASSERT_EQ(form.LB_Frames->count(), 2);
  EXPECT_EQ(S(form.LB_Frames->item(1)->text()), "200");
  EXPECT_EQ(form.LB_Frames->currentRow(), 0);
  EXPECT_EQ(Fields(form), (Cells{"5", "none", "-none", "-none", "-none", "-none", "-none", "-none"}));
  EXPECT_EQ(NotInUse(form), (std::vector<bool>{false, false, true, true, true, true, true, true}));
  // Frame 200 has Dimension 8 and no info row, so all eight fields are enabled and read "none".
  form.LB_Frames->setCurrentRow(1);
  EXPECT_EQ(Fields(form), Cells(8, "none"));
  EXPECT_EQ(NotInUse(form), std::vector<bool>(8, false));
}

TEST_F(CanInfoWindow, LeavingAByteFieldStoresItOrRefusesTheText) {
  SaveFrames({{"100", "8"}});
  TFCAN_Receive_Info form(app, dialogs);
  form.FormShow();
  // Each case: text typed into the second byte field, whether leaving the field accepts it, the
  // PosB value stored, and the text left shown. The accepted range is 0 to 1439, and "none" in any
  // case or empty text stores kNoPosition. The refused cases come after the empty text, so the
  // kNoPosition they expect is the value it left behind.
  const struct {
    const char* text;
    bool accepted;
    std::uint16_t stored;
    const char* shown;
  } cases[] = {
      {"1439", true, 1439, "1439"},      {"NoNe", true, kNoPosition, "none"},  {"0", true, 0, "0"},
      {"", true, kNoPosition, "none"},   {"1440", false, kNoPosition, "1440"}, {"-1", false, kNoPosition, "-1"},
      {"abc", false, kNoPosition, "abc"}};
  for (const auto& c : cases) {
    Type(form, 1, c.text);
    // Refused text stays in the field, and the message names the byte counting from 1 ("Byte 2"
    // for index 1).
    EXPECT_EQ(form.ByteFieldExit(1), c.accepted) << c.text;
    EXPECT_EQ(form.Frames.Data_arr[0].PosB[1], c.stored) << c.text;
    EXPECT_EQ(S(form.E_Byte[1]->text()), c.shown) << c.text;
    EXPECT_EQ(dialogs.TakeMessages(), c.accepted
                                          ? std::vector<std::string>{}
                                          : std::vector<std::string>{"Byte 2 must be between 0 and 1439 or none"})
        << c.text;
  }
}

TEST_F(CanInfoWindow, ARefusedFieldKeepsTheFrameSelected) {
  SaveFrames({{"100", "2"}, {"200", "2"}});
  TFCAN_Receive_Info form(app, dialogs);
  form.FormShow();
  // Byte 1 holds a valid text and byte 2 a refused one.
  Type(form, 0, "12");
  Type(form, 1, "x");
  // Changing the frame first stores the fields. The refused "x" cancels the change, so row 0 stays
  // selected and one message is raised.
  form.LB_Frames->setCurrentRow(1);
  EXPECT_EQ(form.LB_Frames->currentRow(), 0);
  EXPECT_EQ(dialogs.TakeMessages(), (std::vector<std::string>{"Byte 2 must be between 0 and 1439 or none"}));
  Type(form, 1, "13");
  form.LB_Frames->setCurrentRow(1);
  EXPECT_EQ(form.LB_Frames->currentRow(), 1);
  // Once both fields are valid the change goes through and stores 12 and 13 into frame 100's
  // record; the other six bytes stay kNoPosition.
  EXPECT_EQ(form.Frames.Data_arr[0],
            (TRecInfo{.Dim = 2,
                      .PosB = {12, 13, kNoPosition, kNoPosition, kNoPosition, kNoPosition, kNoPosition, kNoPosition}}));
}

TEST_F(CanInfoWindow, OkRefusesAClashAndSavesAllEightBytes) {
  SaveFrames({{"100", "2"}, {"200", "3"}});
  TFCAN_Receive_Info form(app, dialogs);
  form.FormShow();
  // Selecting frame 200 stores 10 as byte 2 of frame 100.
  Type(form, 1, "10");
  form.LB_Frames->setCurrentRow(1);
  Type(form, 2, "10");  // the field being edited is stored by OK
  form.setResult(-1);
  form.Btn_OKClick();
  EXPECT_EQ(form.result(), -1);
  // Byte 3 of frame 200 also takes position 10. OK reports the clash with both bytes counted from
  // 1 and writes no file.
  EXPECT_EQ(dialogs.TakeMessages(),
            (std::vector<std::string>{
                "Error!! Exchange memory byte 10 of CobID 200, Byte 3 is already used by CobID 100, Byte 2"}));
  EXPECT_FALSE(std::filesystem::exists(InfoFile(CanDirection::Receive)));
  Type(form, 2, "11");
  form.Btn_OKClick();
  EXPECT_EQ(form.result(), QDialog::Accepted);
  // One row per frame in list order, with -1 for every byte left unset.
  EXPECT_EQ(ReadFile(InfoFile(CanDirection::Receive)),
            "<CAN_Receive_Frames_Info><row B1=\"-1\" B2=\"10\" B3=\"-1\" B4=\"-1\" B5=\"-1\" B6=\"-1\" B7=\"-1\" "
            "B8=\"-1\"/><row B1=\"-1\" B2=\"-1\" B3=\"11\" B4=\"-1\" B5=\"-1\" B6=\"-1\" B7=\"-1\" B8=\"-1\"/>"
            "</CAN_Receive_Frames_Info>");
}

TEST_F(CanInfoWindow, CancelSavesNothing) {
  SaveFrames({{"100", "1"}});
  const std::string before = "<CAN_Receive_Frames_Info><row " + kNoneRow + "/></CAN_Receive_Frames_Info>";
  WriteFile(InfoFile(CanDirection::Receive), before);
  TFCAN_Receive_Info form(app, dialogs);
  form.FormShow();
  // The typed 7 is never saved: Cancel writes nothing, and FormShow reloads "none" from the file.
  Type(form, 0, "7");
  form.Btn_CancelClick();
  EXPECT_EQ(form.result(), QDialog::Rejected);
  EXPECT_EQ(ReadFile(InfoFile(CanDirection::Receive)), before);
  form.FormShow();
  EXPECT_EQ(S(form.E_Byte[0]->text()), "none");
}

TEST_F(CanInfoWindow, AnInfoFileNotShownWholeIsReplacedOnlyWhenTheUserAgrees) {
  // The send frame list is in the access layout: no frames, and the info file is not replaced unasked.
  const auto frames =
      WriteFile(FramesFile(CanDirection::Send), "<Transmit_Frames><row COBID=\"1\"/></Transmit_Frames>");
  const std::string info = "<CAN_Send_Frames_Info><row " + kNoneRow + "/></CAN_Send_Frames_Info>";
  WriteFile(InfoFile(CanDirection::Send), info);
  TFCAN_Send_Info form(app, dialogs);
  form.FormShow();
  EXPECT_EQ(
      dialogs.TakeMessages(),
      (std::vector<std::string>{
          "Cannot load " + frames.string() +
          ": the root element is Transmit_Frames, not BACnet_Master_to_CAN_Send: the file holds another layout\n" +
          InfoFile(CanDirection::Send).string() +
          ": row 1 and the rows after it belong to no frame of the list and were not loaded; saving drops them"}));
  // Because the info file was not shown whole, OK first asks before replacing it; answering no
  // keeps both the dialog open and the file.
  dialogs.answers = {false};
  form.setResult(-1);
  form.Btn_OKClick();
  EXPECT_EQ(form.result(), -1);
  EXPECT_EQ(ReadFile(InfoFile(CanDirection::Send)), info);
  EXPECT_EQ(dialogs.TakeMessages(), (std::vector<std::string>{InfoFile(CanDirection::Send).string() +
                                                              " could not be loaded when this window opened. Replace "
                                                              "it with the values shown?"}));
  dialogs.answers = {true};
  form.Btn_OKClick();
  EXPECT_EQ(form.result(), QDialog::Accepted);
  // With no frames loaded, the accepted save writes an empty root element.
  EXPECT_EQ(ReadFile(InfoFile(CanDirection::Send)), "<CAN_Send_Frames_Info/>");
}

}  // namespace
}  // namespace kp::test
