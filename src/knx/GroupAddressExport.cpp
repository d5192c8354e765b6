/*
 * Reads a group-address export and fills one GroupAddressRead. The bytes are decoded, then parsed
 * as XML when the trimmed text starts with '<', and as CSV otherwise. The CSV path guesses the
 * separator and the columns from the first non-blank line, then walks the rows in order. Range
 * rows store their names in maps, so an address row only gets the range names given above it. The
 * XML path walks nested GroupRange elements and carries the main and middle names down to each
 * GroupAddress. Every address cell is normalised to three-level form through
 * GroupAddressThreeLevel.
 */
#include "knx/GroupAddressExport.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <iterator>
#include <map>
#include <pugixml.hpp>
#include <utility>

#include "base/Text.h"
#include "base/TextDecoding.h"
#include "base/XmlFile.h"

namespace kp {
namespace {

// A whole decimal number of at most 5 digits, nothing else.
std::optional<std::int32_t> Decimal(std::string_view text) {
  // Parsing must reach the end of the text, so "12a" and "" are refused; at most five digits keeps
  // the value below 100000.
  if (text.empty() || text.size() > 5) return std::nullopt;
  std::int32_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// Each part is trimmed, and the result always has at least one part: "1//2" gives "1", "" and "2",
// and "a/" gives "a" and "".
std::vector<std::string_view> SplitAt(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  for (;;) {
    const std::size_t at = text.find(separator);
    parts.push_back(Trim(text.substr(0, at)));
    if (at == std::string_view::npos) return parts;
    text.remove_prefix(at + 1);
  }
}

std::string ThreeLevel(std::int32_t main, std::int32_t middle, std::int32_t sub) {
  return std::to_string(main) + "/" + std::to_string(middle) + "/" + std::to_string(sub);
}

// Splits a 16-bit address into main (bits 11..15), middle (bits 8..10) and sub (bits 0..7). For
// example 2563 gives 2563>>11 = 1, (2563>>8)&7 = 2 and 2563&255 = 3, so "1/2/3". The value 0 is
// refused.
std::optional<std::string> FromNumber(std::int32_t value) {
  if (value < 1 || value > 65535) return std::nullopt;
  return ThreeLevel(value >> 11, (value >> 8) & 7, value & 255);
}

bool StartsWithIgnoreCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && EqualsIgnoreCase(text.substr(0, prefix.size()), prefix);
}

// A range row's address: "x/-/-" gives {x, -1}, "x/y/-" gives {x, y}.
std::optional<std::pair<std::int32_t, std::int32_t>> RangeOf(std::string_view text) {
  // "3/-/5" is no range because the third part must be "-", and a main above 31 or a middle above
  // 7 is refused.
  const auto parts = SplitAt(Trim(text), '/');
  if (parts.size() != 3 || parts[2] != "-") return std::nullopt;
  const auto main = Decimal(parts[0]);
  if (!main || *main > 31) return std::nullopt;
  if (parts[1] == "-") return std::pair{*main, -1};
  const auto middle = Decimal(parts[1]);
  if (!middle || *middle > 7) return std::nullopt;
  return std::pair{*main, *middle};
}

// `threeLevel` comes from GroupAddressThreeLevel, so parts[0] exists; -1 stands for a part that is
// not a number.
std::pair<std::int32_t, std::int32_t> MainMiddle(std::string_view threeLevel) {
  const auto parts = SplitAt(threeLevel, '/');
  return {Decimal(parts[0]).value_or(-1), parts.size() > 1 ? Decimal(parts[1]).value_or(-1) : -1};
}

// --- CSV ---

char GuessSeparator(std::string_view line) {
  // Quote characters toggle a flag, so separators inside a quoted cell are not counted. Ties go to
  // the earlier of ';', ',' and TAB, because max_element returns the first maximum. For example
  // "a,b;c" yields ';'. A line with no separator at all also yields ';'.
  std::size_t counts[3] = {0, 0, 0};
  constexpr char kSeparators[3] = {';', ',', '\t'};
  bool quoted = false;
  for (const char c : line) {
    if (c == '"') quoted = !quoted;
    if (quoted) continue;
    for (int k = 0; k < 3; ++k) counts[k] += c == kSeparators[k] ? 1 : 0;
  }
  const auto best = std::max_element(std::begin(counts), std::end(counts));
  return *best == 0 ? ';' : kSeparators[best - std::begin(counts)];
}

struct CsvColumns {
  bool levels = false;  // the older layout: Main, Middle, Sub name columns
  // The defaults are the headerless "1/1" layout: name in field 0, address in 1, description in 4,
  // datapoint type in 5. Main, Middle and Sub are 0, 1 and 2 for the older layout.
  std::size_t name = 0, main = 0, middle = 1, sub = 2, address = 1, description = 4, dpt = 5;
  std::size_t count = 7;
};

// The columns from a header line, when it is one (it has an "Address" caption).
std::optional<CsvColumns> ColumnsFromHeader(const std::vector<std::string>& fields) {
  // An index beyond any field, so Field returns an empty string for a column the header does not
  // name.
  constexpr auto kNone = static_cast<std::size_t>(-1);
  CsvColumns columns{};
  columns.name = columns.main = columns.middle = columns.sub = columns.address = columns.description = columns.dpt =
      kNone;
  for (std::size_t k = 0; k < fields.size(); ++k) {
    const std::string_view f = fields[k];
    // A caption that appears twice takes the last column with it.
    if (EqualsIgnoreCase(f, "Address")) columns.address = k;
    if (EqualsIgnoreCase(f, "Group name") || EqualsIgnoreCase(f, "Name")) columns.name = k;
    if (EqualsIgnoreCase(f, "Main")) columns.main = k;
    if (EqualsIgnoreCase(f, "Middle")) columns.middle = k;
    if (EqualsIgnoreCase(f, "Sub")) columns.sub = k;
    if (EqualsIgnoreCase(f, "Description")) columns.description = k;
    if (EqualsIgnoreCase(f, "DatapointType") || EqualsIgnoreCase(f, "Datapoint Type") || EqualsIgnoreCase(f, "DPT") ||
        EqualsIgnoreCase(f, "DPTs")) {
      columns.dpt = k;
    }
  }
  if (columns.address == kNone) return std::nullopt;
  // The older layout is chosen only when no name caption exists but a Sub caption does.
  columns.levels = columns.name == kNone && columns.sub != kNone;
  columns.count = fields.size();
  return columns;
}

// The columns of a file without a header, from its first data line: the older layout has four fields with
// the address last, the "1/1" layout has the address second.
std::optional<CsvColumns> ColumnsFromData(const std::vector<std::string>& fields) {
  // Four fields are read as the older layout only when the fourth is a range or an address;
  // otherwise the address must be the second field.
  const auto isAddress = [](std::string_view f) { return RangeOf(f) || GroupAddressThreeLevel(f); };
  if (fields.size() == 4 && isAddress(fields[3])) {
    CsvColumns columns{};
    columns.levels = true;
    columns.address = 3;
    columns.description = columns.dpt = static_cast<std::size_t>(-1);
    columns.count = 4;
    return columns;
  }
  if (fields.size() >= 2 && isAddress(fields[1])) return CsvColumns{};
  return std::nullopt;
}

const std::string& Field(const std::vector<std::string>& fields, std::size_t column) {
  static const std::string kEmpty;
  return column < fields.size() ? fields[column] : kEmpty;
}

GroupAddressRead ParseCsv(std::string_view text) {
  GroupAddressRead read;
  const std::vector<std::string_view> lines = SplitLines(text);
  std::size_t first = 0;
  while (first < lines.size() && Trim(lines[first]).empty()) ++first;
  if (first == lines.size()) {
    read.status = GroupAddressReadStatus::NotAnExport;
    return read;
  }
  const char separator = GuessSeparator(lines[first]);
  std::optional<CsvColumns> columns = ColumnsFromHeader(SplitGroupAddressCsvLine(lines[first], separator));
  // The first line counts as data unless it was recognised as a header.
  std::size_t data = first + (columns ? 1 : 0);
  if (!columns) columns = ColumnsFromData(SplitGroupAddressCsvLine(lines[first], separator));
  if (!columns) {
    read.status = GroupAddressReadStatus::NotAnExport;
    return read;
  }
  std::map<std::int32_t, std::string> mainNames;
  std::map<std::pair<std::int32_t, std::int32_t>, std::string> middleNames;
  for (; data < lines.size(); ++data) {
    if (Trim(lines[data]).empty()) continue;
    const std::vector<std::string> fields = SplitGroupAddressCsvLine(lines[data], separator);
    const std::string& addressCell = Field(fields, columns->address);
    // A range row is counted and named, never added as an address. In the older layout a main row
    // takes its name from the Main column and a middle row from the Middle column.
    if (const auto range = RangeOf(addressCell)) {
      ++read.ranges;
      std::string name = columns->levels ? Field(fields, range->second < 0 ? columns->main : columns->middle)
                                         : Field(fields, columns->name);
      if (range->second < 0) {
        // A repeated range replaces the earlier name, and only rows after it see the new one.
        mainNames[range->first] = std::move(name);
      } else {
        middleNames[*range] = std::move(name);
      }
      continue;
    }
    const std::optional<std::string> address = GroupAddressThreeLevel(addressCell);
    if (!address) {
      // Line numbers are 1-based over all lines, blank ones included, so they match what an editor
      // shows.
      read.skippedLines.push_back(data + 1);
      continue;
    }
    GroupAddressEntry entry;
    entry.address = *address;
    entry.name = Field(fields, columns->levels ? columns->sub : columns->name);
    entry.description = Field(fields, columns->description);
    entry.dpt = ParseDatapointType(Field(fields, columns->dpt));
    entry.line = data + 1;
    // The range names are found by the numbers of the normalised address, e.g. "1/2/3" looks up
    // main 1 and middle {1, 2}.
    const auto [main, middle] = MainMiddle(entry.address);
    if (const auto m = mainNames.find(main); m != mainNames.end()) entry.mainRange = m->second;
    if (const auto m = middleNames.find({main, middle}); m != middleNames.end()) entry.middleRange = m->second;
    read.addresses.push_back(std::move(entry));
  }
  read.status = read.addresses.empty() ? GroupAddressReadStatus::NoAddresses : GroupAddressReadStatus::Addresses;
  return read;
}

// --- XML ---

void ReadRange(const pugi::xml_node& range, int depth, const std::string& main, const std::string& middle,
               GroupAddressRead& read) {
  // Depth 0 is the root, so its GroupRange children are main ranges and theirs are middle ranges.
  // Deeper ranges pass both names down unchanged. An address directly under the root gets empty
  // range names.
  for (const pugi::xml_node child : range.children()) {
    const std::string_view element = child.name();
    if (element == "GroupRange") {
      ++read.ranges;
      const std::string name(Trim(child.attribute("Name").as_string()));
      // The range is still counted, but its contents are not read.
      if (depth > 3) continue;  // the tool nests no deeper; a crafted file is not followed further
      if (depth == 0) {
        ReadRange(child, depth + 1, name, {}, read);
      } else if (depth == 1) {
        ReadRange(child, depth + 1, main, name, read);
      } else {
        ReadRange(child, depth + 1, main, middle, read);
      }
    } else if (element == "GroupAddress") {
      const std::optional<std::string> address = GroupAddressThreeLevel(child.attribute("Address").as_string());
      if (!address) {
        // XML has no line numbers, so each skipped address adds a 0.
        read.skippedLines.push_back(0);
        continue;
      }
      GroupAddressEntry entry;
      entry.address = *address;
      entry.name = std::string(Trim(child.attribute("Name").as_string()));
      entry.description = child.attribute("Description").as_string();
      std::string_view dpts = child.attribute("DPTs").as_string();
      // With no comma, find returns npos and the whole value is kept.
      dpts = dpts.substr(0, dpts.find(','));
      entry.dpt = ParseDatapointType(dpts);
      entry.mainRange = main;
      entry.middleRange = middle;
      read.addresses.push_back(std::move(entry));
    }
  }
}

GroupAddressRead ParseXml(std::string_view bytes) {
  GroupAddressRead read;
  pugi::xml_document doc;
  const XmlFileRead parsed = ParseXmlText(bytes, "export", doc);
  const pugi::xml_node root = RootOf(doc);
  // A parse error's fault text goes into `detail` for the user's message. A wrong root element
  // leaves `detail` empty.
  if (parsed.error || !root || std::string_view(root.name()) != "GroupAddress-Export") {
    read.status = GroupAddressReadStatus::NotAnExport;
    if (parsed.error) read.detail = parsed.error->fault;
    return read;
  }
  ReadRange(root, 0, {}, {}, read);
  read.status = read.addresses.empty() ? GroupAddressReadStatus::NoAddresses : GroupAddressReadStatus::Addresses;
  return read;
}

}  // namespace

// The trimmed text is kept even when it is not parsed, and main then stays 0. For example
// "DPST-9-1" gives main 9 and sub 1, "DPT-9" gives 9 and -1, and "9.001" gives 9 and 1.
DatapointType ParseDatapointType(std::string_view text) {
  DatapointType dpt;
  text = Trim(text);
  dpt.text = std::string(text);
  std::vector<std::string_view> parts;
  if (StartsWithIgnoreCase(text, "DPST-")) {
    parts = SplitAt(text.substr(5), '-');
    // DPST needs both numbers, while DPT and the dotted form may omit the sub number.
    if (parts.size() != 2) return dpt;
  } else if (StartsWithIgnoreCase(text, "DPT-")) {
    parts = SplitAt(text.substr(4), '-');
    if (parts.size() > 2) return dpt;
  } else {
    parts = SplitAt(text, '.');
    if (parts.size() > 2) return dpt;
  }
  const auto main = Decimal(parts[0]);
  if (!main || *main < 1) return dpt;
  std::int32_t sub = -1;
  if (parts.size() == 2) {
    const auto parsed = Decimal(parts[1]);
    if (!parsed) return dpt;
    sub = *parsed;
  }
  dpt.main = *main;
  dpt.sub = sub;
  return dpt;
}

std::optional<std::string> GroupAddressThreeLevel(std::string_view text) {
  text = Trim(text);
  if (text.empty()) return std::nullopt;
  if (text.front() == '$' || StartsWithIgnoreCase(text, "0x")) {
    // "$0A03" gives the hexadecimal digits "0A03", which is 2563, so "1/2/3". Four digits bound
    // the value to 65535.
    const std::string_view digits = text.substr(text.front() == '$' ? 1 : 2);
    if (digits.empty() || digits.size() > 4) return std::nullopt;
    std::int32_t value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value, 16);
    if (error != std::errc{} || end != digits.data() + digits.size()) return std::nullopt;
    return FromNumber(value);
  }
  const auto parts = SplitAt(text, '/');
  std::vector<std::int32_t> numbers;
  for (const std::string_view part : parts) {
    const auto number = Decimal(part);
    if (!number) return std::nullopt;
    numbers.push_back(*number);
  }
  if (numbers.size() == 1) return FromNumber(numbers[0]);
  if (numbers.size() == 2) {
    if (numbers[0] > 31 || numbers[1] > 2047) return std::nullopt;
    // Two-level form: main in the top 5 bits, an 11-bit rest below. For example "1/515" gives
    // (1<<11)|515 = 2563, so "1/2/3".
    return FromNumber((numbers[0] << 11) | numbers[1]);
  }
  if (numbers.size() == 3) {
    if (numbers[0] > 31 || numbers[1] > 7 || numbers[2] > 255) return std::nullopt;
    return FromNumber((numbers[0] << 11) | (numbers[1] << 8) | numbers[2]);
  }
  return std::nullopt;
}

// When one name is empty the other stands alone, and when both are empty the result is empty.
std::string GroupAddressEntry::RangePath() const {
  if (mainRange.empty()) return middleRange;
  if (middleRange.empty()) return mainRange;
  return mainRange + " / " + middleRange;
}

// An empty line gives one empty field.
std::vector<std::string> SplitGroupAddressCsvLine(std::string_view line, char separator) {
  std::vector<std::string> fields;
  std::size_t pos = 0;
  for (;;) {
    std::string field;
    while (pos < line.size() && line[pos] == ' ') ++pos;
    if (pos < line.size() && line[pos] == '"') {
      ++pos;
      while (pos < line.size()) {
        if (line[pos] == '"') {
          if (pos + 1 < line.size() && line[pos + 1] == '"') {
            field += '"';
            pos += 2;
            continue;
          }
          ++pos;
          break;
        }
        field += line[pos++];
      }
      // Anything between the closing quote and the separator is kept, as a reader of the cell would see it.
      const std::size_t end = line.find(separator, pos);
      field += Trim(line.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos));
      pos = end;
    } else {
      const std::size_t end = line.find(separator, pos);
      field = Trim(line.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos));
      pos = end;
    }
    fields.push_back(std::move(field));
    if (pos == std::string_view::npos || pos >= line.size()) break;
    ++pos;  // past the separator
    // A trailing separator yields a final empty field, so "a;b;" gives three fields.
    if (pos == line.size()) {
      fields.emplace_back();
      break;
    }
  }
  return fields;
}

GroupAddressRead ParseGroupAddressExport(std::string_view bytes) {
  // Decoding comes first, so a byte-order mark cannot hide the leading '<' of XML.
  const std::string text = DecodeTextFile(bytes);
  const std::string_view body = Trim(text);
  if (!body.empty() && body.front() == '<') return ParseXml(text);
  return ParseCsv(text);
}

GroupAddressRead ReadGroupAddressExport(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::error_code error;
  // A directory is reported as Unreadable as well, and the error code of the check is not looked
  // at.
  if (!in || std::filesystem::is_directory(file, error)) {
    GroupAddressRead read;
    read.status = GroupAddressReadStatus::Unreadable;
    return read;
  }
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Reaching the end sets only eof and fail, so only bad() marks a failed read.
  if (in.bad()) {
    GroupAddressRead read;
    read.status = GroupAddressReadStatus::Unreadable;
    return read;
  }
  return ParseGroupAddressExport(bytes);
}

}  // namespace kp
