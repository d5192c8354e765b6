// kp40318 validate PROJECT_DIR [--language-file FILE]: loads the files of a configuration the way their
// windows load them and runs the validation each window runs on OK.
#include <CLI/CLI.hpp>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <utility>

#include "app/Workspace.h"
#include "bacnet/BacnetAccess.h"
#include "cli/CheckCan.h"
#include "cli/CheckCanopen.h"
#include "cli/CheckDeviceNet.h"
#include "cli/CheckDmx.h"
#include "cli/CheckModbus.h"
#include "cli/CheckNmeaJ1939.h"
#include "cli/CheckSnmp.h"
#include "cli/Cli.h"
#include "cli/FileChecks.h"
#include "knx/KnxAccess.h"
#include "lang/TextTable.h"
#include "params/ParGen.h"
#include "table/TableDocument.h"

namespace kp::cli {
namespace {

// A missing or unreadable ParGen.xml is returned as it stands. Only a loaded file is validated,
// and the TextId of a failure is looked up in the chosen language for the message.
FileCheck CheckParGen(const Workspace& project, const TextTable& texts) {
  const ParGenLoad load = LoadParGen(project.ParGenPath());
  FileCheck check = Check(load.found, load.error);
  if (check.outcome != FileCheck::Outcome::Passed) return check;
  if (const std::optional<TextId> error = ValidateCommParameters(load.params)) {
    return {FileCheck::Outcome::Failed, texts.Text(error->index), {}};
  }
  return check;
}

FileCheck CheckKnxAccess(const Workspace& project, const TextTable& texts) {
  // The KNX document binds no table in its first slot and the KNX point table in its second.
  PointTable table(KnxWriteSchema());
  TableDocument document(KnxAccessBinding(), {nullptr, &table});
  document.Load(project.KnxAccessPath());
  FileCheck check = CheckDocument(document);
  if (check.outcome != FileCheck::Outcome::Passed) return check;
  // Failed keeps the capacity note that CheckDocument put on the passing load.
  return Failed(std::move(check), ValidateKnxAccess(table), texts);
}

// The BACnet table is keyed and checked by the BACnet type of ParGen.xml, as the window reads it at opening
// (BACnet/IP when it cannot be read).
FileCheck CheckBacnetAccess(const Workspace& project, const TextTable& texts) {
  BacnetAccessTable tables(ReadBacnetType(project.ParGenPath()).value_or(kBacnetIp));
  // One file fills both the read table and the write table. ValidateBacnetAccessTables then checks
  // them together.
  TableDocument document(BacnetAccessBinding(), {&tables.read, &tables.write});
  document.Load(project.BACnetAccessPath());
  FileCheck check = CheckDocument(document);
  if (check.outcome != FileCheck::Outcome::Passed) return check;
  return Failed(std::move(check), ValidateBacnetAccessTables(tables), texts);
}

// The files of a configuration in the order they are checked. A further editor adds its file with a check
// function (cli/FileChecks.h) in a file of its own.
const ProjectFile kProjectFiles[] = {
    {"ParGen.xml", CheckParGen},
    {"KNX_SetAccess.xml", CheckKnxAccess},
    {"BACnet_Master_Access.xml", CheckBacnetAccess},
    {"NMEA_2000_Receive.xml", CheckNmea2000Receive},
    {"NMEA_2000_Transmit.xml", CheckNmea2000Transmit},
    {"J1939_Receive.xml", CheckJ1939Receive},
    {"J1939_Transmit.xml", CheckJ1939Transmit},
    {"CANopen_SDO_Server.xml", CheckCanopenSdoServer},
    {"CANopen_SDO_Client.xml", CheckCanopenSdoClient},
    {"CANopen_PDO_Access.xml", CheckCanopenPdoAccess},
    {"DeviceNet_Master_Network.xml", CheckDeviceNetNetwork},
    {"DeviceNet_Master_Define_Offset.xml", CheckDeviceNetOffsets},
    {"CAN_Receive_Frames.xml", CheckCanReceiveFrames},
    {"CAN_Send_Frames.xml", CheckCanSendFrames},
    {"CAN_Receive_Info.xml", CheckCanReceiveInfo},
    {"CAN_Send_Info.xml", CheckCanSendInfo},
    {"DMX_Default_Values.xml", CheckDmxDefaultValues},
    {"Modbus_Master_Access.xml", CheckModbusRtuAccess},
    {"Modbus_TCP_Master_Access.xml", CheckModbusTcpAccess},
    {"SNMP_Trap.xml", CheckSnmpTrapAccess},
};

struct Options {
  std::string projectDir;
  std::string languageFile;
};

// Applies the language file first, so a bad language file gives exit 2 even when the folder is
// missing. Every file in kProjectFiles is checked, even after one fails. A missing file counts as
// passing. Failures go to stdout, while notes and unreadable files go to stderr.
int RunValidate(const Options& options, Streams& io) {
  TextTable texts;
  texts.LoadDefaultTexts();
  if (!options.languageFile.empty()) {
    if (const auto problem = texts.ApplyLanguageFile(options.languageFile)) {
      io.err << "kp40318: " << *problem << '\n';
      return kExitUsage;
    }
  }
  std::error_code code;
  // The error_code overload keeps a failing status query from throwing. The folder is then
  // reported as missing.
  if (!std::filesystem::is_directory(options.projectDir, code)) {
    io.err << "kp40318: the configuration folder " << options.projectDir << " does not exist\n";
    return kExitUsage;
  }
  Workspace project;
  project.projectDir = options.projectDir;
  project.SetFiles();

  int exit = kExitOk;
  for (const ProjectFile& file : kProjectFiles) {
    const FileCheck check = file.check(project, texts);
    // A note is printed whatever the outcome. CheckDocument sets one only on a passing load, but
    // Failed keeps it.
    if (!check.note.empty()) io.err << "kp40318: " << file.name << ": " << check.note << '\n';
    switch (check.outcome) {
      case FileCheck::Outcome::Missing:
      case FileCheck::Outcome::Passed:
        break;
      case FileCheck::Outcome::Failed:
        io.out << file.name << ": " << check.text << '\n';
        // Exit 2 outranks exit 1. For example, a failing file followed by an unreadable one ends
        // at 2, and an unreadable file followed by a failing one stays at 2.
        if (exit == kExitOk) exit = kExitFailed;
        break;
      case FileCheck::Outcome::Unreadable:
        io.err << "kp40318: " << check.text << '\n';
        exit = kExitUsage;
        break;
    }
  }
  return exit;
}

}  // namespace

// Registers validate. The options are shared with the runner so the parsed values outlive this
// function.
void RegisterValidateCommand(CLI::App& app, Registry& registry) {
  auto options = std::make_shared<Options>();
  CLI::App* command = app.add_subcommand(
      "validate",
      "Check the files of a configuration as their windows do on OK: one line per failing file, the file name "
      "and the message of the window's error box. Exit 0 all pass, 1 a file fails, 2 a folder or file that "
      "cannot be read");
  command->add_option("PROJECT_DIR", options->projectDir, "The configuration folder")->required();
  command->add_option("--language-file", options->languageFile,
                      "A language file applied over the default English texts of the messages");
  registry[command] = [options](Streams& io) { return RunValidate(*options, io); };
}

}  // namespace kp::cli
