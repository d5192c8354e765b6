/*
 * Lists, looks up, checks and creates the configuration folders that sit directly under the
 * projects root. ListConfigurations gives the case-insensitive sorted list that
 * SearchConfiguration scans, and CreateConfiguration uses both to refuse a name that differs from
 * an existing folder only in letter case. IsConfigurationName is the name rule that both
 * ConfigurationOfFolder and CreateConfiguration apply. File-system errors come back through error
 * codes rather than exceptions, and they end as an empty list, as nothing or as a failure result.
 */
#include "app/Configurations.h"

#include <algorithm>

namespace kp {
namespace {

bool IsHiddenName(std::string_view name) { return !name.empty() && name.front() == '.'; }

}  // namespace

std::vector<std::string> ListConfigurations(const std::filesystem::path& projectsRoot) {
  std::vector<std::string> names;
  std::error_code error;
  // Iteration stops quietly on the first error, so a missing or unreadable root gives an empty or
  // shortened list.
  for (std::filesystem::directory_iterator it(projectsRoot, error), end; !error && it != end; it.increment(error)) {
    std::error_code typeError;
    // Plain files are skipped, and an entry whose type cannot be read counts as not a folder.
    if (!it->is_directory(typeError)) continue;
    std::string name = it->path().filename().string();
    if (!IsHiddenName(name)) names.push_back(std::move(name));
  }
  // Example: "abc", "Abc" and "ABD" sort as "Abc", "abc", "ABD". The first two tie without case
  // and fall back to byte order, where 'A' comes before 'a'.
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    if (LessIgnoreCase(a, b)) return true;
    if (LessIgnoreCase(b, a)) return false;
    return a < b;
  });
  return names;
}

// A linear scan that returns the first match, so among names differing only in case the earlier
// one in sorted order wins.
int SearchConfiguration(const std::vector<std::string>& names, std::string_view name) {
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (EqualsIgnoreCase(names[i], name)) return static_cast<int>(i);
  }
  return -1;
}

bool IsConfigurationName(std::string_view name) {
  // The three-character view includes the NUL byte, which a plain literal would end before.
  return !name.empty() && name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos &&
         !IsHiddenName(name);
}

std::optional<std::string> ConfigurationOfFolder(const std::filesystem::path& projectsRoot,
                                                 const std::filesystem::path& folder) {
  std::error_code error;
  std::string name = folder.filename().string();
  // A trailing separator leaves an empty file name, so the name comes from the last real
  // component.
  if (name.empty()) name = folder.parent_path().filename().string();  // "PROJECTS/Plant/"
  if (!IsConfigurationName(name)) return std::nullopt;
  // A bare name has no parent and is only checked for existence. A path must resolve through ".."
  // to the same folder as the root, and the final error test catches a failure of the second
  // canonicalisation, which shares the error code.
  if (folder.has_parent_path()) {
    const std::filesystem::path parent = std::filesystem::weakly_canonical(folder / "..", error);
    if (error || parent != std::filesystem::weakly_canonical(projectsRoot, error) || error) return std::nullopt;
  }
  if (!std::filesystem::is_directory(projectsRoot / name, error)) return std::nullopt;
  return name;
}

CreateConfigurationResult CreateConfiguration(const std::filesystem::path& projectsRoot, const std::string& name) {
  if (name.empty()) return CreateConfigurationResult::EmptyName;
  if (!IsConfigurationName(name)) return CreateConfigurationResult::InvalidName;
  const std::filesystem::path dir = projectsRoot / name;
  std::error_code error;
  // is_directory gives an exact match on a case-sensitive file system, while the listing also
  // catches a case-only match.
  if (std::filesystem::is_directory(dir, error) || SearchConfiguration(ListConfigurations(projectsRoot), name) >= 0) {
    return CreateConfigurationResult::AlreadyExists;
  }
  // Any creation failure, including a folder that appeared in the meantime, is reported as an
  // invalid name.
  if (!std::filesystem::create_directory(dir, error) || error) return CreateConfigurationResult::InvalidName;
  std::filesystem::create_directories(dir / "bin", error);  // a missing bin folder is not reported
  return CreateConfigurationResult::Created;
}

}  // namespace kp
