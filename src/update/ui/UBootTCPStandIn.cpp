#include "update/ui/UBootTCPStandIn.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kp {

TFBootTCPStandIn::TFBootTCPStandIn(AppState& app, Dialogs& dialogs, QWidget* parent) : TFForm(app, dialogs, parent) {
  setObjectName(QStringLiteral("TFBootTCP"));
  resize(420, 220);
  auto* layout = new QVBoxLayout(Body());
  layout->setContentsMargins(16, 8, 16, 8);
  L_Bank_Type = new QLabel(Body());
  L_Bank_Type->setObjectName(QStringLiteral("L_Bank_Type"));
  layout->addWidget(L_Bank_Type);
  layout->addStretch(1);
  auto* buttons = new QHBoxLayout(ButtonPanel());
  buttons->setContentsMargins(16, 8, 16, 8);
  buttons->addStretch(1);
  Btn_Cancel = new QPushButton(ButtonPanel());
  Btn_Cancel->setObjectName(QStringLiteral("Btn_Cancel"));
  buttons->addWidget(Btn_Cancel);
  // Cancel closes through QDialog::reject, so the window always ends as rejected.
  connect(Btn_Cancel, &QPushButton::clicked, this, &QDialog::reject);
  TFBootTCPStandIn::Set_Lang();
}

void TFBootTCPStandIn::Set_Lang() {
  setWindowTitle(QText(2300));
  L_SW_Desc->setText(QText(2300));
  Btn_Cancel->setText(QText(2304));
}

// The label is rebuilt at every showing, so a bank type changed between showings appears.
void TFBootTCPStandIn::FormShow() { L_Bank_Type->setText(QStringLiteral("Bank type: %1").arg(Bank_Type_Update)); }

}  // namespace kp
