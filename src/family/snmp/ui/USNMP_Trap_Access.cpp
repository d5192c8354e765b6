/*
 * Builds the SNMP trap editor on the shared TableEditor: two grids on tabs, bound to ReadTable and
 * WriteTable. Row numbers come from SnmpRowNumber and header hints from the SNMP table functions.
 * TableEditor calls back TableFile, BeforeLoad and ValidateTables. This class supplies the file
 * path, hides the Conversion columns before loading and passes validation to
 * ValidateSnmpTrapAccess.
 */
#include "family/snmp/ui/USNMP_Trap_Access.h"

#include <QPushButton>
#include <QTabWidget>

#include "family/snmp/SnmpTrapAccess.h"
#include "table/ui/PointGrid.h"

namespace kp {
namespace {

// "Set SNMP Trap Access" (2500) .. "Insert Row" (2505); the delete question 2575.
constexpr TableEditorTexts kTexts = TableEditorTexts::Run(2500, 2575);

}  // namespace

TFSNMP_Trap_Access::TFSNMP_Trap_Access(AppState& app, Dialogs& dialogs, QWidget* parent)
    : TableEditor(app, dialogs, parent, kTexts), ReadTable(SnmpReadSchema()), WriteTable(SnmpWriteSchema()) {
  setObjectName(QStringLiteral("TFSNMP_Trap_Access"));
  resize(1256, 337);
  const std::vector<PointGrid*> grids = BuildTables(SnmpTrapBinding(), {&ReadTable, &WriteTable},
                                                    {{.table = &ReadTable,
                                                      .gridName = "ACG_SNMP_Read",
                                                      .tabName = "TS_Read",
                                                      .tabText = TextId{2508},
                                                      .copied = &Do_Copy_In_Read},
                                                     {.table = &WriteTable,
                                                      .gridName = "ACG_SNMP_Write",
                                                      .tabName = "TS_Write",
                                                      .tabText = TextId{2509},
                                                      .copied = &Do_Copy_In_Write}},
                                                    CopyPaste::Shown);
  // BuildTables returns the grids in the order of the specs: read, then write. The tab pages
  // follow the same order.
  ACG_SNMP_Read = grids[0];
  ACG_SNMP_Write = grids[1];
  TS_Read = PageControl->widget(0);
  TS_Write = PageControl->widget(1);
  // The lambdas capture this and read the table on every call, so the numbers follow the current
  // Enable cells.
  ACG_SNMP_Read->Model().SetRowNumbers([this](std::size_t row) { return SnmpRowNumber(ReadTable, row); });
  ACG_SNMP_Write->Model().SetRowNumbers([this](std::size_t row) { return SnmpRowNumber(WriteTable, row); });
  ACG_SNMP_Read->SetHeaderHints(SnmpReadHeaderHints());
  ACG_SNMP_Write->SetHeaderHints(SnmpWriteHeaderHints());
  TFSNMP_Trap_Access::Set_Lang();
}

void TFSNMP_Trap_Access::Set_Lang() {
  TableEditor::Set_Lang();
  Btn_CopyRow->setText(QText(2506));
  Btn_PasteRow->setText(QText(2507));
  // The hints of OK, Cancel, Delete Row, Insert Row, Copy Row and Paste Row.
  std::int32_t hint = 2510;
  for (QPushButton* button : {Btn_OK, Btn_Cancel, Btn_DelRow, Btn_InsRow, Btn_CopyRow, Btn_PasteRow}) {
    button->setToolTip(QText(hint++));
  }
}

std::filesystem::path TFSNMP_Trap_Access::TableFile() const { return SnmpTrapPath(app_.workspace); }

void TFSNMP_Trap_Access::BeforeLoad() {
  // Hidden before each load. ValidateTables passes no conversionShown, so the Conversion rule
  // stays off to match.
  ACG_SNMP_Read->SetColumnShown(SnmpReadColumn::Conversion, false);
  ACG_SNMP_Write->SetColumnShown(SnmpWriteColumn::Conversion, false);
}

std::optional<TableFailure> TFSNMP_Trap_Access::ValidateTables() const {
  // conversionShown takes its default, false, matching the hidden columns.
  return ValidateSnmpTrapAccess(ReadTable, WriteTable);
}

}  // namespace kp
