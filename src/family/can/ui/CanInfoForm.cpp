/*
 * The frame-info window shared by both directions. FormShow loads the frame list and the info file
 * into Frames and load_, fills the list box and shows the first frame; ShowFrame points shown_ at
 * a frame and fills the eight byte fields. Leaving a field, changing frames and OK all go through
 * ByteFieldExit, which parses a field into Frames.Data_arr[shown_]. OK then runs the clash check,
 * asks at most once per opening before replacing a partly shown info file, and saves. checking_
 * keeps the focus filter from re-checking while an error message is up.
 */
#include "family/can/ui/CanInfoForm.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimer>

#include "family/can/CanTexts.h"

namespace kp {
namespace {

// The length is passed explicitly because a string_view need not end in a null character.
QString Own(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

}  // namespace

CanInfoForm::CanInfoForm(AppState& app, Dialogs& dialogs, QWidget* parent, CanDirection direction)
    : TFForm(app, dialogs, parent), direction_(direction) {
  resize(420, 380);
  L_Frames = new QLabel(Body());
  L_Frames->setObjectName(QStringLiteral("L_Frames"));
  L_Frames->setGeometry(8, 4, 160, 20);
  LB_Frames = new QListWidget(Body());
  LB_Frames->setObjectName(QStringLiteral("LB_Frames"));
  LB_Frames->setGeometry(8, 26, 160, 240);
  for (std::size_t b = 0; b < kCanDataBytes; ++b) {
    // Byte rows are 30 pixels apart from 26, so byte 1 sits at 26 and byte 8 at 236.
    const int top = 26 + static_cast<int>(b) * 30;
    const QString n = QString::number(b + 1);
    L_Byte[b] = new QLabel(Body());
    L_Byte[b]->setObjectName(QStringLiteral("L_Byte") + n);
    L_Byte[b]->setGeometry(184, top, 60, 24);
    E_Byte[b] = new QLineEdit(Body());
    E_Byte[b]->setObjectName(QStringLiteral("E_Byte") + n);
    E_Byte[b]->setGeometry(248, top, 70, 24);
    // Focus loss on each field reaches eventFilter, which is how leaving a field stores its text.
    E_Byte[b]->installEventFilter(this);
    L_NotInUse[b] = new QLabel(Body());
    L_NotInUse[b]->setObjectName(QStringLiteral("L_NotInUse") + n);
    L_NotInUse[b]->setGeometry(326, top, 90, 24);
  }
  Btn_OK = PanelButton("Btn_OK", 16);
  Btn_Cancel = PanelButton("Btn_Cancel", 134);
  connect(Btn_OK, &QPushButton::clicked, this, &CanInfoForm::Btn_OKClick);
  connect(Btn_Cancel, &QPushButton::clicked, this, &CanInfoForm::Btn_CancelClick);
  // currentRowChanged also fires when the row is set in code, so the places that set it themselves
  // block the list box's signals.
  connect(LB_Frames, &QListWidget::currentRowChanged, this, &CanInfoForm::LB_FramesClick);
  CanInfoForm::Set_Lang();
  // With no frame, every field is disabled and no "Not in use" label shows.
  ShowFrame(-1);
}

void CanInfoForm::Set_Lang() {
  const bool receive = direction_ == CanDirection::Receive;
  const QString title = Own(receive ? can_text::kReceiveInfoTitle : can_text::kSendInfoTitle);
  setWindowTitle(title);
  L_SW_Desc->setText(title);
  L_Frames->setText(Own(can_text::kFrames));
  for (std::size_t b = 0; b < kCanDataBytes; ++b) {
    L_Byte[b]->setText(Q(can_text::ByteCaption(b + 1)));
    L_NotInUse[b]->setText(Own(can_text::kNotInUse));
  }
  // OK and Cancel take the access-table entries of the direction (1002/1003 receive, 1102/1103
  // send).
  Btn_OK->setText(QText(receive ? 1002 : 1102));
  Btn_Cancel->setText(QText(receive ? 1003 : 1103));
}

void CanInfoForm::FormShow() {
  // load_ keeps what went wrong in this load; OK consults it before overwriting the info file.
  load_ = LoadCanInfo(direction_, CanFramesPath(app_.workspace, direction_), CanInfoPath(app_.workspace, direction_),
                      Frames);
  // Leave to replace is per opening, since a new load may find a new reason to ask.
  replaceConfirmed_ = false;
  {
    // Without the blocker, clearing and refilling would call LB_FramesClick and store fields into
    // a frame list that has just been replaced.
    const QSignalBlocker blocker(LB_Frames);
    LB_Frames->clear();
    for (const std::string& cobId : Frames.cobIds) LB_Frames->addItem(Q(cobId));
    LB_Frames->setCurrentRow(Frames.cobIds.empty() ? -1 : 0);
  }
  // Called directly because the blocked list box sent no selection signal.
  ShowFrame(Frames.cobIds.empty() ? -1 : 0);
  if (const std::optional<std::string> notice = load_.Notice()) dialogs_.Error(this, Q(*notice));
}

void CanInfoForm::ShowFrame(int frame) {
  shown_ = frame;
  const TRecInfo* info = frame >= 0 ? &Frames.Data_arr[static_cast<std::size_t>(frame)] : nullptr;
  for (std::size_t b = 0; b < kCanDataBytes; ++b) {
    // A byte is in use when its index is below Dim: with Dim 3, bytes 1 to 3 are editable and
    // bytes 4 to 8 show "none" and "Not in use", whatever Data_arr holds for them.
    const bool inUse = info != nullptr && b < info->Dim;
    E_Byte[b]->setEnabled(inUse);
    E_Byte[b]->setText(Q(BytePositionText(inUse ? info->PosB[b] : kNoPosition)));
    // Shown for the bytes beyond the frame's Dimension; with no frame at all every field is simply disabled.
    L_NotInUse[b]->setVisible(info != nullptr && !inUse);
  }
}

bool CanInfoForm::ByteFieldExit(std::size_t byte) {
  // Nothing can be stored here, so it counts as accepted; a disabled byte keeps its value in
  // Data_arr.
  if (shown_ < 0 || byte >= kCanDataBytes || !E_Byte[byte]->isEnabled()) return true;
  const std::optional<std::uint16_t> position = ParseBytePosition(S(E_Byte[byte]->text()));
  if (!position) {
    // Set while the message is up, so the focus loss it causes does not re-enter this check
    // through eventFilter.
    checking_ = true;
    dialogs_.Error(this, Q(can_text::ByteFieldError(byte + 1, kCanLastPosition)));
    checking_ = false;
    QLineEdit* field = E_Byte[byte];
    field->setFocus();
    // A focus change that was under way when the message came is undone once it has happened.
    QTimer::singleShot(0, field, [field] { field->setFocus(); });
    return false;
  }
  // The value goes into the frame shown, which is why LB_FramesClick stores the fields before
  // ShowFrame moves shown_.
  Frames.Data_arr[static_cast<std::size_t>(shown_)].PosB[byte] = *position;
  // The text is written back in BytePositionText's form, so an emptied field then reads "none".
  E_Byte[byte]->setText(Q(BytePositionText(*position)));
  return true;
}

bool CanInfoForm::StoreFields() {
  for (std::size_t b = 0; b < kCanDataBytes; ++b) {
    // Stops at the first refused field; the fields before it stay stored.
    if (!ByteFieldExit(b)) return false;
  }
  return true;
}

void CanInfoForm::LB_FramesClick() {
  const int selected = LB_Frames->currentRow();
  if (selected == shown_) return;
  if (!StoreFields()) {
    const QSignalBlocker blocker(LB_Frames);
    // The selection is put back on the frame shown without calling this method again.
    LB_Frames->setCurrentRow(shown_);
    return;
  }
  ShowFrame(selected);
}

bool CanInfoForm::eventFilter(QObject* watched, QEvent* event) {
  // Ignored while a message is up. The result is not needed here because a refused field takes the
  // focus back itself.
  if (event->type() == QEvent::FocusOut && !checking_) {
    for (std::size_t b = 0; b < kCanDataBytes; ++b) {
      if (watched == E_Byte[b]) ByteFieldExit(b);
    }
  }
  return TFForm::eventFilter(watched, event);
}

void CanInfoForm::Btn_OKClick() {
  // Only focus loss stores a field otherwise, so the field still being typed in is stored here
  // first.
  if (!StoreFields()) return;
  if (const std::optional<CanPositionClash> clash = FindPositionClash(Frames.Data_arr)) {
    dialogs_.Error(this, Q(PositionClashMessage(*clash, Frames)));
    return;
  }
  const std::filesystem::path file = CanInfoPath(app_.workspace, direction_);
  // An info file that could not be shown whole is not replaced unasked: it may hold what the window never showed.
  if (load_.ReplaceNeedsAsking() && !replaceConfirmed_) {
    // Once confirmed, a later OK in the same opening, for example after a failed save, does not
    // ask again.
    if (!dialogs_.Question(this, Q(ReplaceUnloadedFileQuestion(file, "values shown")))) return;
    replaceConfirmed_ = true;
  }
  if (const std::optional<std::string> error = SaveCanInfo(direction_, file, Frames.Data_arr)) {
    dialogs_.Error(this, Q(*error));
    return;
  }
  // After a save the file holds exactly what is shown, so the reasons to ask are dropped.
  load_ = {};
  accept();
}

// Nothing is written; only OK saves.
void CanInfoForm::Btn_CancelClick() { reject(); }

}  // namespace kp
