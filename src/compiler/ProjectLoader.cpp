#include "compiler/ProjectLoader.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <pugixml.hpp>

#include "app/AtomicFile.h"
#include "app/NumberRule.h"
#include "compiler/ValueCodes.h"

namespace kp {
namespace {

// Opens a configuration file. `exists` is false (and nothing is an error) when there is no such file.
std::optional<LoadError> OpenXml(const std::filesystem::path& path, pugi::xml_document& doc, bool& exists) {
  std::error_code error;
  exists = std::filesystem::exists(path, error);
  if (!exists) return std::nullopt;
  const auto bytes = ReadWholeFile(path);
  if (!bytes) return LoadError{path, {}, 0, 0, "the file cannot be read"};
  const pugi::xml_parse_result parsed =
      doc.load_buffer(bytes->data(), bytes->size(), pugi::parse_default | pugi::parse_ws_pcdata_single);
  if (!parsed) {
    const auto offset = static_cast<std::size_t>(std::max<std::ptrdiff_t>(parsed.offset, 0));
    const auto end = bytes->begin() + static_cast<std::ptrdiff_t>(std::min(offset, bytes->size()));
    const auto line = static_cast<std::size_t>(std::count(bytes->begin(), end, '\n')) + 1;
    return LoadError{path, {}, 0, line, fmt::format("not a well-formed XML file ({})", parsed.description())};
  }
  return std::nullopt;
}

// A section of a point-table file, looked up among the root's children.
std::optional<LoadError> FindSection(const std::filesystem::path& path, const pugi::xml_document& doc, const char* name,
                                     pugi::xml_node& section) {
  section = doc.document_element().child(name);
  if (!section) return LoadError{path, {}, 0, 0, fmt::format("the section {} is missing", name)};
  return std::nullopt;
}

// A switch cell compared without surrounding blanks and in upper case.
bool TrimmedIs(const pugi::xml_attribute& attribute, std::string_view upper) {
  return TrimUpper(attribute.value()) == upper;
}
// A switch cell compared in upper case, blanks kept.
bool UntrimmedIs(const pugi::xml_attribute& attribute, std::string_view upper) {
  return UpperAscii(attribute.value()) == upper;
}

std::uint32_t U32(std::int32_t value) { return static_cast<std::uint32_t>(value); }
std::uint16_t U16(std::int32_t value) { return static_cast<std::uint16_t>(value); }
std::uint8_t U8(std::int32_t value) { return static_cast<std::uint8_t>(value); }

void FillBacnetEntry(const pugi::xml_node& row, bool writeRow, BankType bankType, CompilerState& state,
                     BacnetPointEntry& entry) {
  const auto text = [&](const char* name) { return std::string_view(row.attribute(name).value()); };
  const auto number = [&](const char* name, std::int32_t fallback) { return NumberOr(text(name), fallback); };

  entry.BacnetDeviceAddress = ParseBacnetDeviceAddress(text("IP_Address_Slave_ID"), bankType);
  entry.BacnetService = writeRow ? kBacnetWriteProperty : kBacnetReadProperty;
  entry.BacnetDataType = writeRow ? U8(BacnetDataTypeCode(text("Data_Type"))) : 0;
  entry.BacnetPriority = writeRow ? U8(number("Priority", 0)) : 0;
  entry.BacnetByteCount = U8(number("NumByte", 0));
  entry.BacnetFlags = bankType == 0   ? kBacnetTypeIp
                      : bankType == 1 ? kBacnetTypeMstp
                      : bankType == 2 ? kBacnetType2
                                      : 0;
  if (writeRow && TrimmedIs(row.attribute("OnChange"), "Y")) entry.BacnetFlags |= kBacnetWriteOnChange;
  entry.BacnetPropertyId = U16(BacnetPropertyCode(text("Property")));
  entry.BacnetObjectType = U16(BacnetObjectTypeCode(text("Object_Type")));
  entry.BacnetMaxError = U16(number("MaxError", 0));
  entry.BacnetPosition = U16(number("Position", 0));
  entry.BacnetStartBit = U8(number("StartBit", 0));
  if (!writeRow) {
    entry.BacnetPollTime = U32(number("PollTime", 1000));
  } else if (TrimmedIs(row.attribute("OnTimer"), "Y")) {
    entry.BacnetPollTime = row.attribute("PollTime") ? U32(number("PollTime", 1000)) : 0;
  } else {
    entry.BacnetPollTime = 0;
  }
  entry.BacnetInstance = U32(number("Instance", 0));
  entry.BacnetDestinationFlags = TrimmedIs(row.attribute("Enable_Destination"), "Y") ? kBacnetRouted : 0;
  const BacnetDestination destination =
      EncodeBacnetDestination(text("Destination_Network"), text("Destination_Length"), text("Destination_Address"));
  entry.BacnetDestinationNetwork = destination.network;
  entry.BacnetDestinationLength = destination.length;
  entry.BacnetDestinationAddress = destination.address;
  if (destination.valuesLeftOut) ++state.leftOut.destinationRows;
}

// The attributes that a compiled KNX row must carry, in the order of the file.
constexpr std::array<const char*, 10> kRequiredKnxAttributes = {
    "Source_Address", "Destination_Address", "APCI",     "Priority", "Extended",
    "ReTest",         "On_Change",           "Position", "Bit_Mode", "Length"};

void FillKnxEntry(const pugi::xml_node& row, KnxPointEntry& entry) {
  const auto attribute = [&](const char* name) { return row.attribute(name); };
  const auto text = [&](const char* name) { return std::string_view(row.attribute(name).value()); };
  const std::string_view destination = text("Destination_Address");
  const bool group = IsKnxGroupAddress(destination);
  const bool bitMode = !UntrimmedIs(attribute("Bit_Mode"), "NO");

  entry.KnxApci = U16(KnxApciCode(text("APCI")));
  entry.KnxPriority = U8(KnxPriorityCode(text("Priority")));
  std::uint32_t flags = 0;
  if (UntrimmedIs(attribute("Extended"), "Y")) flags |= kKnxExtended;
  if (group) flags |= kKnxGroupDestination;
  if (UntrimmedIs(attribute("ReTest"), "Y")) flags |= kKnxReTest;
  if (UntrimmedIs(attribute("On_Command"), "Y")) flags |= kKnxOnCommand;
  if (UntrimmedIs(attribute("On_Change"), "Y")) flags |= kKnxOnChange;
  flags |= U32(KnxFormatCode(text("Format")));
  if (bitMode) flags |= kKnxBitMode;
  entry.KnxFlags = static_cast<std::uint16_t>(flags);
  entry.KnxSourceAddress = ParseKnxAddress(text("Source_Address"), false);
  entry.KnxDestinationAddress = ParseKnxAddress(destination, group);
  entry.KnxPollTime = 0;
  if (UntrimmedIs(attribute("On_Timer"), "Y") && attribute("Poll_Time")) {
    entry.KnxPollTime = U32(NumberOr(text("Poll_Time"), 1000));
  }
  const std::uint32_t position = U32(NumberOr(text("Position"), 0));
  entry.KnxPosition =
      U16(static_cast<std::int32_t>(bitMode ? position * 8U + U32(NumberOr(text("Bit_Mode"), 0)) : position));
  entry.KnxLength = U8(NumberOr(text("Length"), 1));
}

}  // namespace

std::string LoadError::Where() const {
  if (!section.empty() && row != 0) return fmt::format("{}, {} row {}", file.string(), section, row);
  if (line != 0) return fmt::format("{}: line {}", file.string(), line);
  return file.string();
}

std::string LoadError::Message() const {
  return fmt::format("The configuration cannot be compiled: {}: {}. No bank file was written.", Where(), cause);
}

std::optional<LoadError> LoadParametersIntoConfig(const std::filesystem::path& parGen, CompilerState& state) {
  DeviceConfig& config = state.config;
  config.Fixed96 = {0, 0, 16, 0};
  config.ApplicationPort = kApplicationPort;
  config.Bank2Address = kBank2FlashAddress;
  config.Bank2AddressCopy = kBank2FlashAddress;
  state.bankType = 0;

  pugi::xml_document doc;
  bool exists = false;
  if (auto error = OpenXml(parGen, doc, exists)) return error;
  if (!exists) return std::nullopt;

  const pugi::xml_node root = doc.document_element();
  // The text of a parameter, or nothing when its element is missing.
  const auto element = [&](const char* name) -> std::optional<std::string_view> {
    const pugi::xml_node node = root.child(name);
    if (!node) return std::nullopt;
    return std::string_view(node.child_value());
  };
  const auto number = [&](const char* name, std::int32_t fallback) {
    const auto text = element(name);
    return text ? NumberOr(*text, fallback) : fallback;
  };
  const auto octets = [&](const std::array<const char*, 4>& names, const std::array<std::uint8_t, 4>& fallback) {
    std::array<std::uint8_t, 4> bytes{};
    for (std::size_t i = 0; i < 4; ++i) bytes[i] = U8(number(names[i], fallback[i]));
    return bytes;
  };

  state.bankType = number("BACnet_Master_Type", 0);
  const BankType type = state.bankType;
  config.IpAddress =
      octets({"BACnet_Master_IP1", "BACnet_Master_IP2", "BACnet_Master_IP3", "BACnet_Master_IP4"}, {192, 168, 0, 10});
  config.SubnetMask =
      octets({"BACnet_Master_SM1", "BACnet_Master_SM2", "BACnet_Master_SM3", "BACnet_Master_SM4"}, {255, 255, 255, 0});
  config.Gateway = octets({"BACnet_Master_GAT1", "BACnet_Master_GAT2", "BACnet_Master_GAT3", "BACnet_Master_GAT4"},
                          {192, 168, 0, 1});
  const auto gatewayUsed = element("BACnet_Master_EN_GAT");
  if (!gatewayUsed || *gatewayUsed == "0") config.Gateway = {255, 255, 255, 255};
  config.BacnetUdpPort = U16(number("BACnet_Master_Port", 47808));
  const auto name = element(type != 0 ? "BACnet_Master_Ser_Device_Name" : "BACnet_Master_IP_Device_Name");
  config.DeviceName = DeviceNameBytes(name ? *name : std::string_view("devicename1"));
  if (type == 0) {
    config.DeviceInstance = U32(number("BACnet_Master_Dev_Instance", 0));
    config.PollingTimeout = U32(number("BACnet_Master_TimeOut_Polling", 0));
  }
  config.SerialBaudRate = SerialBaudRateOfIndex(number("BACnet_Master_Ser_Baud", 3));
  config.SerialBaudRateCopy = config.SerialBaudRate;
  config.SerialParity = U16(number("BACnet_Master_Ser_Par", 0));
  config.SerialParityCopy = static_cast<std::uint8_t>(config.SerialParity & 0xFF);
  config.Reserved425[430 - 425] = 0;
  config.Fixed436[0] = 8;
  if (type != 0) {
    config.MstpMacAddress = U8(number("BACnet_Master_Ser_MAC_Address", 0));
    config.DeviceInstance = U32(number("BACnet_Master_Ser_Dev_Instance", 0));
  }
  config.MstpMaxMaster = U8(number("BACnet_Master_Ser_Max_Master", 0));
  const auto knxAddress = element("KNX_ID_DEV");
  config.KnxIndividualAddress = knxAddress ? ParseDeviceKnxAddress(*knxAddress) : std::uint16_t{0x11C8};
  return std::nullopt;
}

std::optional<LoadError> LoadBacnetPoints(const std::filesystem::path& bacnetAccess, CompilerState& state) {
  state.config.BacnetTableAddress = kBacnetTableFlashAddress;
  pugi::xml_document doc;
  bool exists = false;
  if (auto error = OpenXml(bacnetAccess, doc, exists)) return error;
  if (!exists) return std::nullopt;
  pugi::xml_node read;
  pugi::xml_node write;
  if (auto error = FindSection(bacnetAccess, doc, "BACnet_Read", read)) return error;
  if (auto error = FindSection(bacnetAccess, doc, "BACnet_Write", write)) return error;

  // Entries are filled in order, read rows first; rows beyond the table's capacity are counted, not compiled.
  std::uint32_t count = 0;
  for (const bool writeRow : {false, true}) {
    for (const pugi::xml_node& row : (writeRow ? write : read).children()) {
      if (row.type() != pugi::node_element || TrimmedIs(row.attribute("Enable"), "N")) continue;
      if (count < state.bacnet.size()) {
        FillBacnetEntry(row, writeRow, state.bankType, state, state.bacnet[count++]);
      } else {
        ++state.leftOut.bacnetRows;
      }
    }
  }
  state.config.BacnetPointCount = count;
  return std::nullopt;
}

std::optional<LoadError> LoadKnxPoints(const std::filesystem::path& knxAccess, CompilerState& state) {
  state.config.KnxPointCount = 0;
  state.config.Reserved452 = 0;
  pugi::xml_document doc;
  bool exists = false;
  if (auto error = OpenXml(knxAccess, doc, exists)) return error;
  if (!exists) return std::nullopt;
  pugi::xml_node section;
  if (auto error = FindSection(knxAccess, doc, "KNX_in_Write", section)) return error;

  std::uint32_t count = 0;
  std::size_t number = 0;  // the row's number in the section, as the editor counts it
  for (const pugi::xml_node& row : section.children()) {
    if (row.type() != pugi::node_element) continue;
    ++number;
    const pugi::xml_attribute enable = row.attribute("Enable");
    if (enable && !TrimmedIs(enable, "Y")) continue;
    if (count >= state.knx.size()) {
      ++state.leftOut.knxRows;
      continue;
    }
    for (const char* name : kRequiredKnxAttributes) {
      if (!row.attribute(name)) {
        return LoadError{knxAccess, "KNX_in_Write", number, 0, fmt::format("the attribute {} is missing", name)};
      }
    }
    FillKnxEntry(row, state.knx[count++]);
  }
  state.config.KnxPointCount = count;
  return std::nullopt;
}

}  // namespace kp
