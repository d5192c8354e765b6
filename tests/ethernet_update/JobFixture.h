#pragma once

// Job files as the update window writes them (the window's own writer). Tests of the updater write their
// jobs with this.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "compiler/BankImages.h"
#include "compiler/DeviceConfig.h"
#include "support/TempDir.h"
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

// Writes `binDir`/bank1.bin counting `counted` BACnet points and `binDir`/bank2.bin holding `held` of them (no
// KNX points): the pair one compile writes when the two are equal, a mixed pair otherwise.
inline void WriteBankPair(const std::filesystem::path& binDir, std::uint32_t counted, std::uint32_t held) {
  DeviceConfig config;
  config.BacnetPointCount = counted;
  std::vector<std::uint8_t> bank1(2048);
  BuildBank1Image(config, bank1);
  std::vector<std::uint8_t> bank2(10240 + std::size_t{48} * held);
  BuildBank2Image(KnxPointTable{}, BacnetPointTable{}, held, bank2);
  WriteFile(binDir / "bank1.bin", std::string(bank1.begin(), bank1.end()));
  WriteFile(binDir / "bank2.bin", std::string(bank2.begin(), bank2.end()));
}

}  // namespace kp::test
