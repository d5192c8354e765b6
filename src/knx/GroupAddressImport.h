#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "knx/GroupAddressExport.h"
#include "table/PointTable.h"

namespace kp {

// Turning group addresses of an export into rows of the KNX point table.

// --- The datapoint-type table ---
// What a main datapoint type takes in the exchange memory and how its row is set up: `bits` is its size
// (1, 2 or 4 for the types that share a byte, else a multiple of 8); the row's Bit Mode is a bit number
// (0..7) for the former and "No" for the latter, its Length the size in bits or in bytes; `format` is the
// default Format, one of kKnxFormats.
struct KnxDatapointSize {
  std::int32_t main;
  std::int32_t bits;
  std::string_view format;
};
// Every main type this program knows, in ascending order.
const std::vector<KnxDatapointSize>& KnxDatapointSizes();
// The entry of a main type; nullptr for a type not in the table.
const KnxDatapointSize* FindKnxDatapointSize(std::int32_t main);

// The cells a datapoint type gives its row, before placement: Bit Mode "No" or "bit" (the bit number is
// chosen when the row is placed), Length and Format. `known` is false for a missing or unknown type.
struct GroupAddressCells {
  bool known = false;
  bool bitMode = false;
  std::int32_t length = 0;  // bits when bitMode, else bytes
  std::string format;
};
GroupAddressCells CellsForDatapointType(const DatapointType& dpt);

// --- Placement ---
// The cells every new row gets besides those of its address.
struct GroupAddressRowDefaults {
  std::string sourceAddress;  // the converter's own KNX address (ParGen.xml, KNX_ID_DEV)
  std::string apci = "Write";
  std::string priority = "Low";
  std::string onCommand = "N";
  std::string onChange = "Y";
  std::string onTimer = "N";
  std::string pollTime = "0";
};

// The converter's own KNX address as ParGen.xml gives it (KNX_ID_DEV, trimmed), or its fall-back "1.1.20"
// when the file or the element is missing or empty.
std::string KnxDeviceSourceAddress(const std::filesystem::path& parGen);

// The chosen range "MAIN" or "MAIN/MIDDLE" as numbers (middle -1 when not given); nothing when the text is
// not one (main 0..31, middle 0..7).
std::optional<std::pair<std::int32_t, std::int32_t>> ParseGroupRange(std::string_view text);
// True when `address` (three-level) lies in that range.
bool InGroupRange(std::string_view address, std::pair<std::int32_t, std::int32_t> range);

// The three-level form of every Destination Address of the table (all rows with a Source Address).
std::vector<std::string> GroupAddressesInTable(const PointTable& table);

enum class GroupAddressLeftOut {
  UnknownType,  // the datapoint type is missing or unknown: its size cannot be told
  NoRow,        // the table's 512 rows are all used
  NoMemory,     // its bytes would reach beyond byte 1438 of the exchange memory
};

struct GroupAddressPlacement {
  std::size_t firstRow = 0;         // the table's first empty row (0-based)
  std::vector<std::size_t> rows;    // the row each placed address went to, in the order given
  std::vector<std::size_t> placed;  // index into the given list of each placed address
  std::vector<std::pair<std::size_t, GroupAddressLeftOut>> leftOut;  // index and why
  std::size_t LeftOutCount(GroupAddressLeftOut why) const;
};

// The next free byte: the largest Position + bytes over the rows with a Source Address whose Position, Bit
// Mode and Length are readable (bytes as the table's validation counts them); 0 when there is none.
std::int32_t KnxNextPosition(const PointTable& table);

// Adds one row per address in `chosen`, in order, from the table's first row without a Source Address on:
// byte types at the next free byte, bit types packed into shared bytes opened after it. Rows after the first
// empty one are overwritten (they lie behind the table's end). Nothing is validated or saved.
GroupAddressPlacement PlaceGroupAddresses(const std::vector<GroupAddressEntry>& chosen,
                                          const GroupAddressRowDefaults& defaults, PointTable& table);

// --- Texts of the import (English; the one place to translate them) ---
namespace ga_text {
inline constexpr std::string_view kImportButton = "Import Group Addresses";
inline constexpr std::string_view kWindowCaption = "Import KNX Group Addresses";
inline constexpr std::string_view kFileFilter = "KNX group address export (*.csv *.xml);;All files (*)";
inline constexpr std::string_view kRangeFilterAll = "All ranges";
inline constexpr std::string_view kTextFilter = "Filter:";
inline constexpr std::string_view kSelectAll = "Select All";
inline constexpr std::string_view kUnselectAll = "Unselect All";
inline constexpr std::string_view kSourceAddress = "Source Add:";
inline constexpr std::string_view kApci = "APCI:";
inline constexpr std::string_view kPriority = "Priority:";
inline constexpr std::string_view kOnCommand = "On Command";
inline constexpr std::string_view kOnChange = "On Change";
inline constexpr std::string_view kOnTimer = "On Timer";
inline constexpr std::string_view kPollTime = "Poll Time:";
inline constexpr std::string_view kInTable = "in table";
inline constexpr std::string_view kBadSourceAddress = "The Source Add is not a valid individual KNX address.";
inline constexpr std::string_view kOpenCaption = "Open a KNX group address export";
inline constexpr std::string_view kAlreadyInTable = "already in the KNX table";
inline constexpr std::string_view kUnknownType = "unknown type";
// Grid captions: mark, address, name, range, datapoint type, Bit Mode, Length, Format, state.
inline constexpr std::string_view kColumns[] = {"Import",   "Address", "Name",   "Range", "Datapoint Type",
                                                "Bit Mode", "Length",  "Format", "Note"};
}  // namespace ga_text

// "FILE: no group addresses could be read (...)." for a read that is not Ok.
std::string GroupAddressReadMessage(const GroupAddressRead& read, std::string_view file);
// The one note about the addresses left out ("3 group addresses were left out: 2 do not fit into the KNX
// table (512 rows, bytes 0 .. 1438), 1 has no known datapoint type."); empty when none was.
std::string GroupAddressLeftOutMessage(const GroupAddressPlacement& placement);
// Why one address was left out, in a few words.
std::string_view GroupAddressLeftOutReason(GroupAddressLeftOut why);

}  // namespace kp
