#pragma once

#include <array>

#include "app/ui/TFForm.h"
#include "params/ParGen.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace kp {

// "Set Communication": the communication parameters of the open configuration (ParGen.xml). The group
// boxes are laid out for the chosen BACnet type (BACnet/IP: type, " BACnet ", KNX; MS/TP: type, the serial
// " BACnet " box, " Ethernet Update ", KNX), each box can be collapsed and expanded (the state lasts for the
// run), "." moves through the twelve address fields, OK validates and saves, Cancel asks before dropping
// changes.
class TFParGen : public TFForm {
  Q_OBJECT

 public:
  TFParGen(AppState& app, Dialogs& dialogs, QWidget* parent = nullptr);

  void FormShow() override;
  void Set_Lang() override;
  // Places the boxes and buttons for the BACnet type and the expanded flags and sizes the window.
  void Move_GroupBoxs();
  void Btn_GB_Collapse(QGroupBox* box);
  void Btn_GB_Expande(QGroupBox* box);
  void Btn_OKClick();
  void Btn_CancelClick();
  // Validation of OK: true when every rule passes; otherwise the first failing rule's message is shown.
  bool Controllo_Dati();

  // The parameters as the controls hold them, and back.
  CommParameters Parameters() const;
  void SetParameters(const CommParameters& params);

  // The collapse and expand buttons of a box.
  QToolButton* CollapseButton(QGroupBox* box) const;
  QToolButton* ExpandButton(QGroupBox* box) const;

  bool Is_Change = false;
  // ParGen.xml could not be loaded at this opening: OK asks before replacing it.
  bool loadFailed_ = false;
  bool GB_BACnet_Type_Visible = true;
  bool GB_BACnet_IP_Visible = true;
  bool GB_BACnet_Ser_Visible = true;
  bool GB_KNX_Visible = true;

  QGroupBox* GB_BACnet_Type;
  QLabel* L_BACnet_Type;
  QComboBox* CB_BACnet_Type;

  QGroupBox* GB_BACnet;
  QLabel* L_BACnet_IP;
  QLineEdit *E_IP1, *E_IP2, *E_IP3, *E_IP4;
  QLabel* L_BACnet_SM;
  QLineEdit *E_SM1, *E_SM2, *E_SM3, *E_SM4;
  QCheckBox* CB_EN_GAT;
  QLineEdit *E_GAT1, *E_GAT2, *E_GAT3, *E_GAT4;
  QLabel* L_BACnet_Port;
  QLineEdit* E_PORT;
  QLabel* L_BACnet_Dev_Name;
  QLineEdit* E_BACnet_Name_Station;
  QLabel* L_BACnet_DevInst;
  QLineEdit* E_BACnet_Dev_Ide;
  QLabel* L_BACnet_TO_Poll;
  QLineEdit* E_BACnet_TO_Poll;

  QGroupBox* GB_BACnet_Serial;
  QLabel* L_BACnetSer_Baud;
  QComboBox* CB_BACnet_Ser_Baud;
  QLabel* L_BACnetSer_Par;
  QComboBox* CB_BACnet_Ser_Parity;
  QLabel* L_BACnetSer_DevName;
  QLineEdit* E_BACnet_Ser_Name_Station;
  QLabel* L_BACnetSer_MACAdd;
  QLineEdit* E_BACnet_Ser_ID;
  QLabel* L_BACnetSer_MaxMaster;
  QLineEdit* E_BACnet_Ser_MaxMaster;
  QLabel* L_BACnetSer_MaxInfoFrames;
  QLineEdit* E_BACnet_Ser_MaxInfoFrames;
  QLabel* L_BACnetSer_DevInst;
  QLineEdit* E_BACnetSer_Dev_Ide;

  QGroupBox* GB_KNX;
  QLabel* L_KNX_Type;
  QComboBox* CB_KNX_Type;
  QLabel* L_KNX_ID_Dev;
  QLineEdit* E_ID_DEV_KNX;

  QPushButton* Btn_OK;
  QPushButton* Btn_Cancel;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  struct BoxButtons {
    QGroupBox* box;
    QToolButton* collapse;
    QToolButton* expand;
  };

  void Collapse_Expand_Creation();
  void On_Change();
  void On_Click();
  bool& ExpandedFlag(QGroupBox* box);

  std::array<QLineEdit*, 12> addressFields_{};  // IP1..4, SM1..4, GAT1..4: the order of "."
  std::array<BoxButtons, 4> boxButtons_{};
};

}  // namespace kp
