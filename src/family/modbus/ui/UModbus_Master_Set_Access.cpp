/*
 * Sets up the editor of the RTU Modbus master tables. The base TableEditor gets the text run 800
 * .. 846, the two tables are made from the RTU read and write schemas, and BuildTables binds both
 * to the RTU file binding and returns one grid per spec. The editor then answers the file path
 * from the open configuration and validates with the RTU rules, the read table before the write
 * table.
 */
#include "family/modbus/ui/UModbus_Master_Set_Access.h"

#include <QTabWidget>

#include "family/modbus/ModbusAccess.h"
#include "table/ui/PointGrid.h"

namespace kp {
namespace {

// "Set Modbus Master Access" (800) .. "Insert Row" (805); the delete question 846.
constexpr TableEditorTexts kTexts = TableEditorTexts::Run(800, 846);

}  // namespace

TFModbus_Master_Set_Access::TFModbus_Master_Set_Access(AppState& app, Dialogs& dialogs, QWidget* parent)
    : TableEditor(app, dialogs, parent, kTexts), ReadTable(ModbusRtuReadSchema()), WriteTable(ModbusRtuWriteSchema()) {
  setObjectName(QStringLiteral("TFModbus_Master_Set_Access"));
  resize(760, 337);
  // The tables are listed read first, in the order of the binding's sections Modbus_Read and
  // Modbus_Write.
  const std::vector<PointGrid*> grids = BuildTables(
      ModbusRtuBinding(), {&ReadTable, &WriteTable},
      {{.table = &ReadTable, .gridName = "ACG_Modbus_Read", .tabName = "TS_Read", .tabText = TextId{806}},
       {.table = &WriteTable, .gridName = "ACG_Modbus_Write", .tabName = "TS_Write", .tabText = TextId{807}}},
      CopyPaste::Hidden);
  ACG_Modbus_Read = grids[0];
  ACG_Modbus_Write = grids[1];
  // Pages 0 and 1 are taken as the read and write tabs, in the order the specs above list them.
  TS_Read = PageControl->widget(0);
  TS_Write = PageControl->widget(1);
}

// Empty while no configuration is open.
std::filesystem::path TFModbus_Master_Set_Access::TableFile() const { return ModbusRtuAccessPath(app_.workspace); }

std::optional<TableFailure> TFModbus_Master_Set_Access::ValidateTables() const {
  return ValidateModbusRtuAccess(ReadTable, WriteTable);
}

}  // namespace kp
