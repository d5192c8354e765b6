#pragma once

#include "cli/FileChecks.h"

namespace kp::cli {

// The check with its message on one line, as validate prints it: each line break (CR LF, LF or CR, which a
// language file may put into a text) becomes one blank.
FileCheck OneLineMessage(FileCheck check);

// DMX_Default_Values.xml, sized by the channel count of ParGen.xml as its window sizes it at opening.
FileCheck CheckDmxDefaultValues(const Workspace& project, const TextTable& texts);

}  // namespace kp::cli
