#pragma once

// The updater's reading of its job file, Ethernet_Update.xml: the converter's address and ports, the
// protection settings and the write operations in order. Every value is an element's text; numbers follow
// the program's number rule ("10000", "0x8000", "$0B").

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/IpAddress.h"
#include "update_device/JobFile.h"

namespace kp::updater {

using kp::kJobFileName;

// One Operation element: one file written to one flash address.
struct JobOperation {
  bool protectionEnabled = true;       // "" or "1": unlock with the protection words; "0": do not unlock
  bool goToBootBefore = false;         // restart the boot loader before this operation even when it already runs
  bool goToAppBefore = false;          // restart the application before this operation
  std::optional<Ipv4Bytes> ipAddress;  // empty element: the job's IP_Address_Dev
  std::uint16_t port = 0;              // the boot loader's port
  std::uint16_t portSec = 0;           // its secondary port
  bool eraseMemory = false;            // "1": erase the whole application flash first, not only the file's sectors
  std::filesystem::path fileName;      // as the job names it
  std::uint32_t startAddress = 0;
  std::int32_t memoryType = 0;  // 0 the converter's flash (the only kind it has)
  std::int32_t bankType = 0;    // 1 program image, 2 configuration bank
  bool readBack = false;        // read every block back and compare
  bool writeCss = false;        // store the image's status record after writing
  std::uint32_t cssAddress = 0;
  std::uint8_t cssCommand = 0;
  bool goToAppAfter = false;  // start the application after this operation

  bool operator==(const JobOperation&) const = default;
};

struct UpdateJob {
  std::string version;
  std::string title;
  std::string ipText;  // IP_Address_Dev as written
  Ipv4Bytes ipAddress{};
  std::uint16_t applicationPort = 0;
  std::uint16_t bootPort = 0;
  std::uint16_t bootPortSec = 0;
  std::uint32_t protectionAddress = 0;
  std::vector<std::uint32_t> protectionWords;
  std::vector<JobOperation> operations;
};

// Parses the text of a job file; an error text names the element at fault.
std::variant<UpdateJob, std::string> ParseUpdateJob(std::string_view xml);
// Reads and parses a job file; an error text names the file.
std::variant<UpdateJob, std::string> ReadUpdateJob(const std::filesystem::path& file);

// The file an operation names, as this system finds it: the path as written when it exists, else the same
// path with "\" read as a folder separator (job files written on Windows name "C:\...\bank1.bin").
std::filesystem::path ResolveJobPath(const std::filesystem::path& named);

// Replaces the job's ports (Application_Port, Boot_Port, Boot_Port_Sec and every operation's Ope_Port and
// Ope_Port_Sec) by "APP,BOOT,BOOTSEC", e.g. "10000,2008,2007"; an error text when the text is not that.
std::optional<std::string> OverridePorts(UpdateJob& job, std::string_view text);

// "Firmware", "Bank 2" or "Bank 1" by the operation's start address, else "Image at 0x...".
std::string OperationName(const JobOperation& operation);

// The job's title as the updater shows it: "Ethernet Update" when the job has none, and a title longer than
// 100 bytes cut there (at a character boundary) with "..." after it.
std::string ShownTitle(const UpdateJob& job);

}  // namespace kp::updater
