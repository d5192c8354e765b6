#include "base/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <pugixml.hpp>
#include <random>
#include <sstream>

namespace kp {
namespace {

std::string SystemError() { return std::strerror(errno); }

}  // namespace

std::optional<std::string> WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes,
                                               Durability durability) {
  std::random_device random;
  char suffix[16];
  std::snprintf(suffix, sizeof suffix, ".%08x.tmp", static_cast<unsigned>(random()));
  const std::filesystem::path temp = path.parent_path() / ("." + path.filename().string() + suffix);
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) return "Cannot write " + path.string() + ": " + SystemError();
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      const std::string error = SystemError();
      ::close(fd);
      ::unlink(temp.c_str());
      return "Cannot write " + path.string() + ": " + error;
    }
    done += static_cast<std::size_t>(n);
  }
  const bool synced = durability == Durability::Rebuildable || ::fsync(fd) == 0;
  if (!synced || ::close(fd) != 0) {
    const std::string error = SystemError();
    if (!synced) ::close(fd);
    ::unlink(temp.c_str());
    return "Cannot write " + path.string() + ": " + error;
  }
  if (std::rename(temp.c_str(), path.c_str()) != 0) {
    const std::string error = SystemError();
    ::unlink(temp.c_str());
    return "Cannot replace " + path.string() + ": " + error;
  }
  return std::nullopt;
}

std::optional<std::string> SaveXmlAtomically(const pugi::xml_document& doc, const std::filesystem::path& path,
                                             unsigned flags, const char* indent) {
  std::ostringstream out;
  doc.save(out, indent, flags, pugi::encoding_utf8);
  return WriteFileAtomically(path, out.str());
}

Expected<FileBytes, int> ReadFileInto(const std::filesystem::path& path, void* (*allocate)(std::size_t),
                                      void (*deallocate)(void*)) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return Unexpected(int{errno});
  struct stat info {};
  int error = 0;
  FileBytes bytes;
  if (::fstat(fd, &info) != 0) {
    error = errno;
  } else if (!S_ISREG(info.st_mode)) {
    error = ENOTSUP;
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
