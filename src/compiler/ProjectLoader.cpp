#include "compiler/ProjectLoader.h"

#include <fmt/format.h>

#include <array>
#include <pugixml.hpp>
#include <string_view>

#include "bacnet/BacnetAccess.h"
#include "base/NumberRule.h"
#include "compiler/ValueCodes.h"
#include "knx/KnxAccess.h"
#include "memmap/Occupancy.h"
#include "params/ParGen.h"

namespace kp {
namespace {

// Reads and parses a configuration file with the ground's reader, which decodes the bytes first (byte-order
// mark, else UTF-8 when valid, else Windows-1252). False (and no error) when there is no such file.
Loaded<bool> OpenXml(const std::filesystem::path& path, pugi::xml_document& doc) {
  XmlFileRead read = ReadXmlFile(path, doc);
  if (read.error) return Unexpected(std::move(*read.error));
  return read.found;
}

// The section of a point-table file, looked up among the root's children.
Loaded<pugi::xml_node> FindSection(const std::filesystem::path& path, const pugi::xml_document& doc,
                                   const std::string& name) {
  const pugi::xml_node section = RootOf(doc).child(name.c_str());
  if (!section) {
    return Unexpected(LoadError{.file = path,
                                .kind = LoadFault::MissingSection,
                                .section = name,
                                .fault = fmt::format("the element {} is missing", name)});
  }
  return section;
}

// The attribute names of a table's columns, in column order, as its schema declares them.
template <std::size_t N>
std::array<const char*, N> AttributeNames(const TableSchema& schema) {
  std::array<const char*, N> names{};
  for (std::size_t i = 0; i < N; ++i) names[i] = schema.columns.at(i).attribute.c_str();
  return names;
}

// The attribute values of one row, found by one pass over its attributes. `names` lists the attribute names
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
  bool TrimmedIs(std::size_t column, std::string_view value) const {
    return EqualsIgnoreCase(Trim(Text(column)), value);
  }
  // A switch compared without regard to letter case, blanks kept.
  bool Is(std::size_t column, std::string_view value) const { return EqualsIgnoreCase(Text(column), value); }

 private:
  std::array<const char*, N> values_{};
};

std::uint32_t U32(std::int32_t value) { return static_cast<std::uint32_t>(value); }
std::uint16_t U16(std::int32_t value) { return static_cast<std::uint16_t>(value); }
std::uint8_t U8(std::int32_t value) { return static_cast<std::uint8_t>(value); }

// ---------------------------------------------------------------- communication parameters

// The text of each element of ParGen.xml, nullptr when the element is missing; the members are named as
// those of CommParameters, so the one element list of params/ParGen.h fills them.
struct ParGenTexts {
  const char* bacnetType = nullptr;
  std::array<const char*, 4> ip{};
  std::array<const char*, 4> subnetMask{};
  const char* gatewayEnabled = nullptr;
  std::array<const char*, 4> gateway{};
  const char* port = nullptr;
  const char* ipDeviceName = nullptr;
  const char* deviceInstance = nullptr;
  const char* pollTimeout = nullptr;
  const char* serialBaud = nullptr;
  const char* serialParity = nullptr;
  const char* serialDeviceName = nullptr;
  const char* serialMacAddress = nullptr;
  const char* serialMaxMaster = nullptr;
  const char* serialMaxInfoFrames = nullptr;
  const char* serialDeviceInstance = nullptr;
  const char* knxType = nullptr;
  const char* knxDeviceAddress = nullptr;
};

// The compiler's fall-backs that differ from the Set Communication window's defaults: the baud rate index
// 3 (9600 bit/s; the window starts at 1200) and Max Master 0 (the window starts at 1).
constexpr std::int32_t kFallbackBaudIndex = 3;
constexpr std::int32_t kFallbackMaxMaster = 0;

// ---------------------------------------------------------------- BACnet points

using BacnetReadRow = RowValues<BacnetReadColumn::Count>;
using BacnetWriteRow = RowValues<BacnetWriteColumn::Count>;

const std::array<const char*, BacnetReadColumn::Count>& BacnetReadAttributes() {
  static const auto names = AttributeNames<BacnetReadColumn::Count>(BacnetReadSchema());
  return names;
}

const std::array<const char*, BacnetWriteColumn::Count>& BacnetWriteAttributes() {
  static const auto names = AttributeNames<BacnetWriteColumn::Count>(BacnetWriteSchema());
  return names;
}

// The fields that read and write rows share, by the columns `C` of their table.
template <typename C, typename Row>
void FillBacnetCommon(const Row& row, BankType bankType, CompilerState& state, BacnetPointEntry& entry) {
  entry.BacnetDeviceAddress = ParseBacnetDeviceAddress(row.Text(C::Address), bankType);
  // The row's place in the exchange memory, read as the memory map reads it.
  const BacnetPlacement placement =
      ReadBacnetPlacement(row.Text(C::Position), row.Text(C::StartBit), row.Text(C::NumByte));
  entry.BacnetByteCount = placement.ImageByteCount();
  entry.BacnetFlags = bankType == 0   ? kBacnetTypeIp
                      : bankType == 1 ? kBacnetTypeMstp
                      : bankType == 2 ? kBacnetType2
                                      : 0;
  entry.BacnetPropertyId = U16(BacnetPropertyCode(row.Text(C::Property)));
  entry.BacnetObjectType = U16(BacnetObjectTypeCode(row.Text(C::ObjectType)));
  entry.BacnetMaxError = U16(row.Number(C::MaxError, 0));
  entry.BacnetPosition = placement.position;
  entry.BacnetStartBit = placement.startBit;
  entry.BacnetInstance = U32(row.Number(C::Instance, 0));
  entry.BacnetDestinationFlags = row.TrimmedIs(C::EnableDestination, "Y") ? kBacnetRouted : 0;
  const BacnetDestination destination = EncodeBacnetDestination(
      row.Text(C::DestinationNetwork), row.Text(C::DestinationLength), row.Text(C::DestinationAddress));
  entry.BacnetDestinationNetwork = destination.network;
  entry.BacnetDestinationLength = destination.length;
  entry.BacnetDestinationAddress = destination.address;
  if (destination.valuesLeftOut) ++state.leftOut.destinationRows;
}

void FillBacnetReadEntry(const BacnetReadRow& row, BankType bankType, CompilerState& state, BacnetPointEntry& entry) {
  using C = BacnetReadColumn;
  FillBacnetCommon<C>(row, bankType, state, entry);
  entry.BacnetService = kBacnetReadProperty;
  entry.BacnetDataType = 0;
  entry.BacnetPriority = 0;
  entry.BacnetPollTime = U32(row.Number(C::PollTime, 1000));
}

void FillBacnetWriteEntry(const BacnetWriteRow& row, BankType bankType, CompilerState& state, BacnetPointEntry& entry) {
  using C = BacnetWriteColumn;
  FillBacnetCommon<C>(row, bankType, state, entry);
  entry.BacnetService = kBacnetWriteProperty;
  entry.BacnetDataType = U8(BacnetDataTypeCode(row.Text(C::DataType)));
  entry.BacnetPriority = U8(row.Number(C::Priority, 0));
  if (row.TrimmedIs(C::OnChange, "Y")) entry.BacnetFlags |= kBacnetWriteOnChange;
  if (row.TrimmedIs(C::OnTimer, "Y")) {
    entry.BacnetPollTime = row.Has(C::PollTime) ? U32(row.Number(C::PollTime, 1000)) : 0;
  } else {
    entry.BacnetPollTime = 0;
  }
}

// Compiles the rows of one section that are not switched off into the entries from `count` on; rows beyond
// the table's capacity are counted, not compiled.
template <typename Row, std::size_t N, typename Fill>
void CompileBacnetSection(const pugi::xml_node& section, const std::array<const char*, N>& names, Fill fill,
                          CompilerState& state, std::uint32_t& count) {
  for (const pugi::xml_node& node : section.children()) {
    if (node.type() != pugi::node_element) continue;
    const Row row(node, names);
    if (row.TrimmedIs(0, "N")) continue;  // Enable, the first column of both tables
    if (count < state.bacnet.size()) {
      fill(row, state.bankType, state, state.bacnet[count++]);
    } else {
      ++state.leftOut.bacnetRows;
    }
  }
}

// ---------------------------------------------------------------- KNX points

using KnxRow = RowValues<KnxColumn::Count>;

const std::array<const char*, KnxColumn::Count>& KnxAttributes() {
  static const auto names = AttributeNames<KnxColumn::Count>(KnxWriteSchema());
  return names;
}

// The columns that a compiled KNX row must carry: all but Enable, On_Command, On_Timer, Poll_Time, Format
// and the Mnemonic, which the compiler reads with fall-backs or not at all.
constexpr std::array<std::size_t, 10> kRequiredKnxColumns = {KnxColumn::SourceAddress, KnxColumn::DestinationAddress,
                                                             KnxColumn::Apci,          KnxColumn::Priority,
                                                             KnxColumn::Extended,      KnxColumn::ReTest,
                                                             KnxColumn::OnChange,      KnxColumn::Position,
                                                             KnxColumn::BitMode,       KnxColumn::Length};

void FillKnxEntry(const KnxRow& row, KnxPointEntry& entry) {
  using C = KnxColumn;
  const std::string_view destination = row.Text(C::DestinationAddress);
  const bool group = IsKnxGroupAddress(destination);
  // The row's place in the exchange memory, read as the memory map reads it.
  const KnxPlacement placement = ReadKnxPlacement(row.Text(C::Position), row.Text(C::BitMode), row.Text(C::Length));

  entry.KnxApci = U16(KnxApciCode(row.Text(C::Apci)));
  entry.KnxPriority = U8(KnxPriorityCode(row.Text(C::Priority)));
  std::uint32_t flags = 0;
  if (row.Is(C::Extended, "Y")) flags |= kKnxExtended;
  if (group) flags |= kKnxGroupDestination;
  if (row.Is(C::ReTest, "Y")) flags |= kKnxReTest;
  if (row.Is(C::OnCommand, "Y")) flags |= kKnxOnCommand;
  if (row.Is(C::OnChange, "Y")) flags |= kKnxOnChange;
  flags |= U32(KnxFormatCode(row.Text(C::Format)));
  if (placement.bitMode) flags |= kKnxBitMode;
  entry.KnxFlags = static_cast<std::uint16_t>(flags);
  entry.KnxSourceAddress = ParseKnxAddress(row.Text(C::SourceAddress), false);
  entry.KnxDestinationAddress = ParseKnxAddress(destination, group);
  entry.KnxPollTime = row.Is(C::OnTimer, "Y") && row.Has(C::PollTime) ? U32(row.Number(C::PollTime, 1000)) : 0;
  entry.KnxPosition = placement.address;
  entry.KnxLength = placement.ImageLength();
}

}  // namespace

Loaded<void> LoadParametersIntoConfig(const std::filesystem::path& parGen, CompilerState& state) {
  DeviceConfig& config = state.config;
  config.Fixed96 = {0, 0, 16, 0};
  config.ApplicationPort = kApplicationPort;
  config.Bank2Address = kBank2FlashAddress;
  config.Bank2AddressCopy = kBank2FlashAddress;
  state.bankType = 0;

  pugi::xml_document doc;
  const Loaded<bool> exists = OpenXml(parGen, doc);
  if (!exists) return Unexpected(exists.error());
  if (!*exists) return {};

  // Each element looked up by name among the root's children (the first of that name counts).
  const pugi::xml_node root = RootOf(doc);
  ParGenTexts texts;
  const auto find = [&root](const char* name, const char*& text) {
    const pugi::xml_node node = root.child(name);
    text = node ? node.child_value() : nullptr;
  };
  ForEachParGenElement(texts, find, find, find);

  // The Set Communication window's defaults are the compiler's fall-backs where the two agree.
  const CommParameters defaults;
  const auto number = [](const char* text, std::int32_t fallback) {
    return text != nullptr ? NumberOr(text, fallback) : fallback;
  };
  const auto octets = [&](const std::array<const char*, 4>& parts, const std::array<std::string, 4>& fallback) {
    std::array<std::uint8_t, 4> bytes{};
    for (std::size_t i = 0; i < 4; ++i) bytes[i] = U8(number(parts[i], NumberOr(fallback[i], 0)));
    return bytes;
  };

  state.bankType = texts.bacnetType != nullptr ? BacnetTypeOf(texts.bacnetType) : defaults.bacnetType;
  const BankType type = state.bankType;
  config.IpAddress = octets(texts.ip, defaults.ip);
  config.SubnetMask = octets(texts.subnetMask, defaults.subnetMask);
  config.Gateway = octets(texts.gateway, defaults.gateway);
  // The gateway is used unless its switch is missing or exactly "0".
  if (texts.gatewayEnabled == nullptr || std::string_view(texts.gatewayEnabled) == "0") {
    config.Gateway = {255, 255, 255, 255};
  }
  config.BacnetUdpPort = U16(number(texts.port, NumberOr(defaults.port, 0)));
  const char* name = type != 0 ? texts.serialDeviceName : texts.ipDeviceName;
  const std::string& defaultName = type != 0 ? defaults.serialDeviceName : defaults.ipDeviceName;
  config.DeviceName = DeviceNameBytes(name != nullptr ? std::string_view(name) : std::string_view(defaultName));
  if (type == 0) {
    config.DeviceInstance = U32(number(texts.deviceInstance, NumberOr(defaults.deviceInstance, 0)));
    config.PollingTimeout = U32(number(texts.pollTimeout, NumberOr(defaults.pollTimeout, 0)));
  }
  config.SerialBaudRate = SerialBaudRateOfIndex(number(texts.serialBaud, kFallbackBaudIndex));
  config.SerialBaudRateCopy = config.SerialBaudRate;
  config.SerialParity = U16(number(texts.serialParity, defaults.serialParity));
  config.SerialParityCopy = static_cast<std::uint8_t>(config.SerialParity & 0xFF);
  config.Reserved425[430 - 425] = 0;  // record offset 430
  config.Fixed436[0] = 8;             // record offset 436
  if (type != 0) {
    config.MstpMacAddress = U8(number(texts.serialMacAddress, NumberOr(defaults.serialMacAddress, 0)));
    config.DeviceInstance = U32(number(texts.serialDeviceInstance, NumberOr(defaults.serialDeviceInstance, 0)));
  }
  config.MstpMaxMaster = U8(number(texts.serialMaxMaster, kFallbackMaxMaster));
  config.KnxIndividualAddress = ParseDeviceKnxAddress(
      texts.knxDeviceAddress != nullptr ? std::string_view(texts.knxDeviceAddress) : defaults.knxDeviceAddress);
  return {};
}

Loaded<void> LoadBacnetPoints(const std::filesystem::path& bacnetAccess, CompilerState& state) {
  state.config.BacnetTableAddress = kBacnetTableFlashAddress;
  pugi::xml_document doc;
  const Loaded<bool> exists = OpenXml(bacnetAccess, doc);
  if (!exists) return Unexpected(exists.error());
  if (!*exists) return {};
  // The sections of the editor's file: BACnet_Read, then BACnet_Write.
  const std::vector<XmlSection>& sections = BacnetAccessBinding().sections;
  const Loaded<pugi::xml_node> read = FindSection(bacnetAccess, doc, sections.at(0).element);
  if (!read) return Unexpected(read.error());
  const Loaded<pugi::xml_node> write = FindSection(bacnetAccess, doc, sections.at(1).element);
  if (!write) return Unexpected(write.error());

  // Entries are filled in order, read rows first.
  std::uint32_t count = 0;
  CompileBacnetSection<BacnetReadRow>(*read, BacnetReadAttributes(), FillBacnetReadEntry, state, count);
  CompileBacnetSection<BacnetWriteRow>(*write, BacnetWriteAttributes(), FillBacnetWriteEntry, state, count);
  state.config.BacnetPointCount = count;
  return {};
}

Loaded<void> LoadKnxPoints(const std::filesystem::path& knxAccess, CompilerState& state) {
  state.config.KnxPointCount = 0;
  state.config.Reserved452 = 0;
  pugi::xml_document doc;
  const Loaded<bool> exists = OpenXml(knxAccess, doc);
  if (!exists) return Unexpected(exists.error());
  if (!*exists) return {};
  // The sections of the editor's file: KNX_in_Read (never compiled), then KNX_in_Write.
  const std::string& sectionName = KnxAccessBinding().sections.at(1).element;
  const Loaded<pugi::xml_node> section = FindSection(knxAccess, doc, sectionName);
  if (!section) return Unexpected(section.error());

  const std::array<const char*, KnxColumn::Count>& names = KnxAttributes();
  std::uint32_t count = 0;
  std::size_t number = 0;  // the row's number in the section, as the editor counts it
  for (const pugi::xml_node& node : section->children()) {
    if (node.type() != pugi::node_element) continue;
    ++number;
    const KnxRow row(node, names);
    if (row.Has(KnxColumn::Enable) && !row.TrimmedIs(KnxColumn::Enable, "Y")) continue;
    if (count >= state.knx.size()) {
      ++state.leftOut.knxRows;
      continue;
    }
    for (const std::size_t column : kRequiredKnxColumns) {
      if (!row.Has(column)) {
        return Unexpected(LoadError{.file = knxAccess,
                                    .kind = LoadFault::MissingAttribute,
                                    .section = sectionName,
                                    .row = number,
                                    .attribute = names[column],
                                    .fault = fmt::format("the attribute \"{}\" is missing", names[column])});
      }
    }
    FillKnxEntry(row, state.knx[count++]);
  }
  state.config.KnxPointCount = count;
  return {};
}

}  // namespace kp
