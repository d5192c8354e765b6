// kp40318 import-ga PROJECT_DIR EXPORT_FILE [--range MAIN[/MIDDLE]] [--dry-run]: adds the group addresses of
// an export of the KNX engineering tool to the KNX table of a configuration, as the import window does with
// every address chosen, and writes KNX_SetAccess.xml when the table then passes the window's OK checks.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "app/Workspace.h"
#include "cli/Cli.h"
#include "cli/FileChecks.h"
#include "knx/GroupAddressExport.h"
#include "knx/GroupAddressImport.h"
#include "knx/KnxAccess.h"
#include "lang/TextTable.h"
#include "table/TableDocument.h"

namespace kp::cli {
namespace {

// range stays empty without --range. dryRun skips only the save: the check still runs.
struct ImportGaArguments {
  std::string projectDir;
  std::string exportFile;
  std::string range;
  bool dryRun = false;
};

// The text is the address, then the name in quotes, then the DPT text only when one is given.
std::string Describe(const GroupAddressEntry& entry) {
  std::string text = entry.address + " \"" + entry.name + "\"";
  if (entry.dpt.Given()) text += " " + entry.dpt.text;
  return text;
}

// The export is read before the table is loaded, so a bad export ends the run first. Unreadable
// input or a failed save gives exit 2, and a failed check gives exit 1.
int RunImportGa(const ImportGaArguments& args, Streams& io) {
  std::error_code code;
  if (!std::filesystem::is_directory(args.projectDir, code)) {
    io.err << "kp40318: the configuration folder " << args.projectDir << " does not exist\n";
    return kExitUsage;
  }
  const GroupAddressRead read = ReadGroupAddressExport(args.exportFile);
  if (!read.Ok()) {
    io.err << "kp40318: " << GroupAddressReadMessage(read, args.exportFile) << '\n';
    return kExitUsage;
  }
  Workspace project;
  project.projectDir = args.projectDir;
  project.SetFiles();
  PointTable table(KnxWriteSchema());
  // KNX has only a write table, so the read slot is nullptr.
  TableDocument document(KnxAccessBinding(), {nullptr, &table});
  document.Load(project.KnxAccessPath());
  // A load that would need the user to confirm a replacement ends the run, because there is no one
  // to ask.
  if (document.ReplaceNeedsAsking()) {
    io.err << "kp40318: " << document.LoadNotice().value_or("KNX_SetAccess.xml cannot be loaded") << '\n';
    return kExitUsage;
  }
  if (const auto notice = document.CapacityNoticeFor(NoticeReader::CommandLine)) {
    io.err << "kp40318: KNX_SetAccess.xml: " << *notice << '\n';
  }

  // The CLI11 check has already rejected any text ParseGroupRange cannot parse, so a given range
  // always yields a value here.
  const auto range = args.range.empty() ? std::nullopt : ParseGroupRange(args.range);
  const std::vector<std::string> inTable = GroupAddressesInTable(table);
  std::vector<GroupAddressEntry> chosen;
  // These pointers point into read.addresses, which lives until the function returns.
  std::vector<const GroupAddressEntry*> present;
  for (const GroupAddressEntry& entry : read.addresses) {
    if (range && !InGroupRange(entry.address, *range)) continue;
    // Only the table is searched, so an address listed twice in the export is chosen twice. The
    // search is linear, so n entries against m table addresses make up to n×m comparisons.
    if (std::find(inTable.begin(), inTable.end(), entry.address) != inTable.end()) {
      present.push_back(&entry);
    } else {
      chosen.push_back(entry);
    }
  }
  GroupAddressRowDefaults defaults;
  // New rows take their source address from ParGen.xml of the configuration.
  defaults.sourceAddress = KnxDeviceSourceAddress(project.ParGenPath());
  // placed holds indices into chosen and rows holds the matching table rows, pair by pair. leftOut
  // pairs an index into chosen with a reason.
  const GroupAddressPlacement placement = PlaceGroupAddresses(chosen, defaults, table);

  using C = KnxColumn;
  for (std::size_t k = 0; k < placement.placed.size(); ++k) {
    const std::size_t row = placement.rows[k];
    // Rows are printed one-based, with the cells PlaceGroupAddresses filled in.
    io.out << "added row " << row + 1 << ": " << Describe(chosen[placement.placed[k]]) << ": Position "
           << table.Cell(row, C::Position) << ", Bit Mode " << table.Cell(row, C::BitMode) << ", Length "
           << table.Cell(row, C::Length) << ", Format " << table.Cell(row, C::Format) << '\n';
  }
  for (const GroupAddressEntry* entry : present) {
    io.out << "left out: " << Describe(*entry) << ": " << ga_text::kAlreadyInTable << '\n';
  }
  for (const auto& [index, why] : placement.leftOut) {
    io.out << "left out: " << Describe(chosen[index]) << ": " << GroupAddressLeftOutReason(why) << '\n';
  }
  // The left-out count adds the addresses already present to those that placement could not take.
  io.out << placement.placed.size() << " added, " << present.size() + placement.leftOut.size() << " left out\n";

  TextTable texts;
  texts.LoadDefaultTexts();
  const FileCheck check = Failed(FileCheck{}, ValidateKnxAccess(table), texts);
  if (check.outcome == FileCheck::Outcome::Failed) {
    io.out << "KNX_SetAccess.xml: " << check.text << '\n';
    io.out << "KNX_SetAccess.xml not written\n";
    return kExitFailed;
  }
  // A dry run still goes through the check, so its exit code matches what a real run would give.
  if (args.dryRun || placement.placed.empty()) return kExitOk;
  if (const auto error = document.Save(project.KnxAccessPath())) {
    io.err << "kp40318: " << *error << '\n';
    return kExitUsage;
  }
  return kExitOk;
}

}  // namespace

void RegisterImportGaCommand(CLI::App& app, Registry& registry) {
  auto args = std::make_shared<ImportGaArguments>();
  CLI::App* command = app.add_subcommand(
      "import-ga",
      "Add the group addresses of an export of the KNX engineering tool (CSV or XML) to the KNX table, as the "
      "import window does, and write KNX_SetAccess.xml when the table passes the window's OK checks");
  command->add_option("PROJECT_DIR", args->projectDir, "The configuration folder")->required();
  command->add_option("EXPORT_FILE", args->exportFile, "The group address export (.csv or .xml)")->required();
  command->add_option("--range", args->range, "Import only the addresses of this main group, or main/middle group")
      ->check(CLI::Validator(
          [](const std::string& text) {
            // An empty string tells CLI11 to accept the value. Any other text becomes its error
            // message.
            return ParseGroupRange(text) ? std::string{}
                                         : "\"" + text + "\" is not a main group 0..31 or main/middle group";
          },
          "MAIN[/MIDDLE]"));
  command->add_flag("--dry-run", args->dryRun, "Print what would be added; write nothing");
  command->footer(
      "Exit codes: 0 imported (or nothing to import); 1 the table would fail the window's checks, nothing "
      "written; 2 bad arguments, or a folder, export or KNX table that cannot be read.");
  registry[command] = [args](Streams& io) { return RunImportGa(*args, io); };
}

}  // namespace kp::cli
