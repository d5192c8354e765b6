#pragma once

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "base/TextId.h"
#include "base/XmlFile.h"

namespace kp {

// The communication parameters of a configuration (ParGen.xml): the converter's BACnet side (BACnet/IP or
// MS/TP), its Ethernet interface and its KNX side. List choices are held as the index of the list entry, the
// gateway switch as a flag, every other value as the text the user typed, unchecked until the window's OK.
struct CommParameters {
  int bacnetType = 0;  // BACnet_Master_Type: 0 BACnet/IP, 1 BACnet MS/TP
  std::array<std::string, 4> ip{"192", "168", "0", "10"};
  std::array<std::string, 4> subnetMask{"255", "255", "255", "0"};
  bool gatewayEnabled = false;
  std::array<std::string, 4> gateway{"192", "168", "0", "1"};
  std::string port = "47808";
  std::string ipDeviceName = "devicename1";
  std::string deviceInstance = "0";
  std::string pollTimeout = "0";  // milliseconds
  int serialBaud = 0;             // 0 1200, 1 2400 .. 7 115200
  int serialParity = 0;           // 0 NONE, 1 ODD, 2 EVEN
  std::string serialDeviceName = "devicename1";
  std::string serialMacAddress = "0";
  std::string serialMaxMaster = "1";
  std::string serialMaxInfoFrames = "1";
  std::string serialDeviceInstance = "0";
  int knxType = 0;  // 0 KNX TP, 1 KNXnet/IP
  std::string knxDeviceAddress = "1.1.200";

  bool operator==(const CommParameters&) const = default;
};

inline constexpr int kBacnetIp = 0;
inline constexpr int kBacnetMstp = 1;

// What loading ParGen.xml gave. A missing file gives every default; a file that cannot be parsed gives an
// error and no value from the file.
struct ParGenLoad {
  CommParameters params;
  bool found = false;
  std::optional<LoadError> error{};
};

// Reads the parameters: each element looked up by name among the root's children (the first of that name;
// a missing one gives its default); list indices read with the number rule (0 when not a number); the
// gateway switch on only for exactly "1"; every other value taken unchanged.
ParGenLoad LoadParGen(const std::filesystem::path& file);

// The document of the parameters: root Par_Gen, the version comment after it, the 27 elements in their fixed
// order with the values as their text.
std::string ParGenXml(const CommParameters& params);
// Writes that document over `file`, atomically. An error text on failure.
std::optional<std::string> SaveParGen(const std::filesystem::path& file, const CommParameters& params);

// The text of one element of the root of ParGen.xml, for readers that apply their own fall-backs; nothing
// when the file, the element or a readable document is missing.
std::optional<std::string> ParGenElement(const std::filesystem::path& file, std::string_view element);

// The checks of the window's OK, in order: the message of the first failing rule, or nothing. A number
// field holds an integer by the number rule; any other text counts as -1 and fails every range. Under
// BACnet/IP the address, mask, gateway (when used), port, device instance and polling time-out are checked;
// under MS/TP the MAC address, Max Master, Max Info Frames and device instance; under both the KNX address.
std::optional<TextId> ValidateCommParameters(const CommParameters& params);

}  // namespace kp
