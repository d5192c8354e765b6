/*
 * Offers the configurations found under the workspace's projects root and records the chosen name
 * in Name_Conf. FormShow rebuilds SL from disk, refills the list and preselects a row.
 * ListBox1Click then keeps Name_Conf in step with the current row. OK only accepts, and the main
 * window opens whatever Name_Conf holds at that moment.
 */
#include "app/ui/UOpenConf.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/Configurations.h"

namespace kp {

TFOpenConf::TFOpenConf(AppState& app, Dialogs& dialogs, QWidget* parent) : TFForm(app, dialogs, parent) {
  setObjectName(QStringLiteral("TFOpenConf"));
  resize(377, 351);
  setSizeGripEnabled(true);
  auto* layout = new QVBoxLayout(Body());
  layout->setContentsMargins(16, 8, 16, 8);
  Label1 = new QLabel(Body());
  layout->addWidget(Label1);
  ListBox1 = new QListWidget(Body());
  ListBox1->setObjectName(QStringLiteral("ListBox1"));
  layout->addWidget(ListBox1, 1);
  auto* buttons = new QHBoxLayout(ButtonPanel());
  buttons->setContentsMargins(16, 8, 16, 8);
  buttons->addStretch(1);
  Btn_OK = new QPushButton(ButtonPanel());
  Btn_Cancel = new QPushButton(ButtonPanel());
  buttons->addWidget(Btn_OK);
  buttons->addWidget(Btn_Cancel);
  connect(Btn_OK, &QPushButton::clicked, this, &QDialog::accept);
  connect(Btn_Cancel, &QPushButton::clicked, this, &QDialog::reject);
  // A change of row, by mouse or keys, updates Name_Conf.
  connect(ListBox1, &QListWidget::currentRowChanged, this, &TFOpenConf::ListBox1Click);
  TFOpenConf::Set_Lang();
}

void TFOpenConf::Set_Lang() {
  setWindowTitle(QText(200));
  L_SW_Desc->setText(QText(201));
  Label1->setText(QText(202));
  Btn_OK->setText(QText(203));
  Btn_Cancel->setText(QText(204));
}

void TFOpenConf::Load_Existing_Configuration() { SL = ListConfigurations(app_.workspace.projectsRoot); }

int TFOpenConf::Search_Open_Conf(const std::string& name) const { return SearchConfiguration(SL, name); }

void TFOpenConf::ListBox1Click() {
  const QListWidgetItem* item = ListBox1->currentItem();
  // There is no current item while the list is cleared or empty; Name_Conf then keeps its value.
  if (item) Name_Conf = S(item->text());
}

void TFOpenConf::FormShow() {
  Load_Existing_Configuration();
  // Clearing and refilling would otherwise call ListBox1Click midway, so Name_Conf is set
  // explicitly below instead.
  const QSignalBlocker block(ListBox1);
  ListBox1->clear();
  for (const auto& name : SL) ListBox1->addItem(Q(name));
  // With no configuration open, the empty name is searched for.
  const std::string current = app_.workspace.IsOpen() ? app_.workspace.projectName : std::string{};
  int index = Search_Open_Conf(current);
  // For example, an open configuration deleted from disk gives a negative index, so with three
  // names row 0 is chosen. An empty list clears Name_Conf, and OK then passes an empty name.
  if (index < 0 && !SL.empty()) index = 0;
  if (index >= 0) {
    ListBox1->setCurrentRow(index);
    Name_Conf = SL[static_cast<std::size_t>(index)];
  } else {
    Name_Conf.clear();
  }
}

}  // namespace kp
