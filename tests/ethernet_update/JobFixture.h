#pragma once

// Job files as the update window writes them (the window's own writer). Tests of the updater write their
// jobs with this.

#include <filesystem>
#include <string>

#include "update_device/JobFile.h"

namespace kp::test {

struct JobBoxes {
  bool firmware = true;
  bool readFirmware = true;
  bool configuration = true;
  bool readConfiguration = true;
};

// The job for the converter at `ip`, the firmware in `masterDir` and the banks in `projectDir`/bin, in the
// words of the update window's four boxes: the text the window and `kp40318 job` write.
inline std::string JobXml(const std::string& ip, const std::filesystem::path& masterDir,
                          const std::filesystem::path& projectDir, const JobBoxes& boxes = {}) {
  return JobFileText({.firmware = boxes.firmware,
                      .readBackFirmware = boxes.readFirmware,
                      .configuration = boxes.configuration,
                      .readBackConfiguration = boxes.readConfiguration,
                      .ipAddress = ip,
                      .masterDir = masterDir,
                      .projectDir = projectDir});
}

}  // namespace kp::test
