#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/TextId.h"

namespace kp {

// Reading BACnet EDE files (engineering data exchange): a device maker's list of the objects of a device.
// The reader keeps the objects that the BACnet point table knows and gives each of them the initial marks of
// the import window.
//
// Two readings. The strict one is the layout of the format: semicolon-separated, a line "# mandatory ..."
// two lines above the data. It decides whenever it finds that line. A file without it (many tools write no
// marks, separate by commas, or write the title "keyname" without the "#") is read by its column titles: the
// first line whose first field is "keyname" gives the separator (";", "," or TAB) and maps the columns by
// their titles; its fields may be quoted.

// One object of an EDE file, fields in the order of the file's columns 1 to 16, then the marks of the
// import window.
struct TBACnet_Var {
  std::string keyname;                    // column 1
  std::int32_t device_obj_instance = -1;  // column 2; -1 when not a number
  std::string object_name;                // column 3
  std::int32_t object_type = -1;          // column 4 (BACnet object type); -1 when not a number
  std::int32_t object_instance = -1;      // column 5; -1 when not a number
  std::string description;                // column 6
  std::string present_value_default;      // column 7
  std::string min_present_value;          // column 8
  std::string max_present_value;          // column 9
  bool commandable = false;               // column 10 ("Y"), or by object type when the column is empty
  bool support_COV = false;               // column 11 ("Y")
  std::string hi_limit;                   // column 12
  std::string low_limit;                  // column 13
  std::string stete_text_reference;       // column 14
  std::string unit_code;                  // column 15
  std::string vendor_specific_address;    // column 16
  bool import = false;                    // chosen for the import
  bool read = false;                      // goes into the read table
  bool write = false;                     // goes into the write table

  bool operator==(const TBACnet_Var&) const = default;
};

// The number of columns of an EDE data line.
inline constexpr std::size_t kEdeColumns = 16;

// Why a file gave no objects, or that it gave some.
enum class EdeStatus {
  Objects,          // at least one object was kept
  Unreadable,       // the file could not be opened or read
  TooFewLines,      // fewer than seven lines
  NoMandatoryLine,  // neither a line "# mandatory ..." nor a column-title line "keyname"
  NoDataLines,      // nothing but blank lines after the column titles
  NoKnownObjects,   // data lines, but none of an object type the point table knows
};

// Which reading found the data.
struct EdeReading {
  enum class Kind {
    None,          // neither reading found a data start
    Strict,        // the line of mandatory marks
    ColumnTitles,  // the column-title line "keyname"
  };
  Kind kind = Kind::None;
  char separator = ';';
  std::size_t line = 0;       // 1-based: the line of marks (Strict) or of column titles (ColumnTitles)
  std::size_t dataStart = 0;  // 1-based: the first line read as data

  bool operator==(const EdeReading&) const = default;
};

// Why a data line gave no object.
enum class EdeDropReason {
  TypeNotANumber,   // the object-type column is not a number
  TypeNotAccepted,  // a number, but not an object type the BACnet table accepts
};

// One data line that gave no object.
struct EdeDropped {
  std::size_t line = 0;  // 1-based line of the file
  EdeDropReason reason = EdeDropReason::TypeNotAccepted;
  std::string objectType;  // the object-type column as read

  bool operator==(const EdeDropped&) const = default;
};

// What reading an EDE file gave: the kept objects in file order, the dropped lines, the reading and the
// status.
struct EdeRead {
  std::vector<TBACnet_Var> objects;
  std::vector<EdeDropped> dropped;
  EdeReading reading;
  EdeStatus status = EdeStatus::Objects;
  std::size_t dataLines = 0;     // non-blank lines from the data start on
  std::size_t droppedLines = 0;  // of those, lines dropped for their object type (dropped.size())

  bool Ok() const { return status == EdeStatus::Objects; }
};

// Reads the bytes of an EDE file: a byte-order mark selects UTF-8, UTF-16 LE or UTF-16 BE; without one the
// bytes are UTF-8 when valid, else Windows-1252. Lines end with CR, LF or CR LF. Linear in the size.
EdeRead ParseEde(std::string_view bytes);
// Reads an EDE file from disk (Unreadable when it cannot be read).
EdeRead ReadEdeFile(const std::filesystem::path& file);

// The same, handing each kept object to `take` in file order instead of keeping it, for readers of large
// files that keep few of them: the object handed over is reused for the next line, so `take` copies what it
// keeps. The result holds no objects; its status, counts and dropped lines are those of ParseEde.
EdeRead ParseEdeEach(std::string_view bytes, const std::function<void(const TBACnet_Var&)>& take);
EdeRead ReadEdeFileEach(const std::filesystem::path& file, const std::function<void(const TBACnet_Var&)>& take);

// The message for a read that gave no objects (naming the file); empty for EdeStatus::Objects.
std::string EdeStatusMessage(const EdeRead& read, const std::filesystem::path& file);
// Which reading was used, for the user: "read as comma-separated, column titles on line 6".
std::string EdeReadingText(const EdeReading& reading);
// Why a line was dropped, for the user: "object type 8 is not one the BACnet table accepts".
std::string EdeDropReasonText(const EdeDropped& dropped);

// The building blocks, for tests and other readers.

// The 0-based index of the first data line among `lines`, or nothing when no line marks the column titles:
// line 7 when it is "# mandatory ...", else two lines after the last such line ("mandatory" in lower case,
// blanks around "#" and around the rest allowed). The index may lie beyond the last line.
std::optional<std::size_t> FindEdeDataStart(const std::vector<std::string_view>& lines);

// The 16 fields of a data line, each without surrounding blanks: field k (1..15) lies before the k-th ";",
// empty when that ";" is missing; field 16 is the rest after the last of those ";" (the whole line when it has
// none), with one trailing ";" removed. The views point into `line`.
std::array<std::string_view, kEdeColumns> SplitEdeLine(std::string_view line);

// The object of a data line with its initial marks (import and read set, write = commandable), or nothing
// when its object type is not one the point table knows.
std::optional<TBACnet_Var> EdeObjectFromLine(std::string_view line);
// The same from the 16 fields of a line (each taken without surrounding blanks, then without the double
// quotes that enclose it whole).
std::optional<TBACnet_Var> EdeObjectFromFields(const std::array<std::string_view, kEdeColumns>& fields);

// The second reading's pieces.

// The 0-based index of the column-title line: the first line whose first field, after an optional "#" and
// blanks, is "keyname" in any letter case (quoted or not); nothing when there is none.
std::optional<std::size_t> FindEdeTitleLine(const std::vector<std::string_view>& lines);
// The separator of the column-title line: the first ";", "," or TAB after the title "keyname"; ";" when none.
char DetectEdeSeparator(std::string_view titleLine);
// The fields of a line separated by `separator`, with double-quote quoting: a field that begins (after
// blanks) with a quote runs to the closing quote and may hold the separator; "" inside stands for one quote.
// Unquoted fields are taken without surrounding blanks. An unclosed quote runs to the end of the line.
std::vector<std::string> SplitQuotedLine(std::string_view line, char separator);
// For each of the 16 fields, the 0-based column of the title line that holds it, or -1: a column whose
// title is a known one of the field (spelling variants such as "device obj.-instance" and
// "device-object-instance" alike), else the column at the field's own position when its title is none of
// the known ones.
std::array<int, kEdeColumns> MapEdeColumns(const std::vector<std::string>& titles);

// True for the object types the BACnet point table knows: 0-5, 13, 14, 19, 21-23, 45, 46, 48.
bool IsImportableObjectType(std::int32_t objectType);
// True for the object types commandable by default when the settable column is empty:
// 1, 2, 4, 5, 14, 19, 30, 45, 46, 48.
bool IsCommandableByDefault(std::int32_t objectType);

// The device address check of the import window's OK: nothing when `address` suits the BACnet type
// (0: an IPv4 address accepted by ParseIpAddress, 1: an MS/TP station 0 to 254, others: anything), else the
// message to show: 716 for type 0, 717 for type 1.
std::optional<TextId> CheckEdeDeviceAddress(std::string_view address, std::int32_t bacnetType);

}  // namespace kp
