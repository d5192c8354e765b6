#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace kp::test {

// A fresh folder under the system's temporary folder, removed with its content on destruction.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& Path() const { return path_; }
  std::filesystem::path operator/(std::string_view name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

// Writes a file (creating its folder); returns its path.
std::filesystem::path WriteFile(const std::filesystem::path& path, std::string_view bytes);
// Reads a whole file; empty when it does not exist.
std::string ReadFile(const std::filesystem::path& path);

// The folder of real-world sample files beside the project, or nothing when it is absent.
std::optional<std::filesystem::path> SharedDataDir();

}  // namespace kp::test
