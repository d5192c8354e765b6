#include "knx/ui/UKNXAccess.h"

#include <fmt/format.h>

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "table/ui/PointGrid.h"
#include "knx/KnxAccess.h"

namespace kp {

TFKNXAccess::TFKNXAccess(AppState& app, Dialogs& dialogs, QWidget* parent)
    : TFForm(app, dialogs, parent), Table(KnxWriteSchema()) {
  setObjectName(QStringLiteral("TFKNXAccess"));
  resize(1141, 337);

  auto* layout = new QVBoxLayout(Body());
  layout->setContentsMargins(0, 0, 0, 0);
  ACG_KNX_in_Write = new PointGrid(Table, app, Body());
  ACG_KNX_in_Write->setObjectName(QStringLiteral("ACG_KNX_in_Write"));
  layout->addWidget(ACG_KNX_in_Write);

  Btn_OK = PanelButton("Btn_OK", 16);
  Btn_Cancel = PanelButton("Btn_Cancel", 134);
  Btn_DelRow = PanelButton("Btn_DelRow", 252);
  Btn_InsRow = PanelButton("Btn_InsRow", 370);
  Btn_CopyRow = PanelButton("Btn_CopyRow", 488);
  Btn_PasteRow = PanelButton("Btn_PasteRow", 606);
  Btn_CopyRow->setText(QStringLiteral("Copy Row"));
  Btn_PasteRow->setText(QStringLiteral("Paste Row"));
  connect(Btn_OK, &QPushButton::clicked, this, &TFKNXAccess::Btn_OKClick);
  connect(Btn_Cancel, &QPushButton::clicked, this, &TFKNXAccess::Btn_CancelClick);
  connect(Btn_DelRow, &QPushButton::clicked, this, &TFKNXAccess::Btn_DelRowClick);
  connect(Btn_InsRow, &QPushButton::clicked, this, &TFKNXAccess::Btn_InsRowClick);
  connect(Btn_CopyRow, &QPushButton::clicked, this, &TFKNXAccess::Btn_CopyRowClick);
  connect(Btn_PasteRow, &QPushButton::clicked, this, &TFKNXAccess::Btn_PasteRowClick);
  Set_Lang();
}

void TFKNXAccess::Set_Lang() {
  setWindowTitle(QText(2100));
  L_SW_Desc->setText(QText(2101));
  Btn_OK->setText(QText(2102));
  Btn_Cancel->setText(QText(2103));
  Btn_DelRow->setText(QText(2104));
  Btn_InsRow->setText(QText(2105));
  ACG_KNX_in_Write->Set_Lang();
}

void TFKNXAccess::FormShow() {
  const std::filesystem::path file = app_.workspace.KnxAccessPath();
  const TableLoad load = LoadKnxAccess(file, Table);
  ACG_KNX_in_Write->Reload();
  ACG_KNX_in_Write->SetCurrentCell(0, 0);
  ACG_KNX_in_Write->scrollToTop();
  Do_Copy_In_Read = false;
  Do_Copy_In_Write = false;
  if (load.error) {
    // The rows read before the fault stay; the window opens all the same and nothing is written.
    dialogs_.Error(this, Q(load.error->Message()));
  } else if (load.rowsBeyondCapacity > 0) {
    dialogs_.Error(this, Q(fmt::format("{}: {} rows beyond the table's {} rows were not loaded; saving the table "
                                       "drops them",
                                       file.string(), load.rowsBeyondCapacity, Table.RowCount())));
  }
}

bool TFKNXAccess::Controllo_dati() {
  if (const std::optional<RowError> error = ValidateKnxTable(Table)) {
    dialogs_.Error(this, Q(error->Message(app_.texts)));
    return false;
  }
  return true;
}

void TFKNXAccess::Btn_OKClick() {
  if (!Controllo_dati()) return;
  if (const std::optional<std::string> error = SaveKnxAccess(app_.workspace.KnxAccessPath(), Table)) {
    dialogs_.Error(this, Q(*error));
    return;
  }
  accept();
}

void TFKNXAccess::Btn_CancelClick() { reject(); }

void TFKNXAccess::Btn_InsRowClick() { ACG_KNX_in_Write->InsertRow(); }

void TFKNXAccess::Btn_DelRowClick() { ACG_KNX_in_Write->DeleteRow(dialogs_, TextId{2151}); }

void TFKNXAccess::Btn_CopyRowClick() {
  ACG_KNX_in_Write->CopyRow(app_.clipboard);
  Do_Copy_In_Write = true;
  Do_Copy_In_Read = false;
}

void TFKNXAccess::Btn_PasteRowClick() { ACG_KNX_in_Write->PasteRow(dialogs_, app_.clipboard, Do_Copy_In_Write); }

}  // namespace kp
