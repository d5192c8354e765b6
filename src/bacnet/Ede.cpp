#include "bacnet/Ede.h"

#include <fmt/format.h>

#include "base/AtomicFile.h"
#include "base/IpAddress.h"
#include "base/NumberRule.h"
#include "base/TextDecoding.h"

namespace kp {
namespace {

// Line 7 (counting from 1) is where the common EDE layout has its row of mandatory marks.
constexpr std::size_t kMarksLine = 6;

// "# mandatory ...": a "#", then, after blanks, the word in lower case.
bool IsMandatoryLine(std::string_view line) {
  line = Trim(line);
  if (line.empty() || line.front() != '#') return false;
  return Trim(line.substr(1)).starts_with("mandatory");
}

bool EqualsYesMark(std::string_view text) { return text == "Y" || text == "y"; }

}  // namespace

bool IsImportableObjectType(std::int32_t objectType) {
  switch (objectType) {
    case 0:
    case 1:
    case 2:
    case 3:
    case 4:
    case 5:
    case 13:
    case 14:
    case 19:
    case 21:
    case 22:
    case 23:
    case 45:
    case 46:
    case 48:
      return true;
    default:
      return false;
  }
}

bool IsCommandableByDefault(std::int32_t objectType) {
  switch (objectType) {
    case 1:
    case 2:
    case 4:
    case 5:
    case 14:
    case 19:
    case 30:
    case 45:
    case 46:
    case 48:
      return true;
    default:
      return false;
  }
}

std::optional<std::size_t> FindEdeDataStart(const std::vector<std::string_view>& lines) {
  if (lines.size() > kMarksLine && IsMandatoryLine(lines[kMarksLine])) return kMarksLine + 2;
  std::optional<std::size_t> start;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (IsMandatoryLine(lines[i])) start = i + 2;
  }
  return start;
}

std::array<std::string_view, kEdeColumns> SplitEdeLine(std::string_view line) {
  std::array<std::string_view, kEdeColumns> fields{};
  std::size_t from = 0;
  for (std::size_t k = 0; k + 1 < kEdeColumns; ++k) {
    const std::size_t semicolon = line.find(';', from);
    if (semicolon == std::string_view::npos) break;  // this field and the later ones up to 15 stay empty
    fields[k] = Trim(line.substr(from, semicolon - from));
    from = semicolon + 1;
  }
  std::string_view last = Trim(line.substr(from));
  if (last.ends_with(';')) last = Trim(last.substr(0, last.size() - 1));
  fields[kEdeColumns - 1] = last;
  return fields;
}

std::optional<TBACnet_Var> EdeObjectFromLine(std::string_view line) {
  const std::array<std::string_view, kEdeColumns> f = SplitEdeLine(line);
  const std::int32_t objectType = NumberOr(f[3], -1);
  if (!IsImportableObjectType(objectType)) return std::nullopt;
  TBACnet_Var v;
  v.keyname = f[0];
  v.device_obj_instance = NumberOr(f[1], -1);
  v.object_name = f[2];
  v.object_type = objectType;
  v.object_instance = NumberOr(f[4], -1);
  v.description = f[5];
  v.present_value_default = f[6];
  v.min_present_value = f[7];
  v.max_present_value = f[8];
  v.commandable = f[9].empty() ? IsCommandableByDefault(objectType) : EqualsYesMark(f[9]);
  v.support_COV = EqualsYesMark(f[10]);
  v.hi_limit = f[11];
  v.low_limit = f[12];
  v.stete_text_reference = f[13];
  v.unit_code = f[14];
  v.vendor_specific_address = f[15];
  v.import = true;
  v.read = true;
  v.write = v.commandable;
  return v;
}

EdeRead ParseEde(std::string_view bytes) {
  EdeRead read;
  const std::string text = DecodeTextFile(bytes);
  const std::vector<std::string_view> lines = SplitLines(text);
  if (lines.size() <= kMarksLine) {
    read.status = EdeStatus::TooFewLines;
    return read;
  }
  const std::optional<std::size_t> start = FindEdeDataStart(lines);
  if (!start) {
    read.status = EdeStatus::NoMandatoryLine;
    return read;
  }
  for (std::size_t i = *start; i < lines.size(); ++i) {
    if (Trim(lines[i]).empty()) continue;
    ++read.dataLines;
    if (std::optional<TBACnet_Var> object = EdeObjectFromLine(lines[i])) {
      read.objects.push_back(std::move(*object));
    } else {
      ++read.droppedLines;
    }
  }
  if (read.dataLines == 0) {
    read.status = EdeStatus::NoDataLines;
  } else if (read.objects.empty()) {
    read.status = EdeStatus::NoKnownObjects;
  }
  return read;
}

EdeRead ReadEdeFile(const std::filesystem::path& file) {
  const std::optional<std::string> bytes = ReadWholeFile(file);
  if (!bytes) {
    EdeRead read;
    read.status = EdeStatus::Unreadable;
    return read;
  }
  return ParseEde(*bytes);
}

std::string EdeStatusMessage(const EdeRead& read, const std::filesystem::path& file) {
  const std::string name = file.string();
  switch (read.status) {
    case EdeStatus::Objects:
      return {};
    case EdeStatus::Unreadable:
      return fmt::format("{}: the file cannot be read; no objects were imported", name);
    case EdeStatus::TooFewLines:
      return fmt::format("{}: not an EDE file (fewer than 7 lines); no objects were imported", name);
    case EdeStatus::NoMandatoryLine:
      return fmt::format(
          "{}: not an EDE file (no line \"# mandatory\" before the column titles); no objects were "
          "imported",
          name);
    case EdeStatus::NoDataLines:
      return fmt::format("{}: the EDE file lists no objects", name);
    case EdeStatus::NoKnownObjects:
      return fmt::format(
          "{}: none of the {} objects of the EDE file has an object type that the BACnet table "
          "accepts; no objects were imported",
          name, read.dataLines);
  }
  return {};
}

std::optional<TextId> CheckEdeDeviceAddress(std::string_view address, std::int32_t bacnetType) {
  if (bacnetType == 0) {
    Ipv4Bytes bytes{};
    if (ParseIpAddress(address, bytes)) return TextId{716};
  } else if (bacnetType == 1) {
    const std::optional<std::int32_t> station = ParseNumber(address);
    if (!station || *station < 0 || *station > 254) return TextId{717};
  }
  return std::nullopt;
}

}  // namespace kp
