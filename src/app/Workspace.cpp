#include "app/Workspace.h"

namespace kp {

Workspace Workspace::ForProgramDir(const std::filesystem::path& programDir) {
  Workspace ws;
  ws.programDir = programDir;
  ws.masterDir = programDir / "MASTER";
  ws.projectsRoot = programDir / "PROJECTS";
  ws.languageDir = programDir / "LANGUAGE";
  ws.SetFiles();
  return ws;
}

void Workspace::CreateFolders() const {
  for (const auto& dir : {masterDir, projectsRoot, languageDir}) {
    std::error_code error;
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
