/*
 * Checks the Modbus RTU and Modbus TCP master access files for validate. The read table and the
 * write table are loaded into one document. Load outcomes are returned as they come, and both
 * tables are validated only after a clean load, with the failure text flattened to one line.
 */
#include "cli/CheckModbus.h"

#include <utility>

#include "cli/CheckDmx.h"
#include "family/modbus/ModbusAccess.h"

namespace kp::cli {

FileCheck CheckModbusRtuAccess(const Workspace& project, const TextTable& texts) {
  PointTable read(ModbusRtuReadSchema());
  PointTable write(ModbusRtuWriteSchema());
  TableDocument document(ModbusRtuBinding(), {&read, &write});
  document.Load(ModbusRtuAccessPath(project));
  FileCheck check = CheckDocument(document);
  // Load results go back without OneLineMessage; only validation failures are flattened.
  if (check.outcome != FileCheck::Outcome::Passed) return check;
  return OneLineMessage(Failed(std::move(check), ValidateModbusRtuAccess(read, write), texts));
}

FileCheck CheckModbusTcpAccess(const Workspace& project, const TextTable& texts) {
  PointTable read(ModbusTcpReadSchema());
  PointTable write(ModbusTcpWriteSchema());
  TableDocument document(ModbusTcpBinding(), {&read, &write});
  document.Load(ModbusTcpAccessPath(project));
  FileCheck check = CheckDocument(document);
  if (check.outcome != FileCheck::Outcome::Passed) return check;
  return OneLineMessage(Failed(std::move(check), ValidateModbusTcpAccess(read, write), texts));
}

}  // namespace kp::cli
