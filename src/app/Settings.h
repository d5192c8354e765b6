#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace kp {

// The values remembered between runs in Tessarin.xml beside the executable.
struct Settings {
  std::string projectName;
  std::string lastIpAddress = "192.168.2.205";
  std::string languageName = "English";
  bool enableInternet = false;
  bool enableUpdate = false;
  std::string edeFolder;
  std::string gaFolder;  // where the last KNX group address export was chosen

  bool operator==(const Settings&) const = default;
};

// Reads the settings file. Each value is read on its own and takes its default when its element is missing;
// a missing file or one that is not well-formed XML gives every default. An EDE or group address folder of
// blanks only is read as empty.
Settings ReadSettings(const std::filesystem::path& file);

// Replaces the settings file atomically with all six groups. Returns an error text on failure.
std::optional<std::string> WriteSettings(const std::filesystem::path& file, const Settings& settings);

}  // namespace kp
