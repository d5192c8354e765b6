#pragma once

#include <array>
#include <cstddef>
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

// The root element of ParGen.xml and the elements whose names are used on their own.
inline constexpr const char* kParGenRoot = "Par_Gen";
inline constexpr const char* kBacnetTypeElement = "BACnet_Master_Type";
inline constexpr std::array<const char*, 4> kIpElements = {"BACnet_Master_IP1", "BACnet_Master_IP2",
                                                           "BACnet_Master_IP3", "BACnet_Master_IP4"};
inline constexpr std::array<const char*, 4> kMaskElements = {"BACnet_Master_SM1", "BACnet_Master_SM2",
                                                             "BACnet_Master_SM3", "BACnet_Master_SM4"};
inline constexpr std::array<const char*, 4> kGatewayElements = {"BACnet_Master_GAT1", "BACnet_Master_GAT2",
                                                                "BACnet_Master_GAT3", "BACnet_Master_GAT4"};

// Every element of ParGen.xml in file order, each given with the member of `p` that holds it to `text` (a
// value kept as text), `index` (a list index) or `flag` (the gateway switch). Loading and saving walk this one
// list, and so does every other reader of the file (the image compiler): `Params` is CommParameters, or any
// struct with the same member names that holds a reader's own kind of value (for instance the element texts).
template <typename Params, typename Text, typename Index, typename Flag>
void ForEachParGenElement(Params& p, Text text, Index index, Flag flag) {
  index(kBacnetTypeElement, p.bacnetType);
  for (std::size_t i = 0; i < 4; ++i) text(kIpElements[i], p.ip[i]);
  for (std::size_t i = 0; i < 4; ++i) text(kMaskElements[i], p.subnetMask[i]);
  flag("BACnet_Master_EN_GAT", p.gatewayEnabled);
  for (std::size_t i = 0; i < 4; ++i) text(kGatewayElements[i], p.gateway[i]);
  text("BACnet_Master_Port", p.port);
  text("BACnet_Master_IP_Device_Name", p.ipDeviceName);
  text("BACnet_Master_Dev_Instance", p.deviceInstance);
  text("BACnet_Master_TimeOut_Polling", p.pollTimeout);
  index("BACnet_Master_Ser_Baud", p.serialBaud);
  index("BACnet_Master_Ser_Par", p.serialParity);
  text("BACnet_Master_Ser_Device_Name", p.serialDeviceName);
  text("BACnet_Master_Ser_MAC_Address", p.serialMacAddress);
  text("BACnet_Master_Ser_Max_Master", p.serialMaxMaster);
  text("BACnet_Master_Ser_Max_Info_Frames", p.serialMaxInfoFrames);
  text("BACnet_Master_Ser_Dev_Instance", p.serialDeviceInstance);
  index("KNX_TYPE", p.knxType);
  text("KNX_ID_DEV", p.knxDeviceAddress);
}

// The BACnet type from the text of BACnet_Master_Type: the number rule, 0 (BACnet/IP) when the text is not a
// number. The one reading of that element for every reader: the Set Communication window, the BACnet table
// (ReadBacnetType), `kp40318 validate` and the image compiler, for which it is the bank type (0..2, anything
// else refused after the images are written). The editors offer BACnet/IP and MS/TP: every number but
// kBacnetMstp is checked as BACnet/IP (ValidateCommParameters), as the Set Communication window shows it; the
// BACnet table takes a number other than 0 and 1 as a type without device addresses.
int BacnetTypeOf(std::string_view text);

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
// A BACnet type other than MS/TP is checked as BACnet/IP, the type the window shows for it.
std::optional<TextId> ValidateCommParameters(const CommParameters& params);

}  // namespace kp
