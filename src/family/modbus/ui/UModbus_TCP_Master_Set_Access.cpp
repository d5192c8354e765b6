/*
 * Sets up the editor of the TCP Modbus master tables. It uses the text run 900 .. 956, the TCP
 * read and write schemas and the TCP binding, whose rows also carry an IP address and port. The
 * path and validation come from the TCP functions, the read table checked before the write table.
 */
#include "family/modbus/ui/UModbus_TCP_Master_Set_Access.h"

#include <QTabWidget>

#include "family/modbus/ModbusAccess.h"
#include "table/ui/PointGrid.h"

namespace kp {
namespace {

// "Set Modbus TCP Master Access" (900) .. "Insert Row" (905); the delete question 956.
constexpr TableEditorTexts kTexts = TableEditorTexts::Run(900, 956);

}  // namespace

TFModbus_TCP_Master_Set_Access::TFModbus_TCP_Master_Set_Access(AppState& app, Dialogs& dialogs, QWidget* parent)
    : TableEditor(app, dialogs, parent, kTexts), ReadTable(ModbusTcpReadSchema()), WriteTable(ModbusTcpWriteSchema()) {
  setObjectName(QStringLiteral("TFModbus_TCP_Master_Set_Access"));
  resize(860, 337);
  // The tables are listed read first, in the order of the binding's sections Modbus_Read and
  // Modbus_Write.
  const std::vector<PointGrid*> grids = BuildTables(
      ModbusTcpBinding(), {&ReadTable, &WriteTable},
      {{.table = &ReadTable, .gridName = "ACG_Modbus_Read", .tabName = "TS_Read", .tabText = TextId{906}},
       {.table = &WriteTable, .gridName = "ACG_Modbus_Write", .tabName = "TS_Write", .tabText = TextId{907}}},
      CopyPaste::Hidden);
  ACG_Modbus_Read = grids[0];
  ACG_Modbus_Write = grids[1];
  // Pages 0 and 1 are taken as the read and write tabs, in the order the specs above list them.
  TS_Read = PageControl->widget(0);
  TS_Write = PageControl->widget(1);
}

std::filesystem::path TFModbus_TCP_Master_Set_Access::TableFile() const { return ModbusTcpAccessPath(app_.workspace); }

// The first failure found, read table first, is the one reported.
std::optional<TableFailure> TFModbus_TCP_Master_Set_Access::ValidateTables() const {
  return ValidateModbusTcpAccess(ReadTable, WriteTable);
}

}  // namespace kp
