#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace kp {

// The updater's job file: written by the update window (and by `kp40318 job`) into the program folder,
// read by Ethernet_Update from its own folder. Its elements and values are fixed; see JobFileText.
inline constexpr const char* kJobFileName = "Ethernet_Update.xml";
// The updater program beside the configurator.
#ifdef _WIN32
inline constexpr const char* kUpdaterProgramName = "Ethernet_Update.exe";
#else
inline constexpr const char* kUpdaterProgramName = "Ethernet_Update";
#endif
// The firmware image the job names in the MASTER folder; supplied with the program, not built by it.
inline constexpr const char* kFirmwareFileName = "sim40318.sim";

// Fixed values of the job file, shared with the updater that reads it.
inline constexpr const char* kJobVersion = "1000";
inline constexpr const char* kJobTitle = "Quorvane - KP40318 Ethernet Update";
// The application port is the converter's (kApplicationPort, compiler/DeviceConfig.h); the boot loader
// listens on the boot port and the secondary boot port.
inline constexpr std::uint16_t kBootPort = 2008;
inline constexpr std::uint16_t kBootPortSecondary = 2007;
inline constexpr const char* kAddressProtection = "0x78000";
inline constexpr const char* kProtectionWords[2] = {"0x108", "0x109"};
inline constexpr const char* kFirmwareStartAddress = "0x8000";
inline constexpr const char* kBank2StartAddress = "0x59800";
inline constexpr const char* kBank1StartAddress = "0x68000";

// What one update does: the four check boxes of the update window, the converter's address and the
// folders the files come from.
struct UpdateJob {
  bool firmware = true;               // write the firmware image (CB_Firmware)
  bool readBackFirmware = true;       // read it back after writing (CB_Read_Firm)
  bool configuration = true;          // write bank 2 and bank 1 (CB_Conf)
  bool readBackConfiguration = true;  // read them back after writing (CB_Read_Conf)
  std::string ipAddress;              // the converter's address, as typed (IP_Address_Dev)
  std::filesystem::path masterDir;    // holds the firmware image sim40318.sim
  std::filesystem::path projectDir;   // the configuration; its bin folder holds bank1.bin and bank2.bin

  bool operator==(const UpdateJob&) const = default;
};

// The exact text of the job file: the root Ethernet_Update with its fixed children and zero to three
// Operation elements (firmware, then bank 2, then bank 1), no declaration, no comment, no whitespace
// between elements. Paths are absolute as given, in UTF-8.
std::string JobFileText(const UpdateJob& job);

// The files the job's operations write, in their order: the firmware image, then bank 2 and bank 1.
std::vector<std::filesystem::path> OperationFiles(const UpdateJob& job);

// The updater's argument naming a job file elsewhere than beside it: "--job=FILE".
std::string UpdaterJobArgument(const std::filesystem::path& jobFile);

// Where the job file lies in a program's data folder (the program folder itself in portable use).
std::filesystem::path JobFilePath(const std::filesystem::path& dataDir);

// Writes JobFileText(job) as JobFilePath(dataDir), replacing any earlier file atomically. An error text
// on failure (the earlier file, if any, is then left as it was).
std::optional<std::string> WriteJobFile(const UpdateJob& job, const std::filesystem::path& dataDir);

}  // namespace kp
