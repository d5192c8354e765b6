/*
 * Decides where the program's data lives and derives every folder and configuration file path from
 * that choice. Locate gathers the facts (the installed share folder, whether the program folder is
 * writable, and the XDG and HOME variables), ChooseDataDir picks the data folder, and ForProgram
 * fills a Workspace from it. OpenConfiguration and SetFiles keep the open configuration and its
 * twenty file paths in step.
 */
#include "app/Workspace.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <system_error>

namespace kp {

UserFolders UserFolders::FromEnvironment() {
  const auto variable = [](const char* name) {
    // An unset variable and an empty one both give an empty string, which PerUserDataDir treats as
    // unknown.
    const char* value = std::getenv(name);
    return value == nullptr ? std::string{} : std::string(value);
  };
  return {variable("XDG_DATA_HOME"), variable("HOME")};
}

std::filesystem::path PerUserDataDir(const UserFolders& user) {
  // A relative XDG_DATA_HOME is invalid and ignored, as the XDG base directories say.
  if (!user.xdgDataHome.empty() && std::filesystem::path(user.xdgDataHome).is_absolute()) {
    return std::filesystem::path(user.xdgDataHome) / "kp40318";
  }
  if (!user.home.empty()) return std::filesystem::path(user.home) / ".local" / "share" / "kp40318";
  return {};
}

std::filesystem::path InstalledShareDir(const std::filesystem::path& programDir) {
  const std::filesystem::path share = programDir.parent_path() / "share" / "kp40318";
  std::error_code error;
  // Both tests must hold: a program in ".../bin" with no share folder beside it, or a folder not
  // named bin, counts as not installed, and a failing directory test counts as absent.
  if (programDir.filename() == "bin" && std::filesystem::is_directory(share, error)) return share;
  return {};
}

bool IsWritableFolder(const std::filesystem::path& dir) {
  // The process id in the probe's name keeps two running instances from sharing one probe file.
  const std::filesystem::path probe = dir / (".kp40318-write-probe." + std::to_string(::getpid()));
  bool writable = false;
  {
    std::ofstream out(probe, std::ios::binary | std::ios::trunc);
    writable = out.is_open() && static_cast<bool>(out << 'x') && static_cast<bool>(out.flush());
  }
  std::error_code error;
  std::filesystem::remove(probe, error);
  return writable;
}

std::filesystem::path ChooseDataDir(const std::filesystem::path& programDir, bool programDirWritable,
                                    const std::filesystem::path& installedShareDir, const UserFolders& user) {
  if (programDirWritable && installedShareDir.empty()) return programDir;
  const std::filesystem::path perUser = PerUserDataDir(user);
  return perUser.empty() ? programDir : perUser;
}

Workspace Workspace::ForProgramDir(const std::filesystem::path& programDir) {
  return ForProgram(programDir, programDir, {});
}

Workspace Workspace::ForProgram(const std::filesystem::path& programDir, const std::filesystem::path& dataDir,
                                const std::filesystem::path& shareDir) {
  Workspace ws;
  ws.programDir = programDir;
  ws.dataDir = dataDir;
  ws.masterDir = dataDir / "MASTER";
  ws.projectsRoot = dataDir / "PROJECTS";
  ws.languageDir = dataDir / "LANGUAGE";
  if (!shareDir.empty()) ws.shippedLanguageDir = shareDir / "LANGUAGE";
  ws.SetFiles();
  return ws;
}

Workspace Workspace::Locate(const std::filesystem::path& programDir) {
  const std::filesystem::path share = InstalledShareDir(programDir);
  // The program folder is probed only when it is not installed, so no probe file is written into
  // an installation.
  const bool writable = share.empty() && IsWritableFolder(programDir);
  const std::filesystem::path dataDir = ChooseDataDir(programDir, writable, share, UserFolders::FromEnvironment());
  return ForProgram(programDir, dataDir, share);
}

std::vector<std::filesystem::path> Workspace::LanguageDirs() const {
  std::vector<std::filesystem::path> dirs{languageDir};
  if (!shippedLanguageDir.empty()) dirs.push_back(shippedLanguageDir);
  return dirs;
}

void Workspace::CreateFolders() const {
  std::error_code error;
  // The subfolders are made one level deep, so dataDir must exist first; the program folder
  // already exists.
  if (dataDir != programDir) std::filesystem::create_directories(dataDir, error);
  for (const auto& dir : {masterDir, projectsRoot, languageDir}) {
    std::filesystem::create_directory(dir, error);
  }
}

void Workspace::OpenConfiguration(const std::string& name) {
  projectName = name;
  projectDir = name.empty() ? std::filesystem::path{} : projectsRoot / name;
  SetFiles();
}

void Workspace::SetFiles() {
  for (std::size_t i = 0; i < files.size(); ++i) {
    files[i] = projectDir.empty() ? std::filesystem::path{} : projectDir / kConfigurationFileNames[i];
  }
}

}  // namespace kp
