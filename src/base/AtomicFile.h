#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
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

// Temporary files are named ".<target>.kp40318-<8 hex digits>.tmp" beside their target, so that they can be
// told from anything else in the folder. The writer holds a lock on its temporary file until the file has
// been renamed over its target (or removed), so a temporary file nobody holds was left by a writer that died.
inline constexpr std::string_view kTemporaryMarker = ".kp40318-";
inline constexpr std::string_view kTemporarySuffix = ".tmp";

enum class TemporaryKind {
  None,    // not a temporary file of this program
  Own,     // ".<target>.kp40318-<8 hex>.tmp"
  Legacy,  // ".<target>.<8 lower-case hex>.tmp", as earlier versions named them (they held no lock)
};
TemporaryKind ClassifyTemporaryName(std::string_view fileName);

// Removes this program's stale temporary files from `dir` and returns how many: those whose writer holds no
// lock on them any more, and, where the file system has no locks, those older than `minimumAge`; files named
// as earlier versions named them (which held no lock) when older than `minimumAge` and lying beside the file
// they were written for. Nothing else in the folder is touched; failures are ignored.
// Every atomic write calls it for its folder first.
std::size_t RemoveStaleTemporaries(const std::filesystem::path& dir,
                                   std::chrono::seconds minimumAge = std::chrono::minutes(1));

// Writes `bytes` to a temporary file in the target's folder and renames it over `path`, so a crash or a
// full disk never leaves a half-written file. Returns an error text, or nothing on success.
std::optional<std::string> WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes,
                                               Durability durability = Durability::Synced);

// One file of a set written together.
struct FileToWrite {
  std::filesystem::path path;
  std::string_view bytes;
};

// Writes files that belong together (the two bank images): every temporary file is written completely
// (and flushed to the disk) first, and only when all of them are complete are they renamed over their
// targets, in the given order.
// When any cannot be written, none of the targets changes; the error text then names every file that
// failed. A kill can still fall between two renames; the readers of such a set check that it belongs
// together.
std::optional<std::string> WriteFilesAtomically(std::span<const FileToWrite> files,
                                                Durability durability = Durability::Synced);

// Serialises `doc` with pugixml's `flags` (default: no declaration, no indentation) and writes it atomically.
std::optional<std::string> SaveXmlAtomically(const pugi::xml_document& doc, const std::filesystem::path& path,
                                             unsigned flags, const char* indent = "");

// Reads a whole file; nothing when it cannot be opened or read.
std::optional<std::string> ReadWholeFile(const std::filesystem::path& path);

// True when `path` is itself a symbolic link (whether or not its target exists).
bool IsSymbolicLink(const std::filesystem::path& path);

// Reads a whole regular file with one open, one size query and (normally) one read, into memory from
// `allocate(size)` that the caller owns (and frees with the matching `deallocate`) (a file that grows while it is read
// is read up to the size it had). The errno of the failure otherwise: ENOENT or ENOTDIR when there is no such file,
// ENOTSUP when it is not a regular file, ENOMEM when `allocate` gave nothing, EFBIG (before anything is read) when it
// is larger than `maxSize`.
struct FileBytes {
  char* data = nullptr;
  std::size_t size = 0;
};
Expected<FileBytes, int> ReadFileInto(const std::filesystem::path& path, void* (*allocate)(std::size_t),
                                      void (*deallocate)(void*), std::uintmax_t maxSize = UINTMAX_MAX);

}  // namespace kp
