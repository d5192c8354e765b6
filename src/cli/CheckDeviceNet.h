#pragma once

#include "cli/FileChecks.h"

namespace kp::cli {

// The DeviceNet network table with its window's OK rules.
FileCheck CheckDeviceNetNetwork(const Workspace& project, const TextTable& texts);
// The offsets file with the output clash check of its window, over the slaves of the network file.
FileCheck CheckDeviceNetOffsets(const Workspace& project, const TextTable& texts);

}  // namespace kp::cli
