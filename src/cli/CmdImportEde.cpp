// kp40318 import-ede PROJECT_DIR EDE_FILE --address TEXT [--read-only | --write-only] [--device INSTANCE]:
// imports the objects of an EDE file into the BACnet table of a configuration as the EDE import window does
// with its initial marks, and writes BACnet_Master_Access.xml when both tables then pass the BACnet window's
// OK checks.
#include <CLI/CLI.hpp>
#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "app/Workspace.h"
#include "bacnet/BacnetAccess.h"
#include "bacnet/Ede.h"
#include "bacnet/EdeImport.h"
#include "cli/Cli.h"
#include "cli/FileChecks.h"
#include "lang/TextTable.h"
#include "table/TableDocument.h"

namespace kp::cli {
namespace {

// Used only in messages here; the path that is loaded and saved comes from the workspace's
// BACnetAccessPath.
constexpr const char* kFile = "BACnet_Master_Access.xml";

// CLI11 fills these fields while it parses the command line. The run callback reaches them through
// a shared pointer. readOnly and writeOnly cannot both be set, and device holds a value only when
// --device is given.
struct ImportEdeArguments {
  std::string projectDir;
  std::string edeFile;
  std::string address;
  bool readOnly = false;
  bool writeOnly = false;
  std::optional<std::int32_t> device;
};

// "read table: 3 rows added (rows 1 to 3)".
void PrintTable(std::ostream& out, const char* name, const EdeTablePlacement& placed) {
  // firstRow is zero-based and is printed one-based. For example, placed 3 with firstRow 4 prints
  // "(rows 5 to 7)". With nothing placed, only the count is printed.
  out << name << " table: " << placed.placed << (placed.placed == 1 ? " row" : " rows") << " added";
  if (placed.placed == 1) out << " (row " << placed.firstRow + 1 << ")";
  if (placed.placed > 1) out << " (rows " << placed.firstRow + 1 << " to " << placed.firstRow + placed.placed << ")";
  out << '\n';
}

// Each early return leaves BACnet_Master_Access.xml as it was. Unreadable input gives kExitUsage,
// a failed check gives kExitFailed, and the file is saved only after both tables pass validation.
int RunImportEde(const ImportEdeArguments& args, Streams& io) {
  std::error_code code;
  // With the error_code overload, a path that cannot be examined counts as missing instead of
  // throwing.
  if (!std::filesystem::is_directory(args.projectDir, code)) {
    io.err << "kp40318: the configuration folder " << args.projectDir << " does not exist\n";
    return kExitUsage;
  }
  TextTable texts;
  texts.LoadDefaultTexts();
  Workspace project;
  project.projectDir = args.projectDir;
  // projectDir is set before SetFiles, and ParGenPath and BACnetAccessPath are taken only after
  // it.
  project.SetFiles();
  // The BACnet type as the BACnet window reads it at opening: BACnet/IP, with its message, when unreadable.
  const std::optional<int> type = ReadBacnetType(project.ParGenPath());
  if (!type) io.err << "kp40318: ParGen.xml: " << texts.Text(657) << '\n';
  const int bacnetType = type.value_or(kBacnetIp);

  BacnetAccessTable tables(bacnetType);
  // The document loads into both tables and saves from both, the read table first and the write
  // table second.
  TableDocument document(BacnetAccessBinding(), {&tables.read, &tables.write});
  document.Load(project.BACnetAccessPath());
  // A load that would need the user to confirm a replacement ends the run, because a command line
  // has no one to ask. The load notice is printed, or a generic text when there is none.
  if (document.ReplaceNeedsAsking()) {
    io.err << "kp40318: " << document.LoadNotice().value_or(std::string(kFile) + " cannot be loaded") << '\n';
    return kExitUsage;
  }
  // A capacity notice is only a warning, and the import goes on.
  if (const auto notice = document.CapacityNoticeFor(NoticeReader::CommandLine)) {
    io.err << "kp40318: " << kFile << ": " << *notice << '\n';
  }

  // The import window's initial marks, narrowed by the options. A file may list far more objects than the
  // tables have rows: only those that can still find a row are kept, the others are counted.
  const std::size_t readRoom = tables.read.RowCount() - EdeFreeRow(tables.read);
  // Room is the number of rows from the index EdeFreeRow returns to the end of the table. With 40
  // rows and 35 returned, 5 objects can still be placed.
  const std::size_t writeRoom = tables.write.RowCount() - EdeFreeRow(tables.write);
  std::size_t readWanted = 0;
  std::size_t writeWanted = 0;
  std::size_t otherDevices = 0;
  std::vector<TBACnet_Var> kept;
  // The callback runs once per object read. Objects of other devices are counted and dropped
  // before any marks are considered.
  const EdeRead read = ReadEdeFileEach(args.edeFile, [&](const TBACnet_Var& object) {
    if (args.device && object.device_obj_instance != *args.device) {
      ++otherDevices;
      return;
    }
    const bool toRead = object.read && !args.writeOnly;
    const bool toWrite = object.write && !args.readOnly;
    // An object is kept while at least one of its wanted tables has room. Room is measured against
    // every earlier object that wanted that table, kept or not. With readRoom 2, a third read-only
    // object is dropped, but a read-and-write one is still kept while writeRoom lasts.
    const bool fits = (toRead && readWanted < readRoom) || (toWrite && writeWanted < writeRoom);
    // These counts grow for every object that wants a table, so wanted minus placed below also
    // covers the objects dropped here for lack of room.
    readWanted += toRead ? 1 : 0;
    writeWanted += toWrite ? 1 : 0;
    if (!fits) return;
    TBACnet_Var& v = kept.emplace_back(object);
    // The kept copy carries the marks as the options narrowed them, not as the file gave them.
    v.read = toRead;
    v.write = toWrite;
  });
  // Only an unreadable file stops the run. Any other status that is not Ok is reported as left out
  // after placement.
  if (read.status == EdeStatus::Unreadable) {
    io.err << "kp40318: " << EdeStatusMessage(read, args.edeFile) << '\n';
    return kExitUsage;
  }
  io.out << args.edeFile << ": " << EdeReadingText(read.reading) << '\n';
  // The address is checked after the file, so the file's summary is printed even when the address
  // fails.
  if (const std::optional<TextId> error = CheckEdeDeviceAddress(args.address, bacnetType)) {
    io.out << texts.Text(error->index) << '\n';
    return kExitFailed;
  }

  EdePlacement placement = PlaceEdeObjects(kept, args.address, tables);
  // Everything wanted but not placed counts as left out, whether the callback dropped it or
  // PlaceEdeObjects did not place it.
  placement.read.leftOut = readWanted - placement.read.placed;
  placement.write.leftOut = writeWanted - placement.write.placed;

  PrintTable(io.out, "read", placement.read);
  PrintTable(io.out, "write", placement.write);
  if (!read.Ok()) io.out << "left out: " << EdeStatusMessage(read, args.edeFile) << '\n';
  for (const EdeDropped& d : read.dropped) {
    io.out << "left out: line " << d.line << ": " << EdeDropReasonText(d) << '\n';
  }
  if (otherDevices > 0) {
    // args.device always has a value here, because objects of other devices are counted only when
    // --device is given.
    io.out << "left out: " << otherDevices << (otherDevices == 1 ? " object" : " objects") << " of other devices than "
           << *args.device << '\n';
  }
  if (const std::string notice = EdePlacementNotice(placement); !notice.empty()) io.out << notice << '\n';

  // Failed turns the validation result into a check outcome whose text comes from the default
  // texts.
  const FileCheck check = Failed(FileCheck{}, ValidateBacnetAccessTables(tables), texts);
  if (check.outcome == FileCheck::Outcome::Failed) {
    io.out << kFile << ": " << check.text << '\n';
    io.out << kFile << " not written\n";
    return kExitFailed;
  }
  // When nothing was placed, the run exits 0 without rewriting the file.
  if (placement.read.placed + placement.write.placed == 0) return kExitOk;
  if (const auto error = document.Save(project.BACnetAccessPath())) {
    io.err << "kp40318: " << *error << '\n';
    return kExitUsage;
  }
  return kExitOk;
}

}  // namespace

// The options write into fields of args, and the registered callback keeps args alive through its
// shared pointer after this function returns.
void RegisterImportEdeCommand(CLI::App& app, Registry& registry) {
  auto args = std::make_shared<ImportEdeArguments>();
  CLI::App* command = app.add_subcommand(
      "import-ede",
      "Add the objects of an EDE file to the BACnet table, as the EDE import window does with its initial marks, "
      "and write BACnet_Master_Access.xml when both tables pass the BACnet window's OK checks");
  command->add_option("PROJECT_DIR", args->projectDir, "The configuration folder")->required();
  command->add_option("EDE_FILE", args->edeFile, "The EDE file (.csv)")->required();
  command
      ->add_option("--address", args->address, "The BACnet device: IPv4 address (BACnet/IP) or station 0..254 (MS/TP)")
      ->required();
  CLI::Option* readOnly = command->add_flag("--read-only", args->readOnly, "Import into the read table only");
  CLI::Option* writeOnly = command->add_flag("--write-only", args->writeOnly, "Import into the write table only");
  // With excludes, CLI11 rejects a command line that gives both flags.
  readOnly->excludes(writeOnly);
  // With a std::optional target, device stays empty unless --device is given, which the callback
  // tests.
  command->add_option("--device", args->device, "Import only the objects of this device instance");
  command->footer(
      "Exit codes: 0 imported (or nothing to import); 1 the address or the tables fail the windows' checks, "
      "nothing written; 2 bad arguments, or a folder, EDE file or BACnet table that cannot be read.");
  registry[command] = [args](Streams& io) { return RunImportEde(*args, io); };
}

}  // namespace kp::cli
