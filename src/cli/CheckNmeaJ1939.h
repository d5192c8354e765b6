#pragma once

#include "cli/FileChecks.h"

namespace kp::cli {

// The parameter-group tables of NMEA 2000 and J1939, each checked with its window's OK rules.
FileCheck CheckNmea2000Receive(const Workspace& project, const TextTable& texts);
FileCheck CheckNmea2000Transmit(const Workspace& project, const TextTable& texts);
FileCheck CheckJ1939Receive(const Workspace& project, const TextTable& texts);
FileCheck CheckJ1939Transmit(const Workspace& project, const TextTable& texts);

}  // namespace kp::cli
