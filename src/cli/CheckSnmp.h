#pragma once

#include "cli/FileChecks.h"

namespace kp::cli {

// SNMP_Trap.xml: the enabled rows of both tables and the uniqueness of their descriptions, as the window
// checks them on OK.
FileCheck CheckSnmpTrapAccess(const Workspace& project, const TextTable& texts);

}  // namespace kp::cli
