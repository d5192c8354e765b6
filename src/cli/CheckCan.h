#pragma once

// `kp40318 validate` for the CAN files of the converter family.

#include "cli/FileChecks.h"

namespace kp::cli {

// CAN_Receive_Frames.xml / CAN_Send_Frames.xml: the root element decides the layout, the access table's
// (Receive_Frames, Transmit_Frames) or the frame list's; a file of neither is unreadable.
FileCheck CheckCanReceiveFrames(const Workspace& project, const TextTable& texts);
FileCheck CheckCanSendFrames(const Workspace& project, const TextTable& texts);
// CAN_Receive_Info.xml / CAN_Send_Info.xml: loaded with the frames of the matching frame list as the info
// window loads them, then the clash check of its OK.
FileCheck CheckCanReceiveInfo(const Workspace& project, const TextTable& texts);
FileCheck CheckCanSendInfo(const Workspace& project, const TextTable& texts);

}  // namespace kp::cli
