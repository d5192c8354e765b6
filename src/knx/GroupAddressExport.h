#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kp {

// Reading the group addresses that the KNX engineering tool exports, as CSV or as XML.
//
// CSV: separator ";", "," or TAB (the one found most often outside quotes on the first line), fields quoted
// with "..." ("" inside a quoted field is one quote), unquoted fields trimmed (a cell of spaces is empty).
// Two layouts, with or without a header line:
//   "1/1" layout   Group name, Address, Central, Unfiltered, Description, DatapointType, Security
//   older layout   Main, Middle, Sub, Address: the name stands in the column of the row's level
// With a header the columns are found by their captions, so further or reordered columns are read too.
// Rows "x/-/-" and "x/y/-" name a main and a middle range; they are ranges, not addresses.
// XML: GroupRange elements nested two deep (main, middle) holding GroupAddress elements with Name, Address,
// Description and DPTs (the first of a comma-separated list is taken).
// The bytes are decoded as every text file of the program (byte-order mark, else UTF-8, else Windows-1252).

// A datapoint type as the export gives it, and its main and sub number when it is one of the forms
// "DPT-9", "DPST-9-1" or "9.001" (blanks around it ignored; "9" alone is the main type too).
struct DatapointType {
  std::string text;       // as exported (trimmed); empty when the export gives none
  std::int32_t main = 0;  // 0 when the text is empty or not a datapoint type
  std::int32_t sub = -1;  // -1 when the form has no sub number

  bool Given() const { return !text.empty(); }
  bool Parsed() const { return main > 0; }
};
DatapointType ParseDatapointType(std::string_view text);

// A group address in any form the exports use: three-level "1/2/3", two-level "1/515", a plain number
// "2563", hexadecimal "$0A03" or "0x0a03". Its three-level form "main/middle/sub", or nothing when it is
// not one (parts out of range, address 0, other text).
std::optional<std::string> GroupAddressThreeLevel(std::string_view text);

// One group address of the export.
struct GroupAddressEntry {
  std::string address;      // three-level form
  std::string name;         // the group address's name
  std::string mainRange;    // name of its main group (empty when the export has none)
  std::string middleRange;  // name of its middle group
  std::string description;
  DatapointType dpt;
  std::size_t line = 0;  // 1-based line of the CSV row (0 for XML)

  // "Main / Middle" (the parts present).
  std::string RangePath() const;
};

enum class GroupAddressReadStatus {
  Addresses,    // at least one group address was read
  Unreadable,   // the file could not be read
  NotAnExport,  // neither XML of the export nor CSV with a column of addresses
  NoAddresses,  // an export, but it holds no group address
};

struct GroupAddressRead {
  GroupAddressReadStatus status = GroupAddressReadStatus::NoAddresses;
  std::vector<GroupAddressEntry> addresses;  // in file order
  std::size_t ranges = 0;                    // range rows or elements passed over
  std::vector<std::size_t> skippedLines;     // 1-based CSV lines with an address cell that is no address
  std::string detail;                        // why it is not readable (the XML parser's words, say)

  bool Ok() const { return status == GroupAddressReadStatus::Addresses; }
};

GroupAddressRead ParseGroupAddressExport(std::string_view bytes);
GroupAddressRead ReadGroupAddressExport(const std::filesystem::path& file);

// The fields of one CSV line split at `separator`, quotes removed, unquoted fields trimmed.
std::vector<std::string> SplitGroupAddressCsvLine(std::string_view line, char separator);

}  // namespace kp
