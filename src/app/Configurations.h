#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/Text.h"

namespace kp {

enum class CreateConfigurationResult {
  Created,
  EmptyName,      // message 107
  AlreadyExists,  // message 106
  InvalidName,    // message 105: the folder cannot be created under the configurations folder
};

// True when `name` can name a configuration folder: not empty, no path separator, and no leading "." (a name
// that would leave the configurations folder, as "." or "..", or be hidden from the open dialog). Applied to
// new names and to the name remembered from the last session alike.
bool IsConfigurationName(std::string_view name);

// The configuration that `folder` names, as given on the command line: a plain name of a configuration in
// `projectsRoot`, or the path of a folder directly inside `projectsRoot`. Nothing when it names no existing
// configuration there (configurations live only in PROJECTS).
std::optional<std::string> ConfigurationOfFolder(const std::filesystem::path& projectsRoot,
                                                 const std::filesystem::path& folder);

// Creates the folder `projectsRoot`/`name` and its `bin` sub-folder. The name is used exactly as typed.
// A name that would leave the configurations folder (a separator, "." or "..") or that would be hidden
// from the open dialog (a leading ".") is refused, and so is a name that matches an existing folder but
// for letter case, since the open dialog looks names up without regard to case.
CreateConfigurationResult CreateConfiguration(const std::filesystem::path& projectsRoot, const std::string& name);

// The configurations in `projectsRoot`: every sub-folder except hidden ones, sorted by name without regard
// to letter case (ties broken by the exact name, so the order is stable).
std::vector<std::string> ListConfigurations(const std::filesystem::path& projectsRoot);

// Position of `name` in `names`, compared without regard to letter case, or -1.
int SearchConfiguration(const std::vector<std::string>& names, std::string_view name);


}  // namespace kp
