#pragma once

#include <QObject>
#include <array>
#include <cstddef>

#include "app/ui/TFForm.h"
#include "family/can/CanFrames.h"

class QEvent;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace kp {

// The frame-info window of one direction: for each frame of the frame list, which exchange-memory byte each
// of its data bytes comes from or goes to. Opening reads the frame list (one list-box entry per frame, its
// Cob-ID) and then the info file, and selects the first frame; the eight byte fields show its positions, those
// beyond its Dimension disabled with "Not in use". Leaving a byte field stores its position (empty or "none" in
// any letter case: none) or refuses the text with a message and keeps the focus there. OK stores the fields of
// the frame shown, runs the clash check, asks before replacing an info file that could not be shown whole,
// writes the info file and closes; Cancel drops the edits.
class CanInfoForm : public TFForm {
  Q_OBJECT

 public:
  void FormShow() override;
  void Set_Lang() override;
  void Btn_OKClick();
  void Btn_CancelClick();
  // The list box's selection moved: the fields of the frame shown are stored first; when one of them is
  // refused the selection stays.
  void LB_FramesClick();
  // Leaving byte field `byte` (0-based): true when its text was stored.
  bool ByteFieldExit(std::size_t byte);

  QListWidget* LB_Frames;
  QLabel* L_Frames;
  std::array<QLabel*, kCanDataBytes> L_Byte{};
  std::array<QLineEdit*, kCanDataBytes> E_Byte{};
  std::array<QLabel*, kCanDataBytes> L_NotInUse{};
  QPushButton* Btn_OK;
  QPushButton* Btn_Cancel;

  // The frames of the list and their info (Data_arr), in list order.
  CanFrameInfos Frames;

 protected:
  CanInfoForm(AppState& app, Dialogs& dialogs, QWidget* parent, CanDirection direction);

  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void ShowFrame(int frame);
  // Every enabled field of the frame shown stored; false at the first one refused.
  bool StoreFields();

  CanDirection direction_;
  CanInfoLoad load_;
  int shown_ = -1;  // the frame whose bytes the fields show
  bool replaceConfirmed_ = false;
  bool checking_ = false;  // a field's text is being checked (its message may take the focus)
};

}  // namespace kp
