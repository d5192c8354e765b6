/*
 * Reads EDE object lists from bytes or files into TBACnet_Var records. ParseEdeEach decodes the
 * bytes to UTF-8 only when they need it, splits them into lines and picks one of two readings:
 * strict, when a "# mandatory" marks line exists (fields split at semicolons in their fixed
 * order), or by column titles, when a line starts with "keyname" (separator taken from that line,
 * fields found by title). Each data line goes through TakeLine, which counts it and either fills
 * the reused Sink object and hands it to the callback, or records why it was dropped. The EdeRead
 * result carries the status, the reading used, the counts and the dropped lines, which the message
 * functions turn into texts.
 */
#include "bacnet/Ede.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <functional>
#include <memory>

#include "base/AtomicFile.h"
#include "base/IpAddress.h"
#include "base/NumberRule.h"
#include "base/TextDecoding.h"
#include "lang/AddedTexts.h"

namespace kp {
namespace {

// Line 7 (counting from 1) is where the common EDE layout has its row of mandatory marks.
constexpr std::size_t kMarksLine = 6;

// "# mandatory ...": a "#", then, after blanks, the word in lower case.
bool IsMandatoryLine(std::string_view line) {
  line = Trim(line);
  if (line.empty() || line.front() != '#') return false;
  // Blanks between the "#" and the word are allowed, but the match is case-sensitive, so "#
  // Mandatory" is not a marks line.
  return Trim(line.substr(1)).starts_with("mandatory");
}

bool EqualsYesMark(std::string_view text) { return text == "Y" || text == "y"; }

// Double quotes that enclose the whole field are not part of it.
std::string_view Unquoted(std::string_view field) {
  // Only a field both starting and ending with a quote loses them; a lone quote stays, and doubled
  // quotes inside are not reduced.
  if (field.size() >= 2 && field.front() == '"' && field.back() == '"') return field.substr(1, field.size() - 2);
  return field;
}

bool IsSeparator(char c) { return c == ';' || c == ',' || c == '\t'; }

// The column title "keyname" at the start of `line`, after an optional "#", blanks and an opening quote:
// the position after it (and after a closing quote and blanks), or nothing.
std::optional<std::size_t> AfterKeyname(std::string_view line) {
  constexpr std::string_view kKeyname = "keyname";
  std::size_t i = 0;
  const auto skipBlanks = [&] {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
  };
  skipBlanks();
  if (i < line.size() && line[i] == '"') ++i;
  // The quote is tested before the "#", so "#keyname" and "\"#keyname" match but "#\"keyname" does
  // not.
  if (i < line.size() && line[i] == '#') ++i;
  skipBlanks();
  // The size test keeps substr inside the line; i never passes line.size().
  if (line.size() - i < kKeyname.size() || !EqualsIgnoreCase(line.substr(i, kKeyname.size()), kKeyname)) {
    return std::nullopt;
  }
  i += kKeyname.size();
  if (i < line.size() && line[i] == '"') ++i;
  while (i < line.size() && line[i] == ' ') ++i;
  // Only spaces are skipped after the title, so a tab right after it stays in place for
  // DetectEdeSeparator to read as the separator.
  if (i < line.size() && !IsSeparator(line[i])) return std::nullopt;  // a longer first field ("keynames")
  return i;
}

// A column title reduced to its letters and digits in lower case: "device obj.-instance" and
// "Device-Obj-Instance" both become "deviceobjinstance".
std::string TitleKey(std::string_view title) {
  std::string key;
  for (const char c : title) {
    const auto u = static_cast<unsigned char>(c);
    // Bytes from 0x80 up are dropped even where the locale calls them letters, so non-ASCII titles
    // reduce to their ASCII part.
    if (std::isalnum(u) != 0 && u < 0x80) key += static_cast<char>(std::tolower(u));
  }
  return key;
}

// The known titles of the 16 fields, in the reduced form of TitleKey, spelling variants included.
struct KnownTitle {
  std::string_view key;
  int field;  // 0-based
};
constexpr KnownTitle kKnownTitles[] = {
    {"keyname", 0},
    {"deviceobjinstance", 1},
    {"deviceobjectinstance", 1},
    {"deviceinstance", 1},
    {"objectname", 2},
    {"objecttype", 3},
    {"objectinstance", 4},
    {"description", 5},
    {"presentvaluedefault", 6},
    {"minpresentvalue", 7},
    {"maxpresentvalue", 8},
    {"settable", 9},
    {"commandable", 9},
    {"supportscov", 10},
    {"supportcov", 10},
    {"hilimit", 11},
    {"highlimit", 11},
    {"lowlimit", 12},
    {"statetextreference", 13},
    {"statetextref", 13},
    {"unitcode", 14},
    {"vendorspecificaddress", 15},
};

// The field a column title names, or -1.
int FieldOfTitle(std::string_view title) {
  const std::string key = TitleKey(title);
  for (const KnownTitle& known : kKnownTitles) {
    // The first entry with the reduced key decides; variants of one title map to the same field.
    if (known.key == key) return known.field;
  }
  return -1;
}

// A line of nothing but blanks and separators.
bool IsBlankRecord(std::string_view line, char separator) {
  // Any control byte counts as a blank, so a line of only tabs or a carriage return is skipped.
  return std::all_of(line.begin(), line.end(),
                     [separator](char c) { return c == separator || static_cast<unsigned char>(c) <= ' '; });
}

// Declared ahead because TakeLine uses it while its body follows the public EdeObjectFromFields.
bool FillFromCleanFields(const std::array<std::string_view, kEdeColumns>& f, TBACnet_Var& v);

// Where the kept objects go: `object` is filled anew for each kept line (its texts keep their memory), and
// `take` gets it.
struct Sink {
  TBACnet_Var object;
  // Held by reference: a Sink must not outlive the callback passed to ParseEdeEach.
  const std::function<void(const TBACnet_Var&)>& take;
  std::size_t kept = 0;
};

// Counts a data line of clean fields (no blanks or enclosing quotes around them): its object, or the reason
// it gives none.
void TakeLine(EdeRead& read, Sink& sink, std::size_t lineIndex,
              const std::array<std::string_view, kEdeColumns>& fields) {
  // Every non-blank line after the start counts, kept or dropped; NoDataLines and NoKnownObjects
  // rest on these counts.
  ++read.dataLines;
  if (FillFromCleanFields(fields, sink.object)) {
    ++sink.kept;
    sink.take(sink.object);
    return;
  }
  EdeDropped dropped;
  // Counted from 1 for messages; lineIndex is the 0-based index into the split lines.
  dropped.line = lineIndex + 1;
  dropped.objectType = fields[3];
  // A number outside the importable types (for example "8") is TypeNotAccepted; a text such as
  // "AI" is TypeNotANumber.
  dropped.reason = ParseNumber(dropped.objectType) ? EdeDropReason::TypeNotAccepted : EdeDropReason::TypeNotANumber;
  read.dropped.push_back(std::move(dropped));
  ++read.droppedLines;
}

void ReadStrict(EdeRead& read, Sink& sink, const std::vector<std::string_view>& lines, std::size_t start) {
  for (std::size_t i = start; i < lines.size(); ++i) {
    // Blank lines are skipped without counting as data lines.
    if (Trim(lines[i]).empty()) continue;
    std::array<std::string_view, kEdeColumns> fields = SplitEdeLine(lines[i]);
    // SplitEdeLine already trimmed each field, so here only enclosing quotes are removed; blanks
    // inside quotes stay.
    for (std::string_view& field : fields) field = Unquoted(field);
    TakeLine(read, sink, i, fields);
  }
}

void ReadByTitles(EdeRead& read, Sink& sink, const std::vector<std::string_view>& lines, std::size_t titleLine) {
  const char separator = read.reading.separator;
  const std::array<int, kEdeColumns> columns = MapEdeColumns(SplitQuotedLine(lines[titleLine], separator));
  for (std::size_t i = titleLine + 1; i < lines.size(); ++i) {
    if (IsBlankRecord(lines[i], separator)) continue;
    const std::vector<std::string> cells = SplitQuotedLine(lines[i], separator);
    std::array<std::string_view, kEdeColumns> fields{};
    for (std::size_t k = 0; k < kEdeColumns; ++k) {
      const int column = columns[k];
      // A field with no mapped column, or whose column lies past the end of a short row, stays
      // empty.
      if (column >= 0 && static_cast<std::size_t>(column) < cells.size()) fields[k] = cells[column];
    }
    TakeLine(read, sink, i, fields);
  }
}

}  // namespace

// The accepted codes are the 15 codes of kBacnetObjectTypes; FillFromCleanFields drops every line
// with any other type.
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

// Consulted only when a line's settable field is empty; otherwise the Y mark decides.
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
  // Marks at index 6 put the title row at index 7 and the data at index 8; otherwise the loop
  // keeps the last marks line found, and a start past the end reads no lines.
  if (lines.size() > kMarksLine && IsMandatoryLine(lines[kMarksLine])) return kMarksLine + 2;
  std::optional<std::size_t> start;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (IsMandatoryLine(lines[i])) start = i + 2;
  }
  return start;
}

std::array<std::string_view, kEdeColumns> SplitEdeLine(std::string_view line) {
  // The fields are views into `line`, trimmed but still quoted, so `line` must outlive them.
  std::array<std::string_view, kEdeColumns> fields{};
  // One pass over the bytes: a file of 100,000 objects has 1.5 million of these fields.
  const char* from = line.data();
  const char* const end = from + line.size();
  for (std::size_t k = 0; k + 1 < kEdeColumns; ++k) {
    const char* semicolon = from;
    while (semicolon != end && *semicolon != ';') ++semicolon;
    if (semicolon == end) break;  // this field and the later ones up to 15 stay empty
    fields[k] = Trim(std::string_view(from, static_cast<std::size_t>(semicolon - from)));
    from = semicolon + 1;
  }
  std::string_view last = Trim(std::string_view(from, static_cast<std::size_t>(end - from)));
  // One semicolon closing the last field is dropped: "x;" becomes "x".
  if (last.ends_with(';')) last = Trim(last.substr(0, last.size() - 1));
  fields[kEdeColumns - 1] = last;
  return fields;
}

std::optional<TBACnet_Var> EdeObjectFromLine(std::string_view line) { return EdeObjectFromFields(SplitEdeLine(line)); }

std::optional<TBACnet_Var> EdeObjectFromFields(const std::array<std::string_view, kEdeColumns>& fields) {
  std::array<std::string_view, kEdeColumns> f{};
  // Unlike the fields inside the readers, these may still carry blanks and quotes, so both are
  // removed first.
  for (std::size_t k = 0; k < kEdeColumns; ++k) f[k] = Unquoted(Trim(fields[k]));
  TBACnet_Var v;
  if (!FillFromCleanFields(f, v)) return std::nullopt;
  return v;
}

namespace {

bool FillFromCleanFields(const std::array<std::string_view, kEdeColumns>& f, TBACnet_Var& v) {
  // A type that is not a number becomes -1, which is not importable, so the line gives no object.
  const std::int32_t objectType = NumberOr(f[3], -1);
  if (!IsImportableObjectType(objectType)) return false;
  v.keyname = f[0];
  // Non-numeric device and object instances become -1 instead of dropping the line.
  v.device_obj_instance = NumberOr(f[1], -1);
  v.object_name = f[2];
  v.object_type = objectType;
  v.object_instance = NumberOr(f[4], -1);
  v.description = f[5];
  v.present_value_default = f[6];
  v.min_present_value = f[7];
  v.max_present_value = f[8];
  // An empty field takes the type's default; otherwise only "Y" or "y" is true, so "N", "1" or
  // "yes" are false.
  v.commandable = f[9].empty() ? IsCommandableByDefault(objectType) : EqualsYesMark(f[9]);
  v.support_COV = EqualsYesMark(f[10]);
  v.hi_limit = f[11];
  v.low_limit = f[12];
  v.stete_text_reference = f[13];
  v.unit_code = f[14];
  v.vendor_specific_address = f[15];
  v.import = true;
  v.read = true;
  // Each object is imported and read; it is written only when commandable.
  v.write = v.commandable;
  return true;
}

}  // namespace

std::optional<std::size_t> FindEdeTitleLine(const std::vector<std::string_view>& lines) {
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // The first line that starts with the keyname title is taken; later ones are data.
    if (AfterKeyname(lines[i])) return i;
  }
  return std::nullopt;
}

char DetectEdeSeparator(std::string_view titleLine) {
  const std::optional<std::size_t> after = AfterKeyname(titleLine);
  // AfterKeyname stops at a separator or at the line end; a line holding only the title falls back
  // to ';'.
  if (after && *after < titleLine.size()) return titleLine[*after];
  return ';';
}

std::vector<std::string> SplitQuotedLine(std::string_view line, char separator) {
  std::vector<std::string> fields;
  std::size_t i = 0;
  while (true) {
    std::size_t start = i;
    while (start < line.size() && (line[start] == ' ' || (line[start] == '\t' && separator != '\t'))) ++start;
    std::string field;
    if (start < line.size() && line[start] == '"') {
      std::size_t j = start + 1;
      while (j < line.size()) {
        if (line[j] == '"') {
          // A doubled quote inside a quoted field stands for one quote: "a""b" gives a"b.
          if (j + 1 < line.size() && line[j + 1] == '"') {
            field += '"';
            j += 2;
            continue;
          }
          ++j;  // the closing quote
          break;
        }
        field += line[j++];
      }
      // Text after the closing quote up to the separator belongs to the field (blanks dropped).
      const std::size_t end = std::min(line.find(separator, j), line.size());
      field += Trim(line.substr(j, end - j));
      i = end;
    } else {
      const std::size_t end = std::min(line.find(separator, start), line.size());
      field = Trim(line.substr(start, end - start));
      i = end;
    }
    fields.push_back(std::move(field));
    // A separator at the end of the line yields one more empty field: "a;" gives "a" and "".
    if (i >= line.size()) break;
    ++i;  // past the separator
  }
  return fields;
}

// Titled columns come first, the first column with a title winning; a field still unmapped falls
// back to the column at its own index if that column's title is unknown. With titles "keyname",
// "x", "object-name", fields 0 and 2 map by title and field 1 falls back to column 1.
std::array<int, kEdeColumns> MapEdeColumns(const std::vector<std::string>& titles) {
  std::array<int, kEdeColumns> columns{};
  columns.fill(-1);
  std::vector<int> named(titles.size(), -1);
  for (std::size_t c = 0; c < titles.size(); ++c) {
    named[c] = FieldOfTitle(titles[c]);
    if (named[c] >= 0 && columns[named[c]] < 0) columns[named[c]] = static_cast<int>(c);
  }
  for (std::size_t k = 0; k < kEdeColumns; ++k) {
    if (columns[k] < 0 && k < titles.size() && named[k] < 0) columns[k] = static_cast<int>(k);
  }
  return columns;
}

EdeRead ParseEdeEach(std::string_view bytes, const std::function<void(const TBACnet_Var&)>& take) {
  EdeRead read;
  Sink sink{{}, take};
  // Bytes that are UTF-8 already, without a mark, are read where they are: an EDE file may run to 100,000
  // lines, and a copy of it costs as much as finding its lines.
  std::string decoded;
  std::string_view text = bytes;
  // A byte order mark or invalid UTF-8 forces decoding; `decoded` must live as long as `lines`,
  // which view it.
  if (bytes.starts_with("\xEF\xBB\xBF") || bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF") ||
      !IsValidUtf8(bytes)) {
    decoded = DecodeTextFile(bytes);
    text = decoded;
  }
  const std::vector<std::string_view> lines = SplitLines(text);
  // Fewer than 7 lines fail before any search for marks or titles.
  if (lines.size() <= kMarksLine) {
    read.status = EdeStatus::TooFewLines;
    return read;
  }
  if (const std::optional<std::size_t> start = FindEdeDataStart(lines)) {
    read.reading = {EdeReading::Kind::Strict, ';', *start - 1, *start + 1};
    ReadStrict(read, sink, lines, *start);
  } else if (const std::optional<std::size_t> titles = FindEdeTitleLine(lines)) {
    // The title line's index t is reported as line t+1, with data from line t+2.
    read.reading = {EdeReading::Kind::ColumnTitles, DetectEdeSeparator(lines[*titles]), *titles + 1, *titles + 2};
    ReadByTitles(read, sink, lines, *titles);
  } else {
    read.status = EdeStatus::NoMandatoryLine;
    return read;
  }
  // No data lines is reported ahead of no kept objects; a file with both problems says
  // NoDataLines.
  if (read.dataLines == 0) {
    read.status = EdeStatus::NoDataLines;
  } else if (sink.kept == 0) {
    read.status = EdeStatus::NoKnownObjects;
  }
  return read;
}

EdeRead ParseEde(std::string_view bytes) {
  std::vector<TBACnet_Var> objects;
  // Each object passed to the callback is copied into the vector, which becomes read.objects.
  EdeRead read = ParseEdeEach(bytes, [&objects](const TBACnet_Var& v) { objects.push_back(v); });
  read.objects = std::move(objects);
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

EdeRead ReadEdeFileEach(const std::filesystem::path& file, const std::function<void(const TBACnet_Var&)>& take) {
  // The bytes are read where they are parsed, without a copy into a string.
  const Expected<FileBytes, int> bytes = ReadFileInto(file, std::malloc, std::free);
  if (!bytes) {
    EdeRead read;
    read.status = EdeStatus::Unreadable;
    return read;
  }
  // The buffer is freed when this function returns, after ParseEdeEach has passed every object to
  // `take`.
  const std::unique_ptr<char, decltype(&std::free)> owner(bytes->data, &std::free);
  return ParseEdeEach(std::string_view(bytes->data, bytes->size), take);
}

std::string EdeStatusMessage(const EdeRead& read, const std::filesystem::path& file) {
  const std::string name = file.string();
  switch (read.status) {
    case EdeStatus::Objects:
      return {};
    case EdeStatus::Unreadable:
      return AddedText(Added::EdeFileUnreadable, name);
    case EdeStatus::TooFewLines:
      return AddedText(Added::EdeFileTooShort, name);
    case EdeStatus::NoMandatoryLine:
      return AddedText(Added::EdeFileNoTitles, name);
    case EdeStatus::NoDataLines:
      return AddedText(Added::EdeFileNoObjects, name);
    case EdeStatus::NoKnownObjects:
      // The number of data lines read goes into the message with the file name.
      return AddedText(Added::EdeFileNoKnownObjects, name, read.dataLines);
  }
  return {};
}

std::string EdeReadingText(const EdeReading& reading) {
  switch (reading.kind) {
    case EdeReading::Kind::None:
      return std::string(AddedText(Added::EdeReadingNone));
    case EdeReading::Kind::Strict:
      return AddedText(Added::EdeReadingStrict, reading.line, reading.dataStart);
    case EdeReading::Kind::ColumnTitles: {
      // Any separator other than comma or tab is reported as a semicolon.
      const Added separator = reading.separator == ','    ? Added::EdeCommaSeparated
                              : reading.separator == '\t' ? Added::EdeTabSeparated
                                                          : Added::EdeSemicolonSeparated;
      return AddedText(Added::EdeReadingTitles, AddedText(separator), reading.line);
    }
  }
  return {};
}

std::string EdeDropReasonText(const EdeDropped& dropped) {
  if (dropped.reason == EdeDropReason::TypeNotANumber) return AddedText(Added::EdeTypeNotANumber, dropped.objectType);
  return AddedText(Added::EdeTypeNotAccepted, dropped.objectType);
}

std::optional<TextId> CheckEdeDeviceAddress(std::string_view address, std::int32_t bacnetType) {
  if (bacnetType == 0) {
    Ipv4Bytes bytes{};
    if (ParseIpAddress(address, bytes)) return TextId{716};
  } else if (bacnetType == 1) {
    // With BACnet type 1 the address must be a number from 0 to 254; "255" or "-1" gives text 717.
    // Other types besides 0 and 1 are not checked.
    const std::optional<std::int32_t> station = ParseNumber(address);
    if (!station || *station < 0 || *station > 254) return TextId{717};
  }
  return std::nullopt;
}

}  // namespace kp
