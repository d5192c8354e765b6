#pragma once

#include <array>
#include <filesystem>
#include <string>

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

// The program's folders and the open configuration. A configuration is open exactly when `projectDir` is
// not empty; then it is `projectsRoot` / `projectName`.
struct Workspace {
  std::filesystem::path programDir;
  std::filesystem::path masterDir;
  std::filesystem::path projectsRoot;
  std::filesystem::path languageDir;
  std::string projectName;
  std::filesystem::path projectDir;
  std::array<std::filesystem::path, kConfigurationFileNames.size()> files;  // see SetFiles

  // The folders of a program installed in `programDir`; no configuration open.
  static Workspace ForProgramDir(const std::filesystem::path& programDir);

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
  std::filesystem::path SettingsPath() const { return programDir / "Tessarin.xml"; }
};

}  // namespace kp
