#pragma once

#include <array>
#include <filesystem>
#include <string>
#include <vector>

namespace kp {

// File names of a configuration folder, in their fixed order. The first, second and eighteenth are the
// files of this product; the others belong to the editors of the sibling converters.
inline constexpr std::array<const char*, 20> kConfigurationFileNames = {"ParGen.xml",
                                                                        "BACnet_Master_Access.xml",
                                                                        "Modbus_Master_Access.xml",
                                                                        "Modbus_TCP_Master_Access.xml",
                                                                        "CAN_Receive_Frames.xml",
                                                                        "CAN_Send_Frames.xml",
                                                                        "CAN_Receive_Info.xml",
                                                                        "CAN_Send_Info.xml",
                                                                        "CANopen_SDO_Server.xml",
                                                                        "CANopen_SDO_Client.xml",
                                                                        "CANopen_PDO_Access.xml",
                                                                        "DeviceNet_Master_Network.xml",
                                                                        "DeviceNet_Master_Define_Offset.xml",
                                                                        "NMEA_2000_Receive.xml",
                                                                        "NMEA_2000_Transmit.xml",
                                                                        "J1939_Receive.xml",
                                                                        "J1939_Transmit.xml",
                                                                        "KNX_SetAccess.xml",
                                                                        "SNMP_Trap.xml",
                                                                        "DMX_Default_Values.xml"};

// The folders of the user's environment that decide where an installed program keeps its data.
struct UserFolders {
  std::string xdgDataHome;  // $XDG_DATA_HOME; used only when it is an absolute path
  std::string home;         // $HOME
  static UserFolders FromEnvironment();
};

// The per-user data folder: $XDG_DATA_HOME/kp40318, else $HOME/.local/share/kp40318 (empty when neither is
// known).
std::filesystem::path PerUserDataDir(const UserFolders& user);

// The shipped data of an installed program (`<prefix>/share/kp40318` beside `<prefix>/bin`): empty when the
// program does not run from an installation, as in a build folder or a portable copy.
std::filesystem::path InstalledShareDir(const std::filesystem::path& programDir);

// True when a file can be created in `dir` (tried with a probe file that is removed again).
bool IsWritableFolder(const std::filesystem::path& dir);

// Where the program keeps PROJECTS, LANGUAGE, MASTER, Tessarin.xml and the updater's job: the program folder
// itself when it is writable and not an installation (portable use, as the converter's tools always did);
// otherwise the per-user data folder.
std::filesystem::path ChooseDataDir(const std::filesystem::path& programDir, bool programDirWritable,
                                    const std::filesystem::path& installedShareDir, const UserFolders& user);

// The program's folders and the open configuration. A configuration is open exactly when `projectDir` is
// not empty; then it is `projectsRoot` / `projectName`.
struct Workspace {
  std::filesystem::path programDir;  // where the programs are (the updater is started from here)
  std::filesystem::path dataDir;     // where the data folders, the settings and the updater's job are
  std::filesystem::path masterDir;
  std::filesystem::path projectsRoot;
  std::filesystem::path languageDir;
  std::filesystem::path shippedLanguageDir;  // the installed language files; empty when not installed
  std::string projectName;
  std::filesystem::path projectDir;
  std::array<std::filesystem::path, kConfigurationFileNames.size()> files;  // see SetFiles

  // The folders of a program in `programDir` that keeps its data there (portable use); no configuration open.
  static Workspace ForProgramDir(const std::filesystem::path& programDir);
  // The folders of a program in `programDir` with its data in `dataDir` and, when installed, its shipped
  // language files in `shareDir`/LANGUAGE; no configuration open.
  static Workspace ForProgram(const std::filesystem::path& programDir, const std::filesystem::path& dataDir,
                              const std::filesystem::path& shareDir);
  // The folders chosen as ChooseDataDir says, from the real environment.
  static Workspace Locate(const std::filesystem::path& programDir);

  // Creates MASTER, PROJECTS and LANGUAGE where they are missing (one level; failures are not reported).
  void CreateFolders() const;

  bool IsOpen() const { return !projectDir.empty(); }

  // Makes `name` the open configuration; an empty name closes it. Recomputes the file paths.
  void OpenConfiguration(const std::string& name);

  // Recomputes the twenty file paths from `projectDir`.
  void SetFiles();

  std::filesystem::path ParGenPath() const { return files[0]; }
  std::filesystem::path BACnetAccessPath() const { return files[1]; }
  std::filesystem::path KnxAccessPath() const { return files[17]; }
  std::filesystem::path SettingsPath() const { return dataDir / "Tessarin.xml"; }
  // The language folders in the order a language is looked up: the user's, then the installed one.
  std::vector<std::filesystem::path> LanguageDirs() const;
};

}  // namespace kp
