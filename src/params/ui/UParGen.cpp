/*
 * Builds the Set Communication window, whose fields map one to one onto a CommParameters through
 * Parameters and SetParameters. The window is four group boxes stacked one below the other: BACnet
 * type, then under MS/TP the serial box above the IP box, then KNX. Move_GroupBoxs redoes this
 * layout after each change of BACnet type and each collapse or expand, and sizes the window to the
 * last box. FormShow loads ParGen.xml into the fields. OK validates the fields with
 * ValidateCommParameters and saves them. Cancel and Escape ask first when Is_Change records an
 * edit.
 */
#include "params/ui/UParGen.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QValidator>

namespace kp {
namespace {

// Boxes sit 8 pixels from the left and are 296 wide, in a window 312 wide.
constexpr int kBoxLeft = 8;
constexpr int kBoxWidth = 296;
constexpr int kClientWidth = 312;
// A collapsed box keeps 26 pixels. Its first row starts within them, so Btn_GB_Collapse hides it;
// every later row lies below, outside the box.
constexpr int kCollapsedHeight = 26;
// Full box heights are the bottom of their last field plus 15: the type list ends at 21 + 21 = 42,
// giving 57; the polling field ends at 310 + 21 = 331, giving 346; the KNX address ends at 55 + 21
// = 76, giving 91.
constexpr int kTypeHeight = 57;
constexpr int kBacnetIpHeight = 346;
// Under MS/TP the IP box keeps only its address rows: the gateway octets end at 154 + 21 = 175,
// plus 15 gives 190, and the rows below lie outside the box.
constexpr int kEthernetUpdateHeight = 190;
constexpr int kKnxHeight = 91;
constexpr int kGap = 6;
constexpr int kEditHeight = 21;
// Octet fields are 60 wide on a 66-pixel pitch, which leaves room for the dot drawn at left + 61.
constexpr std::array<int, 4> kOctetLefts = {16, 82, 148, 214};

// The y just below a widget in its parent's coordinates; the next box's top is built from it.
int Bottom(const QWidget* widget) { return widget->y() + widget->height(); }

// The device-name fields take what is typed in lower case (texts loaded from a file are shown as stored).
class LowerCaseValidator final : public QValidator {
 public:
  using QValidator::QValidator;
  // Never rejects: typed text is only lowered, and the length is kept by setMaxLength.
  State validate(QString& input, int&) const override {
    input = input.toLower();
    return Acceptable;
  }
};

QLabel* MakeLabel(QWidget* box, const char* name, int left, int top, int width = 130) {
  auto* label = new QLabel(box);
  label->setObjectName(QString::fromLatin1(name));
  label->setGeometry(left, top, width, 16);
  return label;
}

QLineEdit* MakeEdit(QWidget* box, const char* name, int left, int top, int width) {
  auto* edit = new QLineEdit(box);
  edit->setObjectName(QString::fromLatin1(name));
  edit->setGeometry(left, top, width, kEditHeight);
  return edit;
}

// Lists are 192 wide; one created with no items (the baud rates) is filled later.
QComboBox* MakeList(QWidget* box, const char* name, int left, int top, const QStringList& items) {
  auto* combo = new QComboBox(box);
  combo->setObjectName(QString::fromLatin1(name));
  combo->setGeometry(left, top, 192, kEditHeight);
  combo->addItems(items);
  return combo;
}

// Four octet fields at `top` with a "." between neighbours.
std::array<QLineEdit*, 4> MakeOctets(QWidget* box, const char* prefix, int top) {
  std::array<QLineEdit*, 4> fields{};
  for (int i = 0; i < 4; ++i) {
    // Field names are the prefix followed by 1 to 4, such as E_IP1 to E_IP4.
    const std::string name = std::string(prefix) + std::to_string(i + 1);
    fields[i] = MakeEdit(box, name.c_str(), kOctetLefts[i], top, 60);
    if (i < 3) {
      auto* dot = new QLabel(QStringLiteral("."), box);
      dot->setGeometry(kOctetLefts[i] + 61, top + 4, 4, 16);
    }
  }
  return fields;
}

// Top 0: Move_GroupBoxs gives each box its place.
QGroupBox* MakeBox(QWidget* parent, const char* name, int height) {
  auto* box = new QGroupBox(parent);
  box->setObjectName(QString::fromLatin1(name));
  box->setGeometry(kBoxLeft, 0, kBoxWidth, height);
  return box;
}

void SetShown(std::initializer_list<QWidget*> widgets, bool shown) {
  for (QWidget* widget : widgets) widget->setVisible(shown);
}

// A stored list index shown in its list; an index outside the list (a hand-edited file) shows the first
// entry, the value of a file without it.
void SelectIndex(QComboBox* combo, int index) {
  combo->setCurrentIndex(index >= 0 && index < combo->count() ? index : 0);
}

}  // namespace

TFParGen::TFParGen(AppState& app, Dialogs& dialogs, QWidget* parent) : TFForm(app, dialogs, parent) {
  setObjectName(QStringLiteral("TFParGen"));
  // A fixed-size dialog with only a title, a system menu and a close button.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);

  GB_BACnet_Type = MakeBox(this, "GB_BACnet_Type", kTypeHeight);
  L_BACnet_Type = MakeLabel(GB_BACnet_Type, "L_BACnet_Type", 16, 24, 60);
  CB_BACnet_Type =
      MakeList(GB_BACnet_Type, "CB_BACnet_Type", 82, 21, {QStringLiteral("BACnet/IP"), QStringLiteral("BACnet MS/TP")});

  GB_BACnet = MakeBox(this, "GB_BACnet", kBacnetIpHeight);
  L_BACnet_IP = MakeLabel(GB_BACnet, "L_BACnet_IP", 16, 24, 250);
  // tuple_cat turns the array of four fields into a tuple, so std::tie can assign them to the four
  // members at once.
  std::tie(E_IP1, E_IP2, E_IP3, E_IP4) = std::tuple_cat(MakeOctets(GB_BACnet, "E_IP", 43));
  L_BACnet_SM = MakeLabel(GB_BACnet, "L_BACnet_SM", 16, 79, 250);
  std::tie(E_SM1, E_SM2, E_SM3, E_SM4) = std::tuple_cat(MakeOctets(GB_BACnet, "E_SM", 98));
  CB_EN_GAT = new QCheckBox(GB_BACnet);
  CB_EN_GAT->setObjectName(QStringLiteral("CB_EN_GAT"));
  CB_EN_GAT->setGeometry(16, 134, 250, 17);
  std::tie(E_GAT1, E_GAT2, E_GAT3, E_GAT4) = std::tuple_cat(MakeOctets(GB_BACnet, "E_GAT", 154));
  L_BACnet_Port = MakeLabel(GB_BACnet, "L_BACnet_Port", 16, 191, 60);
  E_PORT = MakeEdit(GB_BACnet, "E_PORT", 82, 188, 192);
  L_BACnet_Dev_Name = MakeLabel(GB_BACnet, "L_BACnet_Dev_Name", 16, 223, 250);
  E_BACnet_Name_Station = MakeEdit(GB_BACnet, "E_BACnet_Name_Station", 16, 242, 258);
  L_BACnet_DevInst = MakeLabel(GB_BACnet, "L_BACnet_DevInst", 16, 279);
  E_BACnet_Dev_Ide = MakeEdit(GB_BACnet, "E_BACnet_Dev_Ide", 148, 276, 126);
  L_BACnet_TO_Poll = MakeLabel(GB_BACnet, "L_BACnet_TO_Poll", 16, 313);
  E_BACnet_TO_Poll = MakeEdit(GB_BACnet, "E_BACnet_TO_Poll", 148, 310, 126);

  GB_BACnet_Serial = MakeBox(this, "GB_BACnet_Serial", 283);
  L_BACnetSer_Baud = MakeLabel(GB_BACnet_Serial, "L_BACnetSer_Baud", 16, 24, 60);
  CB_BACnet_Ser_Baud = MakeList(GB_BACnet_Serial, "CB_BACnet_Ser_Baud", 82, 21, {});
  L_BACnetSer_Par = MakeLabel(GB_BACnet_Serial, "L_BACnetSer_Par", 16, 58, 60);
  CB_BACnet_Ser_Parity = MakeList(GB_BACnet_Serial, "CB_BACnet_Ser_Parity", 82, 55,
                                  {QStringLiteral("NONE"), QStringLiteral("ODD"), QStringLiteral("EVEN")});
  L_BACnetSer_DevName = MakeLabel(GB_BACnet_Serial, "L_BACnetSer_DevName", 16, 92, 250);
  E_BACnet_Ser_Name_Station = MakeEdit(GB_BACnet_Serial, "E_BACnet_Ser_Name_Station", 16, 111, 258);
  L_BACnetSer_MACAdd = MakeLabel(GB_BACnet_Serial, "L_BACnetSer_MACAdd", 16, 148);
  E_BACnet_Ser_ID = MakeEdit(GB_BACnet_Serial, "E_BACnet_Ser_ID", 148, 145, 126);
  L_BACnetSer_MaxMaster = MakeLabel(GB_BACnet_Serial, "L_BACnetSer_MaxMaster", 16, 182);
  E_BACnet_Ser_MaxMaster = MakeEdit(GB_BACnet_Serial, "E_BACnet_Ser_MaxMaster", 148, 179, 126);
  L_BACnetSer_MaxInfoFrames = MakeLabel(GB_BACnet_Serial, "L_BACnetSer_MaxInfoFrames", 16, 216);
  E_BACnet_Ser_MaxInfoFrames = MakeEdit(GB_BACnet_Serial, "E_BACnet_Ser_MaxInfoFrames", 148, 213, 126);
  L_BACnetSer_DevInst = MakeLabel(GB_BACnet_Serial, "L_BACnetSer_DevInst", 16, 250);
  E_BACnetSer_Dev_Ide = MakeEdit(GB_BACnet_Serial, "E_BACnetSer_Dev_Ide", 148, 247, 126);

  GB_KNX = MakeBox(this, "GB_KNX", kKnxHeight);
  L_KNX_Type = MakeLabel(GB_KNX, "L_KNX_Type", 16, 24, 60);
  CB_KNX_Type = MakeList(GB_KNX, "CB_KNX_Type", 82, 21, {QStringLiteral("KNX TP"), QStringLiteral("KNXnet/IP")});
  // The KNX type is shown but cannot be changed; its index is still read and saved like the
  // others.
  CB_KNX_Type->setEnabled(false);
  L_KNX_ID_Dev = MakeLabel(GB_KNX, "L_KNX_ID_Dev", 16, 58, 60);
  E_ID_DEV_KNX = MakeEdit(GB_KNX, "E_ID_DEV_KNX", 82, 55, 192);

  Btn_OK = new QPushButton(this);
  Btn_OK->setObjectName(QStringLiteral("Btn_OK"));
  Btn_OK->setGeometry(71, 0, 112, 28);
  // Neither button becomes the dialog's default, so Enter in a field does not press OK.
  Btn_OK->setAutoDefault(false);
  Btn_Cancel = new QPushButton(this);
  Btn_Cancel->setObjectName(QStringLiteral("Btn_Cancel"));
  Btn_Cancel->setGeometry(192, 0, 112, 28);
  Btn_Cancel->setAutoDefault(false);
  connect(Btn_OK, &QPushButton::clicked, this, &TFParGen::Btn_OKClick);
  connect(Btn_Cancel, &QPushButton::clicked, this, &TFParGen::Btn_CancelClick);

  for (QLineEdit* name : {E_BACnet_Name_Station, E_BACnet_Ser_Name_Station}) {
    // At most 15 characters; the validator, parented to its field, lowers whatever is typed.
    name->setMaxLength(15);
    name->setValidator(new LowerCaseValidator(name));
  }
  // The order of this list is the order that "." moves through: the four address octets, then the
  // mask, then the gateway.
  addressFields_ = {E_IP1, E_IP2, E_IP3, E_IP4, E_SM1, E_SM2, E_SM3, E_SM4, E_GAT1, E_GAT2, E_GAT3, E_GAT4};
  for (QLineEdit* field : addressFields_) field->installEventFilter(this);

  // Creation state: BACnet/IP, the polling row shown, 115200 baud selected, every box expanded.
  CB_BACnet_Type->setCurrentIndex(kBacnetIp);
  SetShown({L_BACnet_TO_Poll, E_BACnet_TO_Poll}, true);
  for (const char* rate : {"1200", "2400", "4800", "9600", "19200", "38400", "57600", "115200"}) {
    CB_BACnet_Ser_Baud->addItem(QString::fromLatin1(rate));
  }
  // The last entry, 115200, which is baud index 7.
  CB_BACnet_Ser_Baud->setCurrentIndex(CB_BACnet_Ser_Baud->count() - 1);
  Collapse_Expand_Creation();

  // Connected only after the creation state is set, so filling the lists does not mark a change.
  // Every line edit in the window counts, octets included.
  for (QLineEdit* edit : findChildren<QLineEdit*>()) connect(edit, &QLineEdit::textChanged, this, &TFParGen::On_Change);
  for (QComboBox* combo : {CB_BACnet_Type, CB_BACnet_Ser_Baud, CB_BACnet_Ser_Parity, CB_KNX_Type}) {
    connect(combo, &QComboBox::currentIndexChanged, this, &TFParGen::On_Change);
  }
  connect(CB_EN_GAT, &QCheckBox::toggled, this, &TFParGen::On_Click);

  Move_GroupBoxs();
  Set_Lang();
  Is_Change = false;
}

void TFParGen::Collapse_Expand_Creation() {
  // Boxes get their buttons in layout order, and i indexes boxButtons_ in that same order.
  int i = 0;
  for (QGroupBox* box : {GB_BACnet_Type, GB_BACnet, GB_BACnet_Serial, GB_KNX}) {
    ExpandedFlag(box) = true;
    BoxButtons& buttons = boxButtons_[static_cast<std::size_t>(i++)];
    buttons.box = box;
    buttons.collapse = new QToolButton(box);
    buttons.collapse->setObjectName(box->objectName() + QStringLiteral("_Collapse"));
    buttons.collapse->setText(QStringLiteral("-"));
    buttons.expand = new QToolButton(box);
    buttons.expand->setObjectName(box->objectName() + QStringLiteral("_Expand"));
    buttons.expand->setText(QStringLiteral("+"));
    for (QToolButton* button : {buttons.collapse, buttons.expand}) {
      // Both buttons share one place at the box's top right, and only one of the two is shown at a
      // time.
      button->setGeometry(280, 10, 11, 11);
      button->setAutoRaise(true);
    }
    buttons.collapse->setVisible(true);
    buttons.expand->setVisible(false);
    // Each lambda captures its box, so each button acts on its own box.
    connect(buttons.collapse, &QToolButton::clicked, this, [this, box] { Btn_GB_Collapse(box); });
    connect(buttons.expand, &QToolButton::clicked, this, [this, box] { Btn_GB_Expande(box); });
  }
}

// Returns a reference to the member that holds the box's state, so callers can set it; any box
// other than the first three falls to GB_KNX_Visible.
bool& TFParGen::ExpandedFlag(QGroupBox* box) {
  if (box == GB_BACnet_Type) return GB_BACnet_Type_Visible;
  if (box == GB_BACnet) return GB_BACnet_IP_Visible;
  if (box == GB_BACnet_Serial) return GB_BACnet_Ser_Visible;
  return GB_KNX_Visible;
}

// Null for a box without buttons; both toggles return early for such a box before using the
// result.
QToolButton* TFParGen::CollapseButton(QGroupBox* box) const {
  for (const BoxButtons& buttons : boxButtons_) {
    if (buttons.box == box) return buttons.collapse;
  }
  return nullptr;
}

QToolButton* TFParGen::ExpandButton(QGroupBox* box) const {
  for (const BoxButtons& buttons : boxButtons_) {
    if (buttons.box == box) return buttons.expand;
  }
  return nullptr;
}

void TFParGen::Set_Lang() {
  setWindowTitle(QText(400));
  L_SW_Desc->setText(QText(401));
  Btn_OK->setText(QText(402));
  Btn_Cancel->setText(QText(403));
  GB_BACnet_Type->setTitle(QText(404));
  L_BACnet_Type->setText(QText(405));
  // The IP box title follows the type: 406 under BACnet/IP, 444 otherwise, the same pair that
  // Move_GroupBoxs sets.
  GB_BACnet->setTitle(QText(CB_BACnet_Type->currentIndex() == kBacnetIp ? 406 : 444));
  L_BACnet_IP->setText(QText(407));
  L_BACnet_SM->setText(QText(408));
  CB_EN_GAT->setText(QText(409));
  L_BACnet_Port->setText(QText(410));
  L_BACnet_Dev_Name->setText(QText(411));
  L_BACnet_DevInst->setText(QText(412));
  L_BACnet_TO_Poll->setText(QText(585));
  GB_BACnet_Serial->setTitle(QText(413));
  L_BACnetSer_Baud->setText(QText(414));
  L_BACnetSer_Par->setText(QText(415));
  L_BACnetSer_DevName->setText(QText(416));
  L_BACnetSer_MACAdd->setText(QText(417));
  L_BACnetSer_MaxMaster->setText(QText(418));
  L_BACnetSer_MaxInfoFrames->setText(QText(424));
  L_BACnetSer_DevInst->setText(QText(556));
  GB_KNX->setTitle(QText(552));
  L_KNX_Type->setText(QText(553));
  L_KNX_ID_Dev->setText(QText(554));
  for (const BoxButtons& buttons : boxButtons_) {
    buttons.collapse->setToolTip(QText(445));
    buttons.expand->setToolTip(QText(446));
  }
}

void TFParGen::Move_GroupBoxs() {
  // The type box always comes first at y = 70, and each next box starts 6 pixels below the one
  // above. Under BACnet/IP with every box open: type 70 to 127, IP box 133 to 479, KNX 485 to 576,
  // buttons at 589, and a window 630 high.
  GB_BACnet_Type->move(kBoxLeft, 70);
  GB_BACnet_Type->show();
  if (CB_BACnet_Type->currentIndex() != kBacnetIp) {
    // Rows are shown and the height set only for an open box; a collapsed box keeps its 26 pixels
    // and its hidden first row.
    if (GB_BACnet_Ser_Visible) {
      SetShown({L_BACnetSer_MACAdd, E_BACnet_Ser_ID, L_BACnetSer_MaxMaster, E_BACnet_Ser_MaxMaster,
                L_BACnetSer_MaxInfoFrames, E_BACnet_Ser_MaxInfoFrames, L_BACnetSer_DevInst, E_BACnetSer_Dev_Ide},
               true);
      // The height is the last field's bottom plus 15: 247 + 21 + 15 = 283.
      GB_BACnet_Serial->resize(kBoxWidth, Bottom(E_BACnetSer_Dev_Ide) + 15);
    }
    GB_BACnet_Serial->move(kBoxLeft, Bottom(GB_BACnet_Type) + kGap);
    GB_BACnet_Serial->show();
    // Under MS/TP the serial box comes before the IP box.
    GB_BACnet->move(kBoxLeft, Bottom(GB_BACnet_Serial) + kGap);
    GB_BACnet->setTitle(QText(444));
    if (GB_BACnet_IP_Visible) {
      // Only the address, mask and gateway rows stay; the port, device name and device instance
      // are hidden, and the box is cut to 190.
      SetShown({L_BACnet_Port, E_PORT, L_BACnet_Dev_Name, E_BACnet_Name_Station, L_BACnet_DevInst, E_BACnet_Dev_Ide},
               false);
      GB_BACnet->resize(kBoxWidth, kEthernetUpdateHeight);
    }
  } else {
    GB_BACnet_Serial->hide();
    GB_BACnet->move(kBoxLeft, Bottom(GB_BACnet_Type) + kGap);
    GB_BACnet->setTitle(QText(406));
    if (GB_BACnet_IP_Visible) {
      // Under BACnet/IP the rows hidden for MS/TP come back and the box regains its full 346.
      SetShown({L_BACnet_Port, E_PORT, L_BACnet_Dev_Name, E_BACnet_Name_Station, L_BACnet_DevInst, E_BACnet_Dev_Ide},
               true);
      GB_BACnet->resize(kBoxWidth, kBacnetIpHeight);
    }
  }
  GB_BACnet->show();
  GB_KNX->move(kBoxLeft, Bottom(GB_BACnet) + kGap);
  GB_KNX->show();
  Btn_OK->move(Btn_OK->x(), Bottom(GB_KNX) + 13);
  Btn_Cancel->move(Btn_Cancel->x(), Bottom(GB_KNX) + 13);
  // The window follows the last box: its bottom plus 54, with the buttons 13 below it.
  setFixedSize(kClientWidth, Bottom(GB_KNX) + 54);
}

void TFParGen::Btn_GB_Collapse(QGroupBox* box) {
  if (box == GB_BACnet_Type) {
    SetShown({L_BACnet_Type, CB_BACnet_Type}, false);
  } else if (box == GB_BACnet) {
    L_BACnet_IP->hide();
  } else if (box == GB_BACnet_Serial) {
    SetShown({L_BACnetSer_Baud, CB_BACnet_Ser_Baud}, false);
  } else if (box == GB_KNX) {
    SetShown({L_KNX_Type, CB_KNX_Type}, false);
  } else {
    return;
  }
  // Only the first row of each box was hidden above; the shrunk height leaves the other rows
  // outside the box.
  box->resize(kBoxWidth, kCollapsedHeight);
  CollapseButton(box)->hide();
  ExpandButton(box)->show();
  // Set before the relayout, which reads it.
  ExpandedFlag(box) = false;
  Move_GroupBoxs();
}

void TFParGen::Btn_GB_Expande(QGroupBox* box) {
  if (box == GB_BACnet_Type) {
    SetShown({L_BACnet_Type, CB_BACnet_Type}, true);
    // Each box except GB_BACnet regains its full height here.
    box->resize(kBoxWidth, kTypeHeight);
  } else if (box == GB_BACnet) {
    L_BACnet_IP->show();  // the height follows the BACnet type in the relayout
  } else if (box == GB_BACnet_Serial) {
    SetShown({L_BACnetSer_Baud, CB_BACnet_Ser_Baud}, true);
    box->resize(kBoxWidth, 283);
  } else if (box == GB_KNX) {
    SetShown({L_KNX_Type, CB_KNX_Type}, true);
    box->resize(kBoxWidth, kKnxHeight);
  } else {
    return;
  }
  ExpandButton(box)->hide();
  CollapseButton(box)->show();
  ExpandedFlag(box) = true;
  Move_GroupBoxs();
}

CommParameters TFParGen::Parameters() const {
  CommParameters p;
  // Every field is read whether or not it is shown, so the values of the other BACnet type are
  // kept and saved too.
  p.bacnetType = CB_BACnet_Type->currentIndex();
  const auto octets = [](std::array<std::string, 4>& out, std::initializer_list<const QLineEdit*> fields) {
    std::size_t i = 0;
    for (const QLineEdit* field : fields) out[i++] = S(field->text());
  };
  octets(p.ip, {E_IP1, E_IP2, E_IP3, E_IP4});
  octets(p.subnetMask, {E_SM1, E_SM2, E_SM3, E_SM4});
  p.gatewayEnabled = CB_EN_GAT->isChecked();
  octets(p.gateway, {E_GAT1, E_GAT2, E_GAT3, E_GAT4});
  p.port = S(E_PORT->text());
  p.ipDeviceName = S(E_BACnet_Name_Station->text());
  p.deviceInstance = S(E_BACnet_Dev_Ide->text());
  p.pollTimeout = S(E_BACnet_TO_Poll->text());
  p.serialBaud = CB_BACnet_Ser_Baud->currentIndex();
  p.serialParity = CB_BACnet_Ser_Parity->currentIndex();
  p.serialDeviceName = S(E_BACnet_Ser_Name_Station->text());
  p.serialMacAddress = S(E_BACnet_Ser_ID->text());
  p.serialMaxMaster = S(E_BACnet_Ser_MaxMaster->text());
  p.serialMaxInfoFrames = S(E_BACnet_Ser_MaxInfoFrames->text());
  p.serialDeviceInstance = S(E_BACnetSer_Dev_Ide->text());
  p.knxType = CB_KNX_Type->currentIndex();
  p.knxDeviceAddress = S(E_ID_DEV_KNX->text());
  return p;
}

void TFParGen::SetParameters(const CommParameters& p) {
  // Setting the fields fires their change signals: they set Is_Change and, when the type index
  // changes, redo the layout. FormShow resets the flag afterwards.
  SelectIndex(CB_BACnet_Type, p.bacnetType);
  const auto octets = [](const std::array<std::string, 4>& in, std::initializer_list<QLineEdit*> fields) {
    std::size_t i = 0;
    for (QLineEdit* field : fields) field->setText(Q(in[i++]));
  };
  octets(p.ip, {E_IP1, E_IP2, E_IP3, E_IP4});
  octets(p.subnetMask, {E_SM1, E_SM2, E_SM3, E_SM4});
  CB_EN_GAT->setChecked(p.gatewayEnabled);
  octets(p.gateway, {E_GAT1, E_GAT2, E_GAT3, E_GAT4});
  E_PORT->setText(Q(p.port));
  E_BACnet_Name_Station->setText(Q(p.ipDeviceName));
  E_BACnet_Dev_Ide->setText(Q(p.deviceInstance));
  E_BACnet_TO_Poll->setText(Q(p.pollTimeout));
  SelectIndex(CB_BACnet_Ser_Baud, p.serialBaud);
  SelectIndex(CB_BACnet_Ser_Parity, p.serialParity);
  E_BACnet_Ser_Name_Station->setText(Q(p.serialDeviceName));
  E_BACnet_Ser_ID->setText(Q(p.serialMacAddress));
  E_BACnet_Ser_MaxMaster->setText(Q(p.serialMaxMaster));
  E_BACnet_Ser_MaxInfoFrames->setText(Q(p.serialMaxInfoFrames));
  E_BACnetSer_Dev_Ide->setText(Q(p.serialDeviceInstance));
  SelectIndex(CB_KNX_Type, p.knxType);
  E_ID_DEV_KNX->setText(Q(p.knxDeviceAddress));
}

void TFParGen::FormShow() {
  // A window whose top lies above y = 0 is brought back to 0.
  if (y() < 0) move(x(), 0);
  const ParGenLoad load = LoadParGen(app_.workspace.ParGenPath());
  // An unreadable file shows the defaults, never the values of the configuration shown before; OK then asks
  // before replacing the file.
  loadFailed_ = load.error.has_value();
  SetParameters(load.params);
  if (load.error) dialogs_.Error(this, Q(load.error->Message()));
  // Laid out again for the loaded type, because the type signal fires only when the index actually
  // changes.
  Move_GroupBoxs();
  // Reset last, after the change signals that SetParameters fired.
  Is_Change = false;
}

void TFParGen::On_Change() {
  Is_Change = true;
  // Only the BACnet type changes the layout; other fields just mark the change.
  if (sender() == CB_BACnet_Type) Move_GroupBoxs();
}

void TFParGen::On_Click() { Is_Change = true; }

bool TFParGen::eventFilter(QObject* watched, QEvent* event) {
  // Any key press whose text is "." is caught, whichever key produced it.
  if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->text() == QStringLiteral(".")) {
    const auto field = std::find(addressFields_.begin(), addressFields_.end(), watched);
    if (field != addressFields_.end()) {
      // "." is never typed into an address field; it moves on to the next one.
      const auto next = field + 1;
      // Focus moves only to a field that is enabled and visible in this window. From the last
      // gateway octet the dot is swallowed and the focus stays.
      if (next != addressFields_.end() && (*next)->isEnabled() && (*next)->isVisibleTo(this)) (*next)->setFocus();
      return true;
    }
  }
  // Every other event gets TFForm's handling.
  return TFForm::eventFilter(watched, event);
}

void TFParGen::keyPressEvent(QKeyEvent* event) {
  // Escape acts as Cancel, so typed changes are not dropped without the question.
  if (event->key() == Qt::Key_Escape) {
    Btn_CancelClick();
    return;
  }
  // Every key but Escape gets TFForm's handling.
  TFForm::keyPressEvent(event);
}

bool TFParGen::Controllo_Dati() {
  // Checks the values as they stand in the fields now, shown or hidden; the text of the first
  // failing rule is shown and OK stops.
  if (const std::optional<TextId> error = ValidateCommParameters(Parameters())) {
    dialogs_.Error(this, QText(error->index));
    return false;
  }
  return true;
}

void TFParGen::Btn_OKClick() {
  if (!Controllo_Dati()) return;
  const std::filesystem::path file = app_.workspace.ParGenPath();
  // After a failed load, the file is replaced only once the user agrees; a no keeps the window
  // open with its values.
  if (loadFailed_ && !dialogs_.Question(this, Q(ReplaceUnloadedFileQuestion(file, "values shown")))) return;
  // The window closes only after a successful save; after a write error it stays open with its
  // values kept.
  if (const std::optional<std::string> error = SaveParGen(file, Parameters())) {
    dialogs_.Error(this, Q(*error));
    return;
  }
  accept();
}

void TFParGen::Btn_CancelClick() {
  // Without changes the window closes at once; with changes, a no to question 443 keeps it open.
  if (Is_Change && !dialogs_.Question(this, QText(443))) return;
  reject();
}

}  // namespace kp
