/*
 * Test helpers for files. TempDir makes a randomly named folder under the system temporary folder
 * and deletes it with its content when it goes out of scope; the free functions write, read and
 * locate files for tests.
 */
#include "support/TempDir.h"

#include <fstream>
#include <random>
#include <sstream>

namespace kp::test {

TempDir::TempDir() {
  std::random_device random;
  for (;;) {
    path_ = std::filesystem::temp_directory_path() / ("kp40318-test-" + std::to_string(random()));
    // create_directory returns false when the name is already taken, so another random name is
    // tried until one is new.
    if (std::filesystem::create_directory(path_)) break;
  }
}

TempDir::~TempDir() {
  std::error_code error;
  // Owner rights are added first so a folder a test made read-only can still be removed; errors go
  // into error, so the destructor does not throw.
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, error);
  std::filesystem::remove_all(path_, error);
}

std::filesystem::path WriteFile(const std::filesystem::path& path, std::string_view bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return path;
}

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}

std::optional<std::filesystem::path> SharedDataDir() {
  const std::filesystem::path dir{KP_SHARED_DATA_DIR};
  std::error_code error;
  if (std::filesystem::is_directory(dir, error)) return std::filesystem::canonical(dir, error);
  return std::nullopt;
}

}  // namespace kp::test
