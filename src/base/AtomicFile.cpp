#include "base/AtomicFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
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

std::optional<std::string> ReadWholeFile(const std::filesystem::path& path) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream buffer;
  buffer << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return buffer.str();
}

}  // namespace kp
