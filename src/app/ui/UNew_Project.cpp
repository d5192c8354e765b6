/*
 * Collects a name for a new configuration and asks CreateConfiguration to make it under the
 * workspace's projects root. OK and Enter in the name box both go through Btn_OKClick. A refused
 * name shows an error and keeps the dialog open with the typed text. A created one becomes the
 * open configuration in the shared AppState before the dialog is accepted. FormShow empties and
 * focuses the box for each showing, and Set_Lang fills every caption from the text table, both at
 * construction and when the main window changes language.
 */
#include "app/ui/UNew_Project.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "app/Configurations.h"

namespace kp {

TFNew_Project::TFNew_Project(AppState& app, Dialogs& dialogs, QWidget* parent) : TFForm(app, dialogs, parent) {
  setObjectName(QStringLiteral("TFNew_Project"));
  setFixedSize(331, 162);
  Label1 = new QLabel(Body());
  Label1->setGeometry(16, 10, 300, 16);
  E_New_Proj = new QLineEdit(Body());
  E_New_Proj->setObjectName(QStringLiteral("E_New_Proj"));
  E_New_Proj->setGeometry(16, 30, 297, 21);
  // The filter lets eventFilter see Enter before the line edit does, so Enter submits the name.
  E_New_Proj->installEventFilter(this);
  Btn_OK = new QPushButton(ButtonPanel());
  Btn_OK->setGeometry(160, 8, 75, 25);
  // With auto-default off, pressing Enter does not fall through to a button and is left to
  // eventFilter.
  Btn_OK->setAutoDefault(false);
  Btn_Cancel = new QPushButton(ButtonPanel());
  Btn_Cancel->setGeometry(243, 8, 75, 25);
  Btn_Cancel->setAutoDefault(false);
  connect(Btn_OK, &QPushButton::clicked, this, &TFNew_Project::Btn_OKClick);
  connect(Btn_Cancel, &QPushButton::clicked, this, &QDialog::reject);
  TFNew_Project::Set_Lang();
}

void TFNew_Project::Set_Lang() {
  setWindowTitle(QText(100));
  L_SW_Desc->setText(QText(101));
  Label1->setText(QText(102));
  Btn_OK->setText(QText(103));
  Btn_Cancel->setText(QText(104));
}

void TFNew_Project::FormShow() {
  E_New_Proj->clear();
  E_New_Proj->setFocus();
}

bool TFNew_Project::eventFilter(QObject* watched, QEvent* event) {
  // Enter in the name box acts as OK and is swallowed; every other key reaches the box unchanged.
  if (watched == E_New_Proj && event->type() == QEvent::KeyPress) {
    const auto key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      Btn_OKClick();
      return true;
    }
  }
  return TFForm::eventFilter(watched, event);
}

void TFNew_Project::Btn_OKClick() {
  const std::string name = S(E_New_Proj->text());
  // For example, an empty box gives EmptyName and shows text 107; every refusal returns before
  // accept(), so the dialog stays open for another try.
  switch (CreateConfiguration(app_.workspace.projectsRoot, name)) {
    case CreateConfigurationResult::EmptyName:
      dialogs_.Error(this, QText(107));
      return;
    case CreateConfigurationResult::AlreadyExists:
      dialogs_.Error(this, QText(106));
      return;
    case CreateConfigurationResult::InvalidName:
      dialogs_.Error(this, QText(105));
      return;
    case CreateConfigurationResult::Created:
      break;
  }
  // This is reached only for Created; the caller refreshes its configuration labels only when the
  // dialog was accepted.
  app_.workspace.OpenConfiguration(name);
  accept();
}

}  // namespace kp
