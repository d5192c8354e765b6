#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace pugi {
class xml_document;
}

namespace kp {

// How far a written file must be on the disk before it replaces the old one.
enum class Durability {
  Synced,       // flushed to the disk first: a configuration or settings file survives a power cut
  Rebuildable,  // not flushed: a file derived from others (bank images) that can be rebuilt at any time
};

// Writes `bytes` to a temporary file in the target's folder and renames it over `path`, so a crash or a
// full disk never leaves a half-written file. Returns an error text, or nothing on success.
std::optional<std::string> WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes,
                                               Durability durability = Durability::Synced);

// Serialises `doc` with pugixml's `flags` (default: no declaration, no indentation) and writes it atomically.
std::optional<std::string> SaveXmlAtomically(const pugi::xml_document& doc, const std::filesystem::path& path,
                                             unsigned flags, const char* indent = "");

// Reads a whole file; nothing when it cannot be opened or read.
std::optional<std::string> ReadWholeFile(const std::filesystem::path& path);

}  // namespace kp
