#pragma once

#include "cli/FileChecks.h"

namespace kp::cli {

// Modbus_Master_Access.xml and Modbus_TCP_Master_Access.xml: both tables, read first, as their windows check
// them on OK.
FileCheck CheckModbusRtuAccess(const Workspace& project, const TextTable& texts);
FileCheck CheckModbusTcpAccess(const Workspace& project, const TextTable& texts);

}  // namespace kp::cli
