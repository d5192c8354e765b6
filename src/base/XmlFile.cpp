/*
 * Loads and saves the XML configuration files through pugixml. ReadXmlFile reads a file's bytes
 * into memory pugixml can own and parses valid UTF-8 in place. Marked or non-UTF-8 input, and
 * failed in-place parses, go to ParseXmlText, which decodes when needed and turns a parse failure
 * into a LoadError with line and column. Read failures become LoadErrors that tell a missing link
 * target, an oversized file and an unreadable one apart, while a plainly absent file is no error.
 * Saving writes the document raw, with no declaration, and hands the text to WriteFileAtomically.
 */
#include "base/XmlFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <pugixml.hpp>
#include <sstream>
#include <system_error>

#include "base/AtomicFile.h"
#include "base/TextDecoding.h"

namespace kp {

std::string LoadError::Message() const {
  std::string where;
  if (row > 0) {
    where = "row " + std::to_string(row) + (section.empty() ? "" : " of " + section) + ": ";
  } else if (line > 0) {
    where = "line " + std::to_string(line) + ", column " + std::to_string(column) + ": ";
  }
  return "Cannot load " + file.string() + ": " + where + fault;
}

namespace {

constexpr std::uintmax_t kMegabyte = std::uintmax_t{1024} * 1024;

// Whitespace-only element texts are kept, so a value of blanks survives a round trip.
constexpr unsigned kParseOptions = pugi::parse_default | pugi::parse_ws_pcdata_single;

}  // namespace

std::string ReplaceUnloadedFileQuestion(const std::filesystem::path& file, std::string_view shown) {
  return file.string() + " could not be loaded when this window opened. Replace it with the " + std::string(shown) +
         "?";
}

XmlFileRead ParseXmlText(std::string_view bytes, const std::filesystem::path& file, pugi::xml_document& doc) {
  XmlFileRead read;
  read.found = true;
  // Valid UTF-8 without a byte-order mark, the common case, is parsed as it stands; anything else is decoded
  // first. Either way pugixml parses a copy of its own.
  std::string decoded;
  std::string_view text = bytes;
  // A marked file also takes the decoding path, which strips the mark.
  if (bytes.starts_with("\xEF\xBB\xBF") || !IsValidUtf8(bytes)) {
    decoded = DecodeTextFile(bytes);
    text = decoded;
  }
  const pugi::xml_parse_result result = doc.load_buffer(text.data(), text.size(), kParseOptions, pugi::encoding_utf8);
  if (!result) {
    LoadError error{.file = file, .kind = LoadFault::NotWellFormed, .fault = result.description()};
    const auto offset = static_cast<std::size_t>(std::max<std::ptrdiff_t>(result.offset, 0));
    const std::string_view before = text.substr(0, std::min(offset, text.size()));
    error.line = static_cast<std::size_t>(std::count(before.begin(), before.end(), '\n')) + 1;
    const std::size_t lineStart = before.rfind('\n');
    error.column = lineStart == std::string_view::npos ? before.size() + 1 : before.size() - lineStart;
    read.error = std::move(error);
    // The partly built tree is dropped, so a failed parse leaves an empty document.
    doc.reset();
  }
  return read;
}

XmlFileRead ReadXmlFile(const std::filesystem::path& file, pugi::xml_document& doc) {
  // Emptied first, so every early return leaves no tree from an earlier load.
  doc.reset();
  // The bytes are read straight into memory that pugixml takes over, so valid UTF-8 (the common case) is
  // parsed where it lies, without a second copy.
  const Expected<FileBytes, int> bytes =
      ReadFileInto(file, pugi::get_memory_allocation_function(), pugi::get_memory_deallocation_function(),
                   kMaxConfigurationFileSize);
  if (!bytes) {
    const int code = bytes.error();
    // A link to a missing target fails like an absent file. It is reported as an error instead of
    // being treated as not found.
    if ((code == ENOENT || code == ENOTDIR) && IsSymbolicLink(file)) {
      std::error_code linkError;
      const std::filesystem::path target = std::filesystem::read_symlink(file, linkError);
      return {.found = true,
              .error = LoadError{.file = file,
                                 .kind = LoadFault::MissingTarget,
                                 .fault = "the file is missing: it is a symbolic link to " + target.string() +
                                          ", which does not exist"}};
    }
    // A plainly absent file gives the default result, with no error.
    if (code == ENOENT || code == ENOTDIR) return {};
    if (code == EFBIG) {
      std::error_code sizeError;
      // The size is only for the message; if it cannot be found, 0 MB is shown.
      const std::uintmax_t size = std::filesystem::file_size(file, sizeError);
      return {.found = true,
              .error = LoadError{.file = file,
                                 .kind = LoadFault::TooLarge,
                                 .fault = "the file is too large for a configuration file (" +
                                          std::to_string(sizeError ? 0 : size / kMegabyte) + " MB; at most " +
                                          std::to_string(kMaxConfigurationFileSize / kMegabyte) + " MB are read)"}};
    }
    std::string fault = "the file cannot be read";
    if (code == ELOOP) {
      fault += " (it is a loop of symbolic links)";
    } else if (code != ENOTSUP) {
      fault += " (" + std::string(std::strerror(code)) + ")";
    }
    return {.found = true, .error = LoadError{.file = file, .kind = LoadFault::Unreadable, .fault = std::move(fault)}};
  }
  const std::string_view text(bytes->data, bytes->size);
  // Here ParseXmlText parses its own copy, so the read buffer is freed afterwards with pugixml's
  // matching deallocation function.
  if (text.starts_with("\xEF\xBB\xBF") || !IsValidUtf8(text)) {
    XmlFileRead read = ParseXmlText(text, file, doc);
    pugi::get_memory_deallocation_function()(bytes->data);
    return read;
  }
  // On success pugixml owns the buffer, so it is not freed here.
  if (doc.load_buffer_inplace_own(bytes->data, bytes->size, kParseOptions, pugi::encoding_utf8)) {
    return {.found = true};
  }
  // Parsing in place changed the buffer; the position of the fault is found on a fresh copy.
  doc.reset();
  const std::optional<std::string> again = ReadWholeFile(file);
  // If the second read fails, the fault is reported without a position.
  if (!again)
    return {.found = true,
            .error = LoadError{.file = file, .kind = LoadFault::Unreadable, .fault = "the file cannot be read"}};
  return ParseXmlText(*again, file, doc);
}

pugi::xml_node RootOf(const pugi::xml_document& doc) { return doc.document_element(); }

pugi::xml_node StartDocument(pugi::xml_document& doc, const char* root, std::string_view comment) {
  doc.reset();
  pugi::xml_node element = doc.append_child(root);
  // The comment is added after the root element, as its sibling at document level.
  if (!comment.empty()) doc.append_child(pugi::node_comment).set_value(std::string(comment).c_str());
  return element;
}

std::string DocumentText(const pugi::xml_document& doc) {
  std::ostringstream out;
  // format_raw writes no indentation or line breaks between elements.
  doc.save(out, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
  return out.str();
}

std::optional<std::string> SaveDocument(const pugi::xml_document& doc, const std::filesystem::path& file) {
  return WriteFileAtomically(file, DocumentText(doc));
}

}  // namespace kp
