#include "base/XmlFile.h"

#include <algorithm>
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
  if (bytes.starts_with("\xEF\xBB\xBF") || !IsValidUtf8(bytes)) {
    decoded = DecodeTextFile(bytes);
    text = decoded;
  }
  const pugi::xml_parse_result result = doc.load_buffer(
      text.data(), text.size(), pugi::parse_default | pugi::parse_ws_pcdata_single, pugi::encoding_utf8);
  if (!result) {
    LoadError error{.file = file, .kind = LoadFault::NotWellFormed, .fault = result.description()};
    const auto offset = static_cast<std::size_t>(std::max<std::ptrdiff_t>(result.offset, 0));
    const std::string_view before = text.substr(0, std::min(offset, text.size()));
    error.line = static_cast<std::size_t>(std::count(before.begin(), before.end(), '\n')) + 1;
    const std::size_t lineStart = before.rfind('\n');
    error.column = lineStart == std::string_view::npos ? before.size() + 1 : before.size() - lineStart;
    read.error = std::move(error);
    doc.reset();
  }
  return read;
}

XmlFileRead ReadXmlFile(const std::filesystem::path& file, pugi::xml_document& doc) {
  doc.reset();
  std::error_code code;
  if (!std::filesystem::exists(file, code)) return {};
  const std::optional<std::string> bytes = ReadWholeFile(file);
  if (!bytes) return {.found = true, .error = LoadError{.file = file, .fault = "the file cannot be read"}};
  return ParseXmlText(*bytes, file, doc);
}

pugi::xml_node RootOf(const pugi::xml_document& doc) { return doc.document_element(); }

pugi::xml_node StartDocument(pugi::xml_document& doc, const char* root, std::string_view comment) {
  doc.reset();
  pugi::xml_node element = doc.append_child(root);
  if (!comment.empty()) doc.append_child(pugi::node_comment).set_value(std::string(comment).c_str());
  return element;
}

std::string DocumentText(const pugi::xml_document& doc) {
  std::ostringstream out;
  doc.save(out, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
  return out.str();
}

std::optional<std::string> SaveDocument(const pugi::xml_document& doc, const std::filesystem::path& file) {
  return WriteFileAtomically(file, DocumentText(doc));
}

}  // namespace kp
