#pragma once

// The compiler's working state: the converter's general parameters (`DeviceConfig`), its KNX and BACnet point
// tables and the bank type. The images are dumps of these structures, so their members are declared in image
// order with their exact widths; every offset is checked at compile time below, and `VisitFields` walks the
// members in offset order so that the images are written (and read back) byte for byte, little-endian, on any
// host.

#include <array>
#include <cstddef>
#include <cstdint>

namespace kp {

// The value 1.0 as a single-precision float (bytes 00 00 80 3F, least significant first), which ends every
// BACnet point entry.
inline constexpr std::uint32_t kFloatOne = 0x3F800000;

// Flash addresses that the updater writes the banks to; the BACnet part of Bank 2 follows its 10240-byte
// KNX part.
inline constexpr std::uint32_t kBank2FlashAddress = 0x59800;
inline constexpr std::uint32_t kBank1FlashAddress = 0x68000;
inline constexpr std::uint32_t kBacnetTableFlashAddress = 0x5C000;
inline constexpr std::uint16_t kApplicationPort = 10000;

// General parameters of the converter: 2036 bytes. Default member values are the values after a reset;
// fields named FixedNNN hold values the converter expects and are never taken from the project, fields named
// ReservedNNN are zero (NNN is the byte offset).
struct DeviceConfig {
  std::uint32_t Fixed0 = 125000;
  std::array<std::uint32_t, 2> Reserved4{};
  std::uint32_t SerialBaudRate = 9600;  // MS/TP baud rate in bit/s
  std::uint16_t Fixed16 = 8;
  std::uint16_t SerialParity = 0;  // 0 none, 1 odd, 2 even
  std::array<std::uint32_t, 5> Reserved20{};
  std::array<std::uint8_t, 4> IpAddress{192, 168, 0, 10};  // first octet first
  std::array<std::uint8_t, 4> SubnetMask{255, 255, 255, 0};
  std::array<std::uint8_t, 4> Gateway{255, 255, 255, 255};  // 255.255.255.255: no gateway
  std::uint16_t ApplicationPort = kApplicationPort;
  std::uint16_t Fixed54 = 10001;
  std::uint16_t Fixed56 = 10001;
  std::uint16_t BacnetUdpPort = 0;
  std::uint32_t Fixed60 = 9600;
  std::uint16_t Fixed64 = 8;
  std::uint16_t Reserved66 = 0;
  std::array<std::uint32_t, 3> Reserved68{};
  std::array<std::uint8_t, 16> DeviceName{};  // at most 15 characters, zero-filled
  std::array<std::uint8_t, 4> Fixed96{};      // 00 00 10 00 once the parameters are loaded
  std::array<std::uint8_t, 4> Reserved100{};
  std::array<std::uint16_t, 2> Reserved104{};
  std::array<std::uint32_t, 5> Reserved108{};
  std::array<std::uint8_t, 4> Reserved128{};
  std::array<std::uint32_t, 30> Reserved132{};
  std::uint32_t BacnetTableAddress = 0;  // flash address of the first BACnet point entry
  std::uint8_t MstpMacAddress = 0;
  std::uint8_t MstpMaxMaster = 0;
  std::array<std::uint8_t, 2> Reserved258{};
  std::uint32_t BacnetPointCount = 0;
  std::uint32_t PollingTimeout = 0;  // milliseconds
  std::array<std::uint16_t, 2> Reserved268{};
  std::array<std::uint32_t, 9> Reserved272{};
  std::uint32_t DeviceInstance = 0;
  std::array<std::uint32_t, 19> Reserved312{};
  std::array<std::uint8_t, 12> Reserved388{};
  std::uint32_t SerialBaudRateCopy = 0;
  std::array<std::uint32_t, 5> Reserved404{};
  std::uint8_t SerialParityCopy = 0;
  std::array<std::uint8_t, 11> Reserved425{};
  std::array<std::uint8_t, 8> Fixed436{8, 8, 8, 8, 8, 8, 8, 8};
  std::uint32_t Bank2Address = 0;
  std::uint32_t Bank2AddressCopy = 0;
  std::uint32_t Reserved452 = 0;
  std::uint32_t KnxPointCount = 0;
  std::uint16_t Fixed460 = 3671;  // the registered KNXnet/IP port
  std::uint16_t KnxIndividualAddress = 0;
  std::array<std::uint16_t, 2> Reserved464{};
  std::uint16_t Fixed468 = 50000;
  std::uint16_t Fixed470 = 50001;
  std::uint16_t Fixed472 = 50002;
  std::array<std::uint16_t, 2> Reserved474{};
  std::uint16_t Fixed478 = 512;
  std::array<std::uint32_t, 3> Reserved480{};
  std::array<std::uint8_t, 32> Reserved492{};
  std::array<std::uint32_t, 2> Reserved524{};
  std::array<std::uint8_t, 512> Reserved532{};
  std::array<std::uint32_t, 10> Reserved1044{};
  std::array<std::uint8_t, 12> Reserved1084{};
  std::array<std::uint32_t, 12> Reserved1096{};
  std::array<std::uint16_t, 2> Reserved1144{};
  std::array<std::uint32_t, 165> Reserved1148{};
  std::array<std::uint8_t, 36> Reserved1808{};
  std::array<std::uint32_t, 3> Reserved1844{};
  std::array<std::uint8_t, 32> Reserved1856{};
  std::array<std::uint32_t, 2> Reserved1888{};
  std::uint32_t Fixed1896 = 6000;
  std::uint32_t Fixed1900 = 100;
  std::array<std::uint8_t, 128> Reserved1904{};
  std::uint32_t Reserved2032 = 0;
};

// `KnxFlags` bits.
inline constexpr std::uint16_t kKnxOnChange = 0x0001;
inline constexpr std::uint16_t kKnxReTest = 0x0002;
inline constexpr std::uint16_t kKnxOnCommand = 0x0008;
inline constexpr std::uint16_t kKnxExtended = 0x0010;
inline constexpr std::uint16_t kKnxGroupDestination = 0x0020;
inline constexpr std::uint16_t kKnxBitMode = 0x0040;
inline constexpr std::uint16_t kKnxFormatMask = 0xF000;

// One compiled KNX point: 20 bytes, all zero after a reset.
struct KnxPointEntry {
  std::uint32_t KnxPollTime = 0;  // milliseconds; 0 without timer
  std::uint32_t Reserved4 = 0;
  std::uint8_t KnxPriority = 0;
  std::uint8_t KnxLength = 0;
  std::uint16_t KnxFlags = 0;
  std::uint16_t KnxApci = 0;
  std::uint16_t KnxSourceAddress = 0;
  std::uint16_t KnxDestinationAddress = 0;
  std::uint16_t KnxPosition = 0;  // byte address, or byte address * 8 + bit in bit mode
};

// `BacnetService` values: the confirmed services ReadProperty and WriteProperty.
inline constexpr std::uint8_t kBacnetReadProperty = 12;
inline constexpr std::uint8_t kBacnetWriteProperty = 15;
// `BacnetFlags` bits.
inline constexpr std::uint8_t kBacnetTypeIp = 0x02;
inline constexpr std::uint8_t kBacnetTypeMstp = 0x04;
inline constexpr std::uint8_t kBacnetType2 = 0x08;
inline constexpr std::uint8_t kBacnetWriteOnChange = 0x10;
// `BacnetDestinationFlags` bit.
inline constexpr std::uint8_t kBacnetRouted = 0x02;

// One compiled BACnet point: 48 bytes, zero after a reset except the closing 1.0.
struct BacnetPointEntry {
  std::array<std::uint8_t, 8> BacnetDeviceAddress{};
  std::uint8_t BacnetService = 0;
  std::uint8_t BacnetDataType = 0;
  std::uint8_t BacnetPriority = 0;
  std::uint8_t BacnetByteCount = 0;
  std::uint8_t BacnetFlags = 0;
  std::uint8_t BacnetStartBit = 0;
  std::uint8_t BacnetDestinationFlags = 0;
  std::uint8_t Reserved15 = 0;
  std::uint16_t BacnetPropertyId = 0;
  std::uint16_t BacnetObjectType = 0;
  std::uint16_t BacnetMaxError = 0;
  std::uint16_t BacnetPosition = 0;
  std::uint32_t BacnetPollTime = 0;
  std::uint32_t BacnetInstance = 0;
  std::uint16_t BacnetDestinationNetwork = 0;
  std::uint8_t BacnetDestinationLength = 0;
  std::array<std::uint8_t, 8> BacnetDestinationAddress{};
  std::uint8_t Reserved43 = 0;
  std::uint32_t FixedOne = kFloatOne;
};

inline constexpr std::size_t kKnxPointCapacity = 512;
inline constexpr std::size_t kBacnetPointCapacity = 1024;
using KnxPointTable = std::array<KnxPointEntry, kKnxPointCapacity>;
using BacnetPointTable = std::array<BacnetPointEntry, kBacnetPointCapacity>;

// The BACnet type of the compiled configuration: -1 until the parameters are loaded, then the value of
// BACnet_Master_Type (0 BACnet/IP, 1 BACnet MS/TP, 2 a third type; anything else makes the images unusable).
using BankType = std::int32_t;

// Calls `visit(offset, field)` for every member of a structure in offset order. Writing and reading the
// images is driven by these lists, and `LaidOutWithoutGaps` proves them complete and in order.
template <typename Config, typename Visit>
constexpr void VisitFields(Config& c, Visit&& visit) {
#define KP_FIELD(name) visit(offsetof(DeviceConfig, name), c.name)
  KP_FIELD(Fixed0);
  KP_FIELD(Reserved4);
  KP_FIELD(SerialBaudRate);
  KP_FIELD(Fixed16);
  KP_FIELD(SerialParity);
  KP_FIELD(Reserved20);
  KP_FIELD(IpAddress);
  KP_FIELD(SubnetMask);
  KP_FIELD(Gateway);
  KP_FIELD(ApplicationPort);
  KP_FIELD(Fixed54);
  KP_FIELD(Fixed56);
  KP_FIELD(BacnetUdpPort);
  KP_FIELD(Fixed60);
  KP_FIELD(Fixed64);
  KP_FIELD(Reserved66);
  KP_FIELD(Reserved68);
  KP_FIELD(DeviceName);
  KP_FIELD(Fixed96);
  KP_FIELD(Reserved100);
  KP_FIELD(Reserved104);
  KP_FIELD(Reserved108);
  KP_FIELD(Reserved128);
  KP_FIELD(Reserved132);
  KP_FIELD(BacnetTableAddress);
  KP_FIELD(MstpMacAddress);
  KP_FIELD(MstpMaxMaster);
  KP_FIELD(Reserved258);
  KP_FIELD(BacnetPointCount);
  KP_FIELD(PollingTimeout);
  KP_FIELD(Reserved268);
  KP_FIELD(Reserved272);
  KP_FIELD(DeviceInstance);
  KP_FIELD(Reserved312);
  KP_FIELD(Reserved388);
  KP_FIELD(SerialBaudRateCopy);
  KP_FIELD(Reserved404);
  KP_FIELD(SerialParityCopy);
  KP_FIELD(Reserved425);
  KP_FIELD(Fixed436);
  KP_FIELD(Bank2Address);
  KP_FIELD(Bank2AddressCopy);
  KP_FIELD(Reserved452);
  KP_FIELD(KnxPointCount);
  KP_FIELD(Fixed460);
  KP_FIELD(KnxIndividualAddress);
  KP_FIELD(Reserved464);
  KP_FIELD(Fixed468);
  KP_FIELD(Fixed470);
  KP_FIELD(Fixed472);
  KP_FIELD(Reserved474);
  KP_FIELD(Fixed478);
  KP_FIELD(Reserved480);
  KP_FIELD(Reserved492);
  KP_FIELD(Reserved524);
  KP_FIELD(Reserved532);
  KP_FIELD(Reserved1044);
  KP_FIELD(Reserved1084);
  KP_FIELD(Reserved1096);
  KP_FIELD(Reserved1144);
  KP_FIELD(Reserved1148);
  KP_FIELD(Reserved1808);
  KP_FIELD(Reserved1844);
  KP_FIELD(Reserved1856);
  KP_FIELD(Reserved1888);
  KP_FIELD(Fixed1896);
  KP_FIELD(Fixed1900);
  KP_FIELD(Reserved1904);
  KP_FIELD(Reserved2032);
#undef KP_FIELD
}

template <typename Entry, typename Visit>
constexpr void VisitKnxFields(Entry& e, Visit&& visit) {
#define KP_FIELD(name) visit(offsetof(KnxPointEntry, name), e.name)
  KP_FIELD(KnxPollTime);
  KP_FIELD(Reserved4);
  KP_FIELD(KnxPriority);
  KP_FIELD(KnxLength);
  KP_FIELD(KnxFlags);
  KP_FIELD(KnxApci);
  KP_FIELD(KnxSourceAddress);
  KP_FIELD(KnxDestinationAddress);
  KP_FIELD(KnxPosition);
#undef KP_FIELD
}

template <typename Entry, typename Visit>
constexpr void VisitBacnetFields(Entry& e, Visit&& visit) {
#define KP_FIELD(name) visit(offsetof(BacnetPointEntry, name), e.name)
  KP_FIELD(BacnetDeviceAddress);
  KP_FIELD(BacnetService);
  KP_FIELD(BacnetDataType);
  KP_FIELD(BacnetPriority);
  KP_FIELD(BacnetByteCount);
  KP_FIELD(BacnetFlags);
  KP_FIELD(BacnetStartBit);
  KP_FIELD(BacnetDestinationFlags);
  KP_FIELD(Reserved15);
  KP_FIELD(BacnetPropertyId);
  KP_FIELD(BacnetObjectType);
  KP_FIELD(BacnetMaxError);
  KP_FIELD(BacnetPosition);
  KP_FIELD(BacnetPollTime);
  KP_FIELD(BacnetInstance);
  KP_FIELD(BacnetDestinationNetwork);
  KP_FIELD(BacnetDestinationLength);
  KP_FIELD(BacnetDestinationAddress);
  KP_FIELD(Reserved43);
  KP_FIELD(FixedOne);
#undef KP_FIELD
}

namespace layout {

// True when the visited fields follow one another without gap or overlap and end exactly at `size`.
template <typename T, typename Walk>
constexpr bool LaidOutWithoutGaps(std::size_t size, Walk walk) {
  T value{};
  std::size_t next = 0;
  bool contiguous = true;
  walk(value, [&](std::size_t offset, const auto& field) {
    if (offset != next) contiguous = false;
    next = offset + sizeof(field);
  });
  return contiguous && next == size;
}

}  // namespace layout

static_assert(sizeof(DeviceConfig) == 2036);
static_assert(sizeof(KnxPointEntry) == 20);
static_assert(sizeof(BacnetPointEntry) == 48);
static_assert(sizeof(KnxPointTable) == std::size_t{512} * 20);
static_assert(sizeof(BacnetPointTable) == std::size_t{1024} * 48);
static_assert(layout::LaidOutWithoutGaps<DeviceConfig>(2036, [](auto& c, auto v) { VisitFields(c, v); }));
static_assert(layout::LaidOutWithoutGaps<KnxPointEntry>(20, [](auto& e, auto v) { VisitKnxFields(e, v); }));
static_assert(layout::LaidOutWithoutGaps<BacnetPointEntry>(48, [](auto& e, auto v) { VisitBacnetFields(e, v); }));

// The offsets of the named fields, as the converter reads them.
static_assert(offsetof(DeviceConfig, SerialBaudRate) == 12);
static_assert(offsetof(DeviceConfig, SerialParity) == 18);
static_assert(offsetof(DeviceConfig, IpAddress) == 40);
static_assert(offsetof(DeviceConfig, SubnetMask) == 44);
static_assert(offsetof(DeviceConfig, Gateway) == 48);
static_assert(offsetof(DeviceConfig, ApplicationPort) == 52);
static_assert(offsetof(DeviceConfig, BacnetUdpPort) == 58);
static_assert(offsetof(DeviceConfig, Fixed60) == 60);
static_assert(offsetof(DeviceConfig, DeviceName) == 80);
static_assert(offsetof(DeviceConfig, Fixed96) == 96);
static_assert(offsetof(DeviceConfig, Reserved132) == 132);
static_assert(offsetof(DeviceConfig, BacnetTableAddress) == 252);
static_assert(offsetof(DeviceConfig, MstpMacAddress) == 256);
static_assert(offsetof(DeviceConfig, MstpMaxMaster) == 257);
static_assert(offsetof(DeviceConfig, BacnetPointCount) == 260);
static_assert(offsetof(DeviceConfig, PollingTimeout) == 264);
static_assert(offsetof(DeviceConfig, DeviceInstance) == 308);
static_assert(offsetof(DeviceConfig, SerialBaudRateCopy) == 400);
static_assert(offsetof(DeviceConfig, SerialParityCopy) == 424);
static_assert(offsetof(DeviceConfig, Fixed436) == 436);
static_assert(offsetof(DeviceConfig, Bank2Address) == 444);
static_assert(offsetof(DeviceConfig, Bank2AddressCopy) == 448);
static_assert(offsetof(DeviceConfig, Reserved452) == 452);
static_assert(offsetof(DeviceConfig, KnxPointCount) == 456);
static_assert(offsetof(DeviceConfig, Fixed460) == 460);
static_assert(offsetof(DeviceConfig, KnxIndividualAddress) == 462);
static_assert(offsetof(DeviceConfig, Fixed468) == 468);
static_assert(offsetof(DeviceConfig, Fixed478) == 478);
static_assert(offsetof(DeviceConfig, Reserved532) == 532);
static_assert(offsetof(DeviceConfig, Reserved1148) == 1148);
static_assert(offsetof(DeviceConfig, Fixed1896) == 1896);
static_assert(offsetof(DeviceConfig, Fixed1900) == 1900);
static_assert(offsetof(DeviceConfig, Reserved1904) == 1904);
static_assert(offsetof(DeviceConfig, Reserved2032) == 2032);

static_assert(offsetof(KnxPointEntry, KnxPriority) == 8);
static_assert(offsetof(KnxPointEntry, KnxFlags) == 10);
static_assert(offsetof(KnxPointEntry, KnxApci) == 12);
static_assert(offsetof(KnxPointEntry, KnxSourceAddress) == 14);
static_assert(offsetof(KnxPointEntry, KnxDestinationAddress) == 16);
static_assert(offsetof(KnxPointEntry, KnxPosition) == 18);

static_assert(offsetof(BacnetPointEntry, BacnetService) == 8);
static_assert(offsetof(BacnetPointEntry, BacnetFlags) == 12);
static_assert(offsetof(BacnetPointEntry, BacnetDestinationFlags) == 14);
static_assert(offsetof(BacnetPointEntry, BacnetPropertyId) == 16);
static_assert(offsetof(BacnetPointEntry, BacnetObjectType) == 18);
static_assert(offsetof(BacnetPointEntry, BacnetMaxError) == 20);
static_assert(offsetof(BacnetPointEntry, BacnetPosition) == 22);
static_assert(offsetof(BacnetPointEntry, BacnetPollTime) == 24);
static_assert(offsetof(BacnetPointEntry, BacnetInstance) == 28);
static_assert(offsetof(BacnetPointEntry, BacnetDestinationNetwork) == 32);
static_assert(offsetof(BacnetPointEntry, BacnetDestinationLength) == 34);
static_assert(offsetof(BacnetPointEntry, BacnetDestinationAddress) == 35);
static_assert(offsetof(BacnetPointEntry, FixedOne) == 44);

// What a compile left out of the tables because a hand-edited file holds more than they can take.
struct LeftOut {
  std::uint32_t knxRows = 0;          // compiled KNX rows beyond the 512th
  std::uint32_t bacnetRows = 0;       // compiled BACnet rows beyond the 1024th (read rows first)
  std::uint32_t destinationRows = 0;  // BACnet rows with more than eight "M" destination values
  bool Any() const { return knxRows != 0 || bacnetRows != 0 || destinationRows != 0; }
};

// Image sizes: Bank 1 is always 2048 bytes; Bank 2 is the whole KNX table followed by the BACnet entries in
// use.
inline constexpr std::size_t kBank1Size = 2048;
inline constexpr std::size_t kBank2KnxPartSize = sizeof(KnxPointTable);
inline constexpr std::size_t kBank2MaxSize = kBank2KnxPartSize + sizeof(BacnetPointTable);

// The whole working state of the compiler with the images of the last compile. One instance lives as long
// as its user (about 120 KB, allocated once); every compile starts by resetting it, so nothing of an
// earlier compile survives.
struct CompilerState {
  DeviceConfig config;
  KnxPointTable knx{};
  BacnetPointTable bacnet{};
  BankType bankType = -1;
  LeftOut leftOut;

  std::array<std::uint8_t, kBank1Size> bank1{};
  std::size_t bank1Length = 0;
  std::array<std::uint8_t, kBank2MaxSize> bank2{};
  std::size_t bank2Length = 0;
};

// Brings the configuration record and both tables to their reset values; `bankType` is left alone.
void ResetDeviceConfig(CompilerState& state);

}  // namespace kp
