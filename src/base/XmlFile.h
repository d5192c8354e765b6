#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "base/Expected.h"
#include "base/Version.h"

namespace pugi {
class xml_document;
class xml_node;
}  // namespace pugi

namespace kp {

// What kind of fault stopped the loading of a file; tests and callers compare this, not the sentence.
enum class LoadFault {
  Unreadable,        // the file exists but cannot be reached or read
  NotWellFormed,     // the XML text itself is broken (line and column say where)
  NoRoot,            // the document has no root element
  MissingSection,    // the element holding a table's rows is absent
  MissingAttribute,  // a row lacks an attribute it cannot be loaded without
  WrongLayout,       // the file holds another table's layout
  BadValue,          // a value the loading needs (a count, an identifier) is not usable
  TooLarge,          // the file is larger than any configuration file (refused before it is read)
  MissingTarget,     // the file is a symbolic link whose target does not exist
};

// The largest configuration file that is read: far beyond any real one (a full point table is about a
// megabyte), and small enough that parsing it (about three times its size) cannot exhaust the memory.
inline constexpr std::uintmax_t kMaxConfigurationFileSize = std::uintmax_t{64} * 1024 * 1024;

// Why a file could not be loaded: the file, the kind of fault, where (a line of the text, or a row of a
// table) and what, in words.
struct LoadError {
  std::filesystem::path file{};
  LoadFault kind = LoadFault::Unreadable;
  std::size_t line = 0;     // 1-based line of a fault in the XML text itself, else 0
  std::size_t column = 0;   // 1-based column on that line
  std::string section{};    // the element that holds the failing row
  std::size_t row = 0;      // 1-based row of the table, or 0 when the fault is not in a row
  std::string attribute{};  // the missing attribute, when that is the fault
  std::string fault{};      // what is wrong, in English

  // One line for the user, e.g. "Cannot load /p/KNX_SetAccess.xml: row 4 of KNX_in_Write: the attribute
  // "Position" is missing" or "Cannot load /p/ParGen.xml: line 3, column 7: start-end tags mismatch".
  std::string Message() const;
};

// The outcome of reading an XML file: not there (not an error), loaded, or a fault.
// The question a window asks before its OK replaces a file that could not be loaded when it opened (the file
// may hold what the window never showed): "FILE could not be loaded when this window opened. Replace it with
// the SHOWN?", where `shown` is "rows shown" or "values shown".
std::string ReplaceUnloadedFileQuestion(const std::filesystem::path& file, std::string_view shown);

// A value, or the reason why a file could not give it.
template <typename T>
using Loaded = Expected<T, LoadError>;

struct XmlFileRead {
  bool found = false;
  std::optional<LoadError> error{};
};

// Reads and parses `file` into `doc`. The bytes are decoded first (byte-order mark, else UTF-8 when valid,
// else Windows-1252), so hand-edited files in a Windows code page keep their characters. Whitespace-only
// element texts are kept, so a value of blanks survives a round trip. A file larger than
// kMaxConfigurationFileSize is refused unread (TooLarge); a symbolic link to a missing file is not taken
// for a missing file (MissingTarget), and neither is a loop of links (Unreadable).
XmlFileRead ReadXmlFile(const std::filesystem::path& file, pugi::xml_document& doc);

// The same for a text already in memory; `file` only names it in errors.
XmlFileRead ParseXmlText(std::string_view bytes, const std::filesystem::path& file, pugi::xml_document& doc);

// The element every reader takes as the root: the document's first element (a declaration or comment
// before it, which this program never writes, is passed over).
pugi::xml_node RootOf(const pugi::xml_document& doc);

// Empties `doc`, then creates the root element `root` followed, at document level, by the comment
// `comment` (none when empty). Returns the root.
pugi::xml_node StartDocument(pugi::xml_document& doc, const char* root, std::string_view comment = kVersionComment);

// The document as the configuration files store it: no declaration, no indentation.
std::string DocumentText(const pugi::xml_document& doc);

// Writes `doc` as DocumentText over `file`, atomically. An error text on failure.
std::optional<std::string> SaveDocument(const pugi::xml_document& doc, const std::filesystem::path& file);

}  // namespace kp
