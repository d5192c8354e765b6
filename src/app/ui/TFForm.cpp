/*
 * Builds the three stacked areas every secondary window shares: a 48-pixel title, a body that
 * takes all spare height and a 41-pixel button panel, with no margins or spacing between them.
 */
#include "app/ui/TFForm.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/Identity.h"
#include "app/ui/Style.h"

namespace kp {

TFForm::TFForm(AppState& app, Dialogs& dialogs, QWidget* parent) : QDialog(parent), app_(app), dialogs_(dialogs) {
  setModal(true);
  ApplyProgramStyle(*this);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);

  auto* title = new QWidget(this);
  title->setObjectName(QStringLiteral("P_Title"));
  title->setFixedHeight(48);
  L_SW_Code = new QLabel(QString::fromLatin1(ProductCode), title);
  L_SW_Code->setObjectName(QStringLiteral("L_SW_Code"));
  StyleCodeLabel(*L_SW_Code, 18);
  L_SW_Code->move(8, 2);
  L_SW_Desc = new QLabel(title);
  L_SW_Desc->setObjectName(QStringLiteral("L_SW_Desc"));
  StyleDescriptionLabel(*L_SW_Desc);
  L_SW_Desc->setGeometry(8, 28, 600, 16);
  layout->addWidget(title);

  body_ = new QWidget(this);
  body_->setObjectName(QStringLiteral("P_Body"));
  layout->addWidget(body_, 1);

  buttons_ = new QWidget(this);
  buttons_->setObjectName(QStringLiteral("P_Buttons"));
  buttons_->setFixedHeight(41);
  layout->addWidget(buttons_);
}

void TFForm::showEvent(QShowEvent* event) {
  // FormShow runs before centring, so the window is centred at whatever size its data leaves it.
  FormShow();
  CenterOnScreen(*this);
  QDialog::showEvent(event);
}

QPushButton* TFForm::PanelButton(const char* name, int left) const {
  // Parenting the button to the panel places it in the panel's coordinates; a top of 6 keeps the
  // 28-pixel button inside the 41-pixel panel.
  auto* button = new QPushButton(buttons_);
  button->setObjectName(QString::fromLatin1(name));
  button->setGeometry(left, 6, 110, 28);
  button->setAutoDefault(false);
  return button;
}

}  // namespace kp
