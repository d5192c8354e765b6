#include "knx/GroupAddressImport.h"

#include <algorithm>
#include <utility>

#include "base/NumberRule.h"
#include "base/Text.h"
#include "knx/KnxAccess.h"
#include "knx/KnxAddress.h"
#include "params/ParGen.h"

namespace kp {
namespace {

constexpr std::string_view kNone = "None";
// The 2-byte KNX float (main type 9) becomes the 32-bit float the converter's BACnet side keeps analog
// values in; every other type is copied as the bus carries it.
constexpr std::string_view kFloat16 = "Float16 to Float32";

constexpr std::int32_t Bytes(std::int32_t n) { return n * 8; }

// The main types with a fixed size. Main type 24 and 28 (strings of any length) have none and are left out.
const std::vector<KnxDatapointSize> kSizes = {
    {1, 1, kNone},            // boolean
    {2, 2, kNone},            // boolean with priority control
    {3, 4, kNone},            // 3-bit controlled (dimming, blinds step)
    {4, 8, kNone},            // character
    {5, 8, kNone},            // 8-bit unsigned (percent, angle, counter)
    {6, 8, kNone},            // 8-bit signed
    {7, Bytes(2), kNone},     // 16-bit unsigned
    {8, Bytes(2), kNone},     // 16-bit signed
    {9, Bytes(2), kFloat16},  // 2-byte float (temperature, lux, ...)
    {10, Bytes(3), kNone},    // time of day
    {11, Bytes(3), kNone},    // date
    {12, Bytes(4), kNone},    // 32-bit unsigned
    {13, Bytes(4), kNone},    // 32-bit signed
    {14, Bytes(4), kNone},    // 4-byte float: already the converter's float
    {15, Bytes(4), kNone},    // access data
    {16, Bytes(14), kNone},   // 14-character string
    {17, 8, kNone},           // scene number
    {18, 8, kNone},           // scene control
    {19, Bytes(8), kNone},    // date and time
    {20, 8, kNone},           // 8-bit enumeration
    {21, 8, kNone},           // 8-bit set
    {22, Bytes(2), kNone},    // 16-bit set
    {23, 2, kNone},           // 2-bit enumeration
    {25, 8, kNone},           // 2-nibble set
    {26, 8, kNone},           // scene information
    {27, Bytes(4), kNone},    // 32-bit set
    {29, Bytes(8), kNone},    // 64-bit signed (energy)
    {30, Bytes(3), kNone},    // 24 channel activations
    {202, Bytes(2), kNone},   // unsigned value with mode
    {203, Bytes(3), kNone},   // 16-bit unsigned with mode
    {204, Bytes(2), kNone},   // signed value with mode
    {205, Bytes(3), kNone},   // 16-bit signed with mode
    {206, Bytes(3), kNone},   // time delay with mode
    {207, Bytes(2), kNone},   // value with status
    {209, Bytes(3), kNone},   // 16-bit value with status
    {217, Bytes(2), kNone},   // version
    {219, Bytes(6), kNone},   // alarm information
    {221, Bytes(6), kNone},   // serial number
    {222, Bytes(6), kNone},   // three 2-byte floats (set-points)
    {225, Bytes(3), kNone},   // scaling speed / step time
    {229, Bytes(6), kNone},   // metering value
    {230, Bytes(8), kNone},   // M-Bus address
    {232, Bytes(3), kNone},   // RGB colour
    {234, Bytes(2), kNone},   // language code
    {235, Bytes(6), kNone},   // active energy with tariff
    {237, Bytes(2), kNone},   // configuration / diagnostics
    {238, 8, kNone},          // configuration / diagnostics
    {239, Bytes(2), kNone},   // flagged scaling
    {240, Bytes(3), kNone},   // combined position
    {241, Bytes(4), kNone},   // sun-blind status
    {242, Bytes(6), kNone},   // colour xyY
    {244, Bytes(2), kNone},   // converter status
    {245, Bytes(6), kNone},   // converter test result
    {249, Bytes(6), kNone},   // brightness and colour temperature transition
    {250, Bytes(3), kNone},   // brightness and colour temperature control
    {251, Bytes(6), kNone},   // RGBW colour
};

bool IsBitMode(std::int32_t bits) { return bits < 8; }

// The bytes a row takes as the table's validation counts them; nothing when its cells are not readable.
std::optional<std::int32_t> RowEnd(const PointTable& table, std::size_t row) {
  using C = KnxColumn;
  const std::int32_t position = NumberOr(table.Cell(row, C::Position), -1);
  const std::int32_t length = NumberOr(table.Cell(row, C::Length), -1);
  if (position < 0 || length < 0) return std::nullopt;
  if (EqualsIgnoreCase(Trim(table.Cell(row, C::BitMode)), "NO")) return position + length;
  const std::int32_t bit = NumberOr(table.Cell(row, C::BitMode), -1);
  if (bit < 0 || bit > 7) return std::nullopt;
  return position + (bit + length + 7) / 8;
}

}  // namespace

const std::vector<KnxDatapointSize>& KnxDatapointSizes() { return kSizes; }

const KnxDatapointSize* FindKnxDatapointSize(std::int32_t main) {
  const auto found = std::lower_bound(kSizes.begin(), kSizes.end(), main,
                                      [](const KnxDatapointSize& s, std::int32_t m) { return s.main < m; });
  return found != kSizes.end() && found->main == main ? &*found : nullptr;
}

GroupAddressCells CellsForDatapointType(const DatapointType& dpt) {
  const KnxDatapointSize* size = dpt.Parsed() ? FindKnxDatapointSize(dpt.main) : nullptr;
  if (size == nullptr) return {};
  const bool bits = IsBitMode(size->bits);
  return {.known = true,
          .bitMode = bits,
          .length = bits ? size->bits : size->bits / 8,
          .format = std::string(size->format)};
}

std::string KnxDeviceSourceAddress(const std::filesystem::path& parGen) {
  const std::optional<std::string> text = ParGenElement(parGen, "KNX_ID_DEV");
  const std::string_view address = text ? Trim(*text) : std::string_view{};
  return address.empty() ? std::string("1.1.20") : std::string(address);
}

std::optional<std::pair<std::int32_t, std::int32_t>> ParseGroupRange(std::string_view text) {
  text = Trim(text);
  const std::size_t slash = text.find('/');
  const std::optional<std::int32_t> main = ParseNumber(Trim(text.substr(0, slash)));
  if (!main || *main < 0 || *main > 31) return std::nullopt;
  if (slash == std::string_view::npos) return std::pair{*main, -1};
  const std::optional<std::int32_t> middle = ParseNumber(Trim(text.substr(slash + 1)));
  if (!middle || *middle < 0 || *middle > 7) return std::nullopt;
  return std::pair{*main, *middle};
}

bool InGroupRange(std::string_view address, std::pair<std::int32_t, std::int32_t> range) {
  const std::size_t first = address.find('/');
  if (first == std::string_view::npos) return false;
  const std::size_t second = address.find('/', first + 1);
  if (NumberOr(address.substr(0, first), -1) != range.first) return false;
  return range.second < 0 || NumberOr(address.substr(first + 1, second - first - 1), -1) == range.second;
}

std::vector<std::string> GroupAddressesInTable(const PointTable& table) {
  std::vector<std::string> addresses;
  for (std::size_t row = 0; row < table.RowCount(); ++row) {
    if (Trim(table.Cell(row, KnxColumn::SourceAddress)).empty()) continue;
    if (auto address = GroupAddressThreeLevel(table.Cell(row, KnxColumn::DestinationAddress))) {
      addresses.push_back(std::move(*address));
    }
  }
  return addresses;
}

std::size_t GroupAddressPlacement::LeftOutCount(GroupAddressLeftOut why) const {
  return static_cast<std::size_t>(
      std::count_if(leftOut.begin(), leftOut.end(), [why](const auto& entry) { return entry.second == why; }));
}

std::int32_t KnxNextPosition(const PointTable& table) {
  std::int32_t next = 0;
  for (std::size_t row = 0; row < table.RowCount(); ++row) {
    if (Trim(table.Cell(row, KnxColumn::SourceAddress)).empty()) continue;
    if (const auto end = RowEnd(table, row)) next = std::max(next, *end);
  }
  return next;
}

GroupAddressPlacement PlaceGroupAddresses(const std::vector<GroupAddressEntry>& chosen,
                                          const GroupAddressRowDefaults& defaults, PointTable& table) {
  using C = KnxColumn;
  GroupAddressPlacement placement;
  placement.firstRow = table.UsedRows();
  std::size_t row = placement.firstRow;
  std::int32_t next = KnxNextPosition(table);
  std::int32_t sharedByte = -1;  // the byte the last bit-mode row went to, opened by this import
  std::int32_t sharedBit = 8;    // its next free bit
  for (std::size_t k = 0; k < chosen.size(); ++k) {
    const GroupAddressEntry& entry = chosen[k];
    const GroupAddressCells cells = CellsForDatapointType(entry.dpt);
    if (!cells.known) {
      placement.leftOut.emplace_back(k, GroupAddressLeftOut::UnknownType);
      continue;
    }
    if (row >= table.RowCount()) {
      placement.leftOut.emplace_back(k, GroupAddressLeftOut::NoRow);
      continue;
    }
    std::int32_t position = 0;
    std::int32_t bit = 0;
    if (cells.bitMode && sharedByte >= 0 && sharedBit + cells.length <= 8) {
      position = sharedByte;
      bit = sharedBit;
    } else {
      position = next;
      if (position + (cells.bitMode ? 1 : cells.length) > kKnxMemoryBytes) {
        placement.leftOut.emplace_back(k, GroupAddressLeftOut::NoMemory);
        continue;
      }
      next += cells.bitMode ? 1 : cells.length;
    }
    if (cells.bitMode) {
      sharedByte = position;
      sharedBit = bit + cells.length;
    }
    table.ResetRow(row);
    const auto set = [&](std::size_t column, std::string text) { table.SetCell(row, column, std::move(text)); };
    set(C::Enable, "Y");
    set(C::SourceAddress, defaults.sourceAddress);
    set(C::DestinationAddress, entry.address);
    set(C::Apci, defaults.apci);
    set(C::Priority, defaults.priority);
    set(C::Format, cells.format);
    set(C::Extended, "N");
    set(C::ReTest, "N");
    set(C::OnCommand, defaults.onCommand);
    set(C::OnChange, defaults.onChange);
    set(C::OnTimer, defaults.onTimer);
    set(C::PollTime, defaults.pollTime);
    set(C::Position, std::to_string(position));
    set(C::BitMode, cells.bitMode ? std::to_string(bit) : std::string("No"));
    set(C::Length, std::to_string(cells.length));
    set(C::Mnemonic, entry.name);
    placement.placed.push_back(k);
    placement.rows.push_back(row);
    ++row;
  }
  return placement;
}

std::string GroupAddressReadMessage(const GroupAddressRead& read, std::string_view file) {
  std::string why;
  switch (read.status) {
    case GroupAddressReadStatus::Addresses:
      return {};
    case GroupAddressReadStatus::Unreadable:
      why = "the file cannot be read";
      break;
    case GroupAddressReadStatus::NotAnExport:
      why = "it is not a group address export (CSV with an address column, or XML)";
      if (!read.detail.empty()) why += ": " + read.detail;
      break;
    case GroupAddressReadStatus::NoAddresses:
      why = "the export holds no group address";
      break;
  }
  return std::string(file) + ": no group addresses could be read, " + why + ".";
}

std::string_view GroupAddressLeftOutReason(GroupAddressLeftOut why) {
  switch (why) {
    case GroupAddressLeftOut::UnknownType:
      return "no known datapoint type, its size cannot be told";
    case GroupAddressLeftOut::NoRow:
      return "no free row (the KNX table has 512 rows)";
    case GroupAddressLeftOut::NoMemory:
      return "no room in the exchange memory (bytes 0 .. 1438)";
  }
  return {};
}

std::string GroupAddressLeftOutMessage(const GroupAddressPlacement& placement) {
  if (placement.leftOut.empty()) return {};
  const std::size_t unknown = placement.LeftOutCount(GroupAddressLeftOut::UnknownType);
  const std::size_t noFit = placement.leftOut.size() - unknown;
  std::string text = std::to_string(placement.leftOut.size()) +
                     (placement.leftOut.size() == 1 ? " group address was" : " group addresses were") + " left out:";
  if (noFit > 0) {
    text += " " + std::to_string(noFit) + (noFit == 1 ? " does" : " do") +
            " not fit into the KNX table (512 rows, bytes 0 .. 1438)";
  }
  if (unknown > 0) {
    text += std::string(noFit > 0 ? "," : "") + " " + std::to_string(unknown) + " without a known datapoint type";
  }
  return text + ".";
}

}  // namespace kp
