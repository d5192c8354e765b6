#pragma once

#include "cli/FileChecks.h"

namespace kp::cli {

// The CANopen files, each checked with its window's OK rules (first table, then second).
FileCheck CheckCanopenSdoServer(const Workspace& project, const TextTable& texts);
FileCheck CheckCanopenSdoClient(const Workspace& project, const TextTable& texts);
FileCheck CheckCanopenPdoAccess(const Workspace& project, const TextTable& texts);

}  // namespace kp::cli
