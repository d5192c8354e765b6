#include "base/AtomicFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <pugixml.hpp>
#include <random>
#include <sstream>
#include <vector>

namespace kp {
namespace {

std::string SystemError() { return std::strerror(errno); }

constexpr std::size_t kHexDigits = 8;

bool IsHex(std::string_view text, bool lowerOnly) {
  return std::all_of(text.begin(), text.end(), [lowerOnly](char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (!lowerOnly && c >= 'A' && c <= 'F');
  });
}

// True when `a` and `b` are the same file.
bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// A temporary file being written: open, locked, and still the file its name leads to.
struct Temporary {
  std::filesystem::path target;
  std::filesystem::path path;
  int fd = -1;
};

// Creates and locks a fresh temporary file beside `target`. The lock tells a cleaner in another process that
// the file is in use; a cleaner that took the file between its creation and the lock has removed it, which
// the check of the name afterwards sees, and another name is tried.
std::optional<std::string> CreateTemporary(const std::filesystem::path& target, Temporary& temporary) {
  static thread_local std::mt19937 random{std::random_device{}()};
  temporary.target = target;
  for (int attempt = 0; attempt < 16; ++attempt) {
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, "%.*s%08x%.*s", static_cast<int>(kTemporaryMarker.size()),
                  kTemporaryMarker.data(), static_cast<unsigned>(random()), static_cast<int>(kTemporarySuffix.size()),
                  kTemporarySuffix.data());
    temporary.path = target.parent_path() / ("." + target.filename().string() + suffix);
    const int fd = ::open(temporary.path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return "Cannot write " + target.string() + ": " + SystemError();
    }
    // Where the file system has no locks, the cleaner goes by age instead; the file is used all the same.
    while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) {
    }
    struct stat opened {};
    struct stat named {};
    if (::fstat(fd, &opened) == 0 && ::lstat(temporary.path.c_str(), &named) == 0 && SameFile(opened, named)) {
      temporary.fd = fd;
      return std::nullopt;
    }
    ::close(fd);
  }
  return "Cannot write " + target.string() + ": no free name for a temporary file";
}

std::optional<std::string> FillTemporary(const Temporary& temporary, std::string_view bytes, Durability durability) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(temporary.fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return "Cannot write " + temporary.target.string() + ": " + SystemError();
    }
    done += static_cast<std::size_t>(n);
  }
  if (durability == Durability::Synced && ::fsync(temporary.fd) != 0) {
    return "Cannot write " + temporary.target.string() + ": " + SystemError();
  }
  return std::nullopt;
}

// Closes (and so unlocks) a temporary file, removing it first when it was not renamed.
void Discard(Temporary& temporary, bool renamed) {
  if (temporary.fd < 0) return;
  if (!renamed) ::unlink(temporary.path.c_str());
  ::close(temporary.fd);
  temporary.fd = -1;
}

// True when the temporary file `path`, found in a folder, was left by a writer that is gone.
bool IsStale(const std::filesystem::path& path, TemporaryKind kind, std::chrono::seconds minimumAge, int fd) {
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) return false;
  const bool old = std::time(nullptr) - info.st_mtime > minimumAge.count();
  if (kind == TemporaryKind::Legacy) {
    // Only beside the file it was written for: ".bank1.bin.0123abcd.tmp" next to "bank1.bin".
    const std::string name = path.filename().string();
    const std::string target = name.substr(1, name.size() - 1 - 1 - kHexDigits - kTemporarySuffix.size());
    struct stat targetInfo {};
    return old && ::lstat((path.parent_path() / target).c_str(), &targetInfo) == 0;
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
    // Nobody writes it; it is still the file of that name (not replaced since it was opened).
    struct stat named {};
    return ::lstat(path.c_str(), &named) == 0 && SameFile(info, named);
  }
  return errno != EWOULDBLOCK && old;  // no locks on this file system: by age
}

}  // namespace

TemporaryKind ClassifyTemporaryName(std::string_view name) {
  if (name.size() < 2 || name.front() != '.' || !name.ends_with(kTemporarySuffix)) return TemporaryKind::None;
  name.remove_suffix(kTemporarySuffix.size());
  if (name.size() < kHexDigits + 1) return TemporaryKind::None;
  const std::string_view digits = name.substr(name.size() - kHexDigits);
  const std::string_view rest = name.substr(0, name.size() - kHexDigits);
  if (rest.ends_with(kTemporaryMarker) && rest.size() > kTemporaryMarker.size() + 1 && IsHex(digits, false)) {
    return TemporaryKind::Own;
  }
  if (rest.size() > 2 && rest.back() == '.' && IsHex(digits, true)) return TemporaryKind::Legacy;
  return TemporaryKind::None;
}

std::size_t RemoveStaleTemporaries(const std::filesystem::path& dir, std::chrono::seconds minimumAge) {
  std::size_t removed = 0;
  std::error_code error;
  std::filesystem::directory_iterator entries(dir.empty() ? std::filesystem::path(".") : dir, error);
  for (; !error && entries != std::filesystem::directory_iterator(); entries.increment(error)) {
    const std::filesystem::path& path = entries->path();
    const TemporaryKind kind = ClassifyTemporaryName(path.filename().string());
    if (kind == TemporaryKind::None) continue;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) continue;
    if (IsStale(path, kind, minimumAge, fd) && ::unlink(path.c_str()) == 0) ++removed;
    ::close(fd);
  }
  return removed;
}

std::optional<std::string> WriteFilesAtomically(std::span<const FileToWrite> files, Durability durability) {
  std::vector<std::filesystem::path> folders;
  for (const FileToWrite& file : files) {
    if (std::find(folders.begin(), folders.end(), file.path.parent_path()) == folders.end()) {
      folders.push_back(file.path.parent_path());
    }
  }
  for (const auto& folder : folders) RemoveStaleTemporaries(folder);

  // Every temporary file is written completely before any target changes.
  std::vector<Temporary> temporaries(files.size());
  std::string errors;
  const auto note = [&errors](const std::string& error) {
    if (!errors.empty()) errors += '\n';
    errors += error;
  };
  for (std::size_t i = 0; i < files.size(); ++i) {
    std::optional<std::string> error = CreateTemporary(files[i].path, temporaries[i]);
    // The files of a set are flushed before any is renamed even when they could be rebuilt: renaming over an
    // old file otherwise makes the file system write the new one out during the rename, which stretches the
    // moment in which one target is new and the other still old.
    if (!error)
      error = FillTemporary(temporaries[i], files[i].bytes, files.size() > 1 ? Durability::Synced : durability);
    if (error) {
      note(*error);
      Discard(temporaries[i], false);
    }
  }
  // A target that is a folder would refuse its rename after others were done: refused before any.
  for (const FileToWrite& file : files) {
    struct stat info {};
    if (errors.empty() && ::stat(file.path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
      note("Cannot replace " + file.path.string() + ": " + std::strerror(EISDIR));
    }
  }
  // The old targets are held open across the renames, so that freeing them falls after the last rename and
  // not inside the first one.
  std::vector<int> oldTargets;
  if (errors.empty() && files.size() > 1) {
    for (const FileToWrite& file : files) {
      if (const int fd = ::open(file.path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK); fd >= 0) {
        oldTargets.push_back(fd);
      }
    }
  }
  std::size_t renamed = 0;
  if (errors.empty()) {
    for (; renamed < files.size(); ++renamed) {
      if (std::rename(temporaries[renamed].path.c_str(), files[renamed].path.c_str()) != 0) {
        note("Cannot replace " + files[renamed].path.string() + ": " + SystemError());
        break;
      }
    }
  }
  for (std::size_t i = 0; i < temporaries.size(); ++i) Discard(temporaries[i], i < renamed);
  for (const int fd : oldTargets) ::close(fd);
  if (errors.empty()) return std::nullopt;
  return errors;
}

std::optional<std::string> WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes,
                                               Durability durability) {
  const FileToWrite file{path, bytes};
  return WriteFilesAtomically(std::span(&file, 1), durability);
}

std::optional<std::string> SaveXmlAtomically(const pugi::xml_document& doc, const std::filesystem::path& path,
                                             unsigned flags, const char* indent) {
  std::ostringstream out;
  doc.save(out, indent, flags, pugi::encoding_utf8);
  return WriteFileAtomically(path, out.str());
}

bool IsSymbolicLink(const std::filesystem::path& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

Expected<FileBytes, int> ReadFileInto(const std::filesystem::path& path, void* (*allocate)(std::size_t),
                                      void (*deallocate)(void*), std::uintmax_t maxSize) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return Unexpected(int{errno});
  struct stat info {};
  int error = 0;
  FileBytes bytes;
  if (::fstat(fd, &info) != 0) {
    error = errno;
  } else if (!S_ISREG(info.st_mode)) {
    error = ENOTSUP;
  } else if (static_cast<std::uintmax_t>(info.st_size) > maxSize) {
    error = EFBIG;
  } else {
    const auto size = static_cast<std::size_t>(info.st_size);
    bytes.data = static_cast<char*>(allocate(size == 0 ? 1 : size));
    if (bytes.data == nullptr) error = ENOMEM;
    while (error == 0 && bytes.size < size) {
      const ssize_t n = ::read(fd, bytes.data + bytes.size, size - bytes.size);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) error = errno;
      if (n <= 0) break;  // the file shrank since its size was taken: what was there
      bytes.size += static_cast<std::size_t>(n);
    }
  }
  ::close(fd);
  if (error != 0) {
    if (bytes.data != nullptr) deallocate(bytes.data);
    return Unexpected(int{error});
  }
  return bytes;
}

std::optional<std::string> ReadWholeFile(const std::filesystem::path& path) {
  const Expected<FileBytes, int> bytes = ReadFileInto(path, std::malloc, std::free);
  if (!bytes) return std::nullopt;
  std::string text(bytes->data, bytes->size);
  std::free(bytes->data);
  return text;
}

}  // namespace kp
