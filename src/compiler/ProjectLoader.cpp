#include "compiler/ProjectLoader.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <pugixml.hpp>

#include "base/AtomicFile.h"
#include "base/NumberRule.h"
#include "bacnet/BacnetAccess.h"
#include "compiler/ValueCodes.h"

namespace kp {
namespace {

// Opens a configuration file. `exists` is false (and nothing is an error) when there is no such file.
std::optional<CompileError> OpenXml(const std::filesystem::path& path, pugi::xml_document& doc, bool& exists) {
  std::error_code error;
  exists = std::filesystem::exists(path, error);
  if (error) return CompileError{path, {}, 0, 0, fmt::format("the file cannot be reached ({})", error.message())};
  if (!exists) return std::nullopt;
  auto bytes = ReadWholeFile(path);
  if (!bytes) return CompileError{path, {}, 0, 0, "the file cannot be read"};
  const pugi::xml_parse_result parsed =
      doc.load_buffer(bytes->data(), bytes->size(), pugi::parse_default | pugi::parse_ws_pcdata_single);
  if (!parsed) {
    const auto offset = static_cast<std::size_t>(std::max<std::ptrdiff_t>(parsed.offset, 0));
    const auto end = bytes->begin() + static_cast<std::ptrdiff_t>(std::min(offset, bytes->size()));
    const auto line = static_cast<std::size_t>(std::count(bytes->begin(), end, '\n')) + 1;
    return CompileError{path, {}, 0, line, fmt::format("not a well-formed XML file ({})", parsed.description())};
  }
  return std::nullopt;
}

// A section of a point-table file, looked up among the root's children.
std::optional<CompileError> FindSection(const std::filesystem::path& path, const pugi::xml_document& doc,
                                        const char* name, pugi::xml_node& section) {
  section = doc.document_element().child(name);
  if (!section) return CompileError{path, {}, 0, 0, fmt::format("the section {} is missing", name)};
  return std::nullopt;
}

// The attribute values of one row, found by one pass over its attributes. `Names` lists the attribute names
// in the order the editors write them, so a row as they write it costs one name comparison per attribute;
// any other order is found too. The first attribute of a name counts, as with a lookup by name.
template <std::size_t N>
class RowValues {
 public:
  RowValues(const pugi::xml_node& row, const std::array<const char*, N>& names) {
    std::size_t next = 0;
    for (pugi::xml_attribute attribute = row.first_attribute(); attribute; attribute = attribute.next_attribute()) {
      const char* name = attribute.name();
      // Search onwards from the name after the last one found, then from the start.
      std::size_t index = N;
      for (std::size_t k = 0; index == N && k < N; ++k) {
        const std::size_t i = (next + k) % N;
        if (std::strcmp(name, names[i]) == 0) index = i;
      }
      if (index == N || values_[index]) continue;
      values_[index] = attribute.value();
      next = index + 1;
    }
  }

  bool Has(std::size_t column) const { return values_[column] != nullptr; }
  // The value, or the empty text when the attribute is absent.
  std::string_view Text(std::size_t column) const { return values_[column] ? values_[column] : ""; }
  std::int32_t Number(std::size_t column, std::int32_t fallback) const { return NumberOr(Text(column), fallback); }
  // A switch compared without surrounding blanks and without regard to letter case.
  bool TrimmedIs(std::size_t column, std::string_view value) const { return EqualsIgnoreCase(Trim(Text(column)), value); }
  // A switch compared without regard to letter case, blanks kept.
  bool Is(std::size_t column, std::string_view value) const { return EqualsIgnoreCase(Text(column), value); }

 private:
  std::array<const char*, N> values_{};
};

std::uint32_t U32(std::int32_t value) { return static_cast<std::uint32_t>(value); }
std::uint16_t U16(std::int32_t value) { return static_cast<std::uint16_t>(value); }
std::uint8_t U8(std::int32_t value) { return static_cast<std::uint8_t>(value); }

// The attributes of the BACnet write table in file order, indexed by the table's own columns; read rows have
// the same names without Data_Type, Priority, OnChange and OnTimer.
constexpr std::array<const char*, 19> kBacnetAttributes = {"Enable",
                                                           "IP_Address_Slave_ID",
                                                           "Object_Type",
                                                           "Data_Type",
                                                           "Instance",
                                                           "Property",
                                                           "Priority",
                                                           "NumByte",
                                                           "Enable_Destination",
                                                           "Destination_Network",
                                                           "Destination_Length",
                                                           "Destination_Address",
                                                           "OnChange",
                                                           "OnTimer",
                                                           "PollTime",
                                                           "MaxError",
                                                           "Position",
                                                           "StartBit",
                                                           "Mnemonic"};
static_assert(kBacnetAttributes.size() == BacnetWriteColumn::Count);
using BacnetRow = RowValues<kBacnetAttributes.size()>;

void FillBacnetEntry(const BacnetRow& row, bool writeRow, BankType bankType, CompilerState& state,
                     BacnetPointEntry& entry) {
  entry.BacnetDeviceAddress = ParseBacnetDeviceAddress(row.Text(BacnetWriteColumn::Address), bankType);
  entry.BacnetService = writeRow ? kBacnetWriteProperty : kBacnetReadProperty;
  entry.BacnetDataType = writeRow ? U8(BacnetDataTypeCode(row.Text(BacnetWriteColumn::DataType))) : 0;
  entry.BacnetPriority = writeRow ? U8(row.Number(BacnetWriteColumn::Priority, 0)) : 0;
  entry.BacnetByteCount = U8(row.Number(BacnetWriteColumn::NumByte, 0));
  entry.BacnetFlags = bankType == 0   ? kBacnetTypeIp
                      : bankType == 1 ? kBacnetTypeMstp
                      : bankType == 2 ? kBacnetType2
                                      : 0;
  if (writeRow && row.TrimmedIs(BacnetWriteColumn::OnChange, "Y")) entry.BacnetFlags |= kBacnetWriteOnChange;
  entry.BacnetPropertyId = U16(BacnetPropertyCode(row.Text(BacnetWriteColumn::Property)));
  entry.BacnetObjectType = U16(BacnetObjectTypeCode(row.Text(BacnetWriteColumn::ObjectType)));
  entry.BacnetMaxError = U16(row.Number(BacnetWriteColumn::MaxError, 0));
  entry.BacnetPosition = U16(row.Number(BacnetWriteColumn::Position, 0));
  entry.BacnetStartBit = U8(row.Number(BacnetWriteColumn::StartBit, 0));
  if (!writeRow) {
    entry.BacnetPollTime = U32(row.Number(BacnetWriteColumn::PollTime, 1000));
  } else if (row.TrimmedIs(BacnetWriteColumn::OnTimer, "Y")) {
    entry.BacnetPollTime =
        row.Has(BacnetWriteColumn::PollTime) ? U32(row.Number(BacnetWriteColumn::PollTime, 1000)) : 0;
  } else {
    entry.BacnetPollTime = 0;
  }
  entry.BacnetInstance = U32(row.Number(BacnetWriteColumn::Instance, 0));
  entry.BacnetDestinationFlags = row.TrimmedIs(BacnetWriteColumn::EnableDestination, "Y") ? kBacnetRouted : 0;
  const BacnetDestination destination = EncodeBacnetDestination(row.Text(BacnetWriteColumn::DestinationNetwork),
                                                                row.Text(BacnetWriteColumn::DestinationLength),
                                                                row.Text(BacnetWriteColumn::DestinationAddress));
  entry.BacnetDestinationNetwork = destination.network;
  entry.BacnetDestinationLength = destination.length;
  entry.BacnetDestinationAddress = destination.address;
  if (destination.valuesLeftOut) ++state.leftOut.destinationRows;
}

// The attributes of the KNX table in file order.
namespace knx_column {
enum Column : std::size_t {
  Enable,
  SourceAddress,
  Destination,
  Apci,
  Priority,
  Format,
  Extended,
  ReTest,
  OnCommand,
  OnChange,
  OnTimer,
  PollTime,
  Position,
  BitMode,
  Length,
  Mnemonic,
};
}  // namespace knx_column
constexpr std::array<const char*, 16> kKnxAttributes = {
    "Enable", "Source_Address", "Destination_Address", "APCI",     "Priority",  "Format",   "Extended",
    "ReTest", "On_Command",     "On_Change",           "On_Timer", "Poll_Time", "Position", "Bit_Mode",
    "Length", "Mnemonic"};
using KnxRow = RowValues<kKnxAttributes.size()>;

// The attributes that a compiled KNX row must carry: all but Enable, On_Command, On_Timer, Poll_Time, Format
// and the Mnemonic, which the compiler does not read.
constexpr std::array<knx_column::Column, 10> kRequiredKnxColumns = {
    knx_column::SourceAddress, knx_column::Destination, knx_column::Apci,     knx_column::Priority,
    knx_column::Extended,      knx_column::ReTest,      knx_column::OnChange, knx_column::Position,
    knx_column::BitMode,       knx_column::Length};

void FillKnxEntry(const KnxRow& row, KnxPointEntry& entry) {
  const std::string_view destination = row.Text(knx_column::Destination);
  const bool group = IsKnxGroupAddress(destination);
  const bool bitMode = !row.Is(knx_column::BitMode, "NO");

  entry.KnxApci = U16(KnxApciCode(row.Text(knx_column::Apci)));
  entry.KnxPriority = U8(KnxPriorityCode(row.Text(knx_column::Priority)));
  std::uint32_t flags = 0;
  if (row.Is(knx_column::Extended, "Y")) flags |= kKnxExtended;
  if (group) flags |= kKnxGroupDestination;
  if (row.Is(knx_column::ReTest, "Y")) flags |= kKnxReTest;
  if (row.Is(knx_column::OnCommand, "Y")) flags |= kKnxOnCommand;
  if (row.Is(knx_column::OnChange, "Y")) flags |= kKnxOnChange;
  flags |= U32(KnxFormatCode(row.Text(knx_column::Format)));
  if (bitMode) flags |= kKnxBitMode;
  entry.KnxFlags = static_cast<std::uint16_t>(flags);
  entry.KnxSourceAddress = ParseKnxAddress(row.Text(knx_column::SourceAddress), false);
  entry.KnxDestinationAddress = ParseKnxAddress(destination, group);
  entry.KnxPollTime = row.Is(knx_column::OnTimer, "Y") && row.Has(knx_column::PollTime)
                          ? U32(row.Number(knx_column::PollTime, 1000))
                          : 0;
  const std::uint32_t position = U32(row.Number(knx_column::Position, 0));
  entry.KnxPosition =
      static_cast<std::uint16_t>(bitMode ? position * 8U + U32(row.Number(knx_column::BitMode, 0)) : position);
  entry.KnxLength = U8(row.Number(knx_column::Length, 1));
}

}  // namespace

std::string CompileError::Where() const {
  if (!section.empty() && row != 0) return fmt::format("{}, {} row {}", file.string(), section, row);
  if (line != 0) return fmt::format("{}: line {}", file.string(), line);
  return file.string();
}

std::string CompileError::Message() const {
  return fmt::format("The configuration cannot be compiled: {}: {}. No bank file was written.", Where(), cause);
}

std::optional<CompileError> LoadParametersIntoConfig(const std::filesystem::path& parGen, CompilerState& state) {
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
  config.Reserved425[430 - 425] = 0;  // record offset 430
  config.Fixed436[0] = 8;             // record offset 436
  if (type != 0) {
    config.MstpMacAddress = U8(number("BACnet_Master_Ser_MAC_Address", 0));
    config.DeviceInstance = U32(number("BACnet_Master_Ser_Dev_Instance", 0));
  }
  config.MstpMaxMaster = U8(number("BACnet_Master_Ser_Max_Master", 0));
  const auto knxAddress = element("KNX_ID_DEV");
  config.KnxIndividualAddress = knxAddress ? ParseDeviceKnxAddress(*knxAddress) : std::uint16_t{0x11C8};
  return std::nullopt;
}

std::optional<CompileError> LoadBacnetPoints(const std::filesystem::path& bacnetAccess, CompilerState& state) {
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
    for (const pugi::xml_node& node : (writeRow ? write : read).children()) {
      if (node.type() != pugi::node_element) continue;
      const BacnetRow row(node, kBacnetAttributes);
      if (row.TrimmedIs(BacnetWriteColumn::Enable, "N")) continue;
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

std::optional<CompileError> LoadKnxPoints(const std::filesystem::path& knxAccess, CompilerState& state) {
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
  for (const pugi::xml_node& node : section.children()) {
    if (node.type() != pugi::node_element) continue;
    ++number;
    const KnxRow row(node, kKnxAttributes);
    if (row.Has(knx_column::Enable) && !row.TrimmedIs(knx_column::Enable, "Y")) continue;
    if (count >= state.knx.size()) {
      ++state.leftOut.knxRows;
      continue;
    }
    for (const knx_column::Column column : kRequiredKnxColumns) {
      if (!row.Has(column)) {
        return CompileError{knxAccess, "KNX_in_Write", number, 0,
                            fmt::format("the attribute {} is missing", kKnxAttributes[column])};
      }
    }
    FillKnxEntry(row, state.knx[count++]);
  }
  state.config.KnxPointCount = count;
  return std::nullopt;
}

}  // namespace kp
