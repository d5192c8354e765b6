#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "base/Expected.h"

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

// Reads a whole regular file with one open, one size query and (normally) one read, into memory from
// `allocate(size)` that the caller owns (and frees with the matching `deallocate`) (a file that grows while it is read is read up to the size it had).
// The errno of the failure otherwise: ENOENT or ENOTDIR when there is no such file, ENOTSUP when it is not a
// regular file, ENOMEM when `allocate` gave nothing.
struct FileBytes {
  char* data = nullptr;
  std::size_t size = 0;
};
Expected<FileBytes, int> ReadFileInto(const std::filesystem::path& path, void* (*allocate)(std::size_t),
                                      void (*deallocate)(void*));

}  // namespace kp
