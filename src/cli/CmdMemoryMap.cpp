// kp40318 memory-map PROJECT_DIR [--json] [--svg FILE] [--arrange-bacnet [--separate-read-write] [--write]]:
// the exchange-memory map of a configuration: which rows of the BACnet and KNX tables use which bytes, and
// what the map finds (overlaps within a table, BACnet/KNX pairings, data no row of the other side uses, rows
// beyond the memory). With --arrange-bacnet the BACnet rows are given Positions without overlaps first.
#include <CLI/CLI.hpp>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "app/Workspace.h"
#include "base/AtomicFile.h"
#include "cli/Cli.h"
#include "lang/AddedTexts.h"
#include "memmap/Arrange.h"
#include "memmap/MemoryMap.h"
#include "memmap/MemoryMapPicture.h"

namespace kp::cli {
namespace {

// Parsed arguments of one memory-map run. CLI11 fills them through the shared pointer made at
// registration. RunMemoryMap reads separate and write only in the --arrange-bacnet branch, so
// without that flag they have no effect.
struct MemoryMapArguments {
  std::string projectDir;
  bool json = false;
  std::string svg;
  bool arrange = false;
  bool separate = false;
  bool write = false;
};

// Gives the "kind" string of a finding in the JSON output. UnusedKnx breaks out of the switch to
// the final return, so any value not listed above also prints as "unused-knx".
std::string_view KindName(FindingKind kind) {
  switch (kind) {
    case FindingKind::BeyondLimit:
      return "beyond-limit";
    case FindingKind::Overlap:
      return "overlap";
    case FindingKind::ReadWriteShared:
      return "read-write-shared";
    case FindingKind::Pairing:
      return "pairing";
    case FindingKind::UnusedRead:
      return "unused-read";
    case FindingKind::UnusedKnx:
      break;
  }
  return "unused-knx";
}

// The {"table", "row"} object that names one row. Rows, findings, "other", "moved" and "noRoom"
// all use it.
nlohmann::json RowJson(MapRowId id) { return {{"table", MapTableName(id.table)}, {"row", id.row}}; }

// Builds the JSON document: "rows" with each row's bit and byte extent, "findings", and "overlaps"
// from HasOverlap(). "moved" and "noRoom" are added only when an arrangement was made, so a plain
// run has neither key.
nlohmann::json MapJson(const MemoryMap& map, const std::optional<Arrangement>& arrangement) {
  nlohmann::json rows = nlohmann::json::array();
  for (const MapRow& row : map.rows) {
    nlohmann::json item = RowJson(row.id);
    item["firstBit"] = row.span.firstBit;
    item["bitCount"] = row.span.bitCount;
    item["firstByte"] = row.span.FirstByte();
    item["byteCount"] = row.span.ByteCount();
    // An empty span has no last byte, so null is written instead of EndByte() - 1.
    item["lastByte"] = row.span.Empty() ? nlohmann::json(nullptr) : nlohmann::json(row.span.EndByte() - 1);
    rows.push_back(std::move(item));
  }
  nlohmann::json findings = nlohmann::json::array();
  for (const Finding& finding : map.findings) {
    // A finding carries an end byte one past its last byte, so the inclusive "lastByte" is endByte
    // - 1. "text" is the same line the text output prints.
    nlohmann::json item = {{"kind", KindName(finding.kind)},
                           {"row", RowJson(finding.row)},
                           {"firstByte", finding.firstByte},
                           {"lastByte", finding.endByte - 1},
                           {"text", FindingLine(finding)}};
    // "other" is present only for findings that name a second row.
    if (finding.other) item["other"] = RowJson(*finding.other);
    findings.push_back(std::move(item));
  }
  nlohmann::json out = {{"rows", std::move(rows)}, {"findings", std::move(findings)}, {"overlaps", map.HasOverlap()}};
  if (arrangement) {
    nlohmann::json moved = nlohmann::json::array();
    for (const PositionChange& change : arrangement->moved) {
      nlohmann::json item = RowJson(change.row);
      item["from"] = change.from;
      item["to"] = change.to;
      moved.push_back(std::move(item));
    }
    nlohmann::json noRoom = nlohmann::json::array();
    // Rows that found no room get only their id, without "from" or "to".
    for (const PositionChange& change : arrangement->noRoom) noRoom.push_back(RowJson(change.row));
    out["moved"] = std::move(moved);
    out["noRoom"] = std::move(noRoom);
  }
  return out;
}

// Loads or arranges the tables, prints the result as text or JSON, then optionally writes the SVG.
// Load failures, an unwritten arrangement and a failed SVG write all return kExitUsage (2).
// Otherwise overlaps in the final map decide between kExitFailed and kExitOk.
int RunMemoryMap(const MemoryMapArguments& args, Streams& io) {
  std::error_code code;
  // The error_code overload keeps a failing status query from throwing. Such a failure is reported
  // like a missing folder.
  if (!std::filesystem::is_directory(args.projectDir, code)) {
    io.err << "kp40318: the configuration folder " << args.projectDir << " does not exist\n";
    return kExitUsage;
  }

  MemoryMap map;
  std::optional<Arrangement> arrangement;
  if (args.arrange) {
    // ArrangeBacnetFile loads, rearranges and, with --write, saves. The map used from here on is
    // `after`, so findings, JSON, SVG and the exit code all describe the rearranged Positions.
    FileArrangement result = ArrangeBacnetFile(args.projectDir, {.separateReadWrite = args.separate}, args.write);
    if (result.loadError) {
      io.err << "kp40318: " << result.loadError->Message() << '\n';
      return kExitUsage;
    }
    map = std::move(result.after);
    arrangement = std::move(result.arrangement);
    const std::string file = "BACnet_Master_Access.xml";
    // In text mode the arrangement lines take the place of the finding lines, because the text
    // loop below runs only without --arrange-bacnet. In JSON mode the moves go into "moved" and
    // "noRoom" instead.
    if (!args.json) {
      for (const std::string& line : ArrangementLines(*arrangement)) io.out << line << '\n';
    }
    // The arrangement is printed before this check, so the user still sees the changes when the
    // file could not be saved. The SVG is then not written.
    if (result.notWritten) {
      io.err << "kp40318: " << *result.notWritten << '\n';
      return kExitUsage;
    }
    if (result.written) {
      io.err << "kp40318: " << AddedText(Added::MemoryMapWritten, file) << '\n';
    } else if (arrangement->Changed()) {
      io.err << "kp40318: " << AddedText(Added::MemoryMapNotWritten, file) << '\n';
    }
  } else {
    ConfigurationTables tables;
    // Without --arrange-bacnet the tables are only read. Every load error is printed before the
    // run stops with exit 2, and no map is built.
    LoadConfigurationTables(args.projectDir, tables);
    if (!tables.errors.empty()) {
      for (const LoadError& error : tables.errors) io.err << "kp40318: " << error.Message() << '\n';
      return kExitUsage;
    }
    map = BuildMemoryMap(tables.Tables());
  }

  if (args.json) {
    io.out << MapJson(map, arrangement).dump(2) << '\n';
  } else if (!args.arrange) {
    for (const Finding& finding : map.findings) io.out << FindingLine(finding) << '\n';
  }
  // The SVG is written in JSON and text mode alike, replacing the file as a whole. A failure exits
  // 2 even though stdout already holds the output.
  if (!args.svg.empty()) {
    if (const std::optional<std::string> error = WriteFileAtomically(args.svg, MemoryMapSvg(map))) {
      io.err << "kp40318: " << *error << '\n';
      return kExitUsage;
    }
  }
  // Only overlaps give exit 1. Pairings, unused data and rows beyond the limit leave the exit code
  // at 0.
  return map.HasOverlap() ? kExitFailed : kExitOk;
}

}  // namespace

// Registers memory-map. The arguments live in a shared pointer captured by the runner, so the
// values CLI11 parses into them are still there when the registry calls it after parsing.
void RegisterMemoryMapCommand(CLI::App& app, Registry& registry) {
  auto args = std::make_shared<MemoryMapArguments>();
  CLI::App* command = app.add_subcommand(
      "memory-map",
      "Show which rows of the BACnet and KNX tables use which bytes of the exchange memory: one line per finding "
      "(TABLE row N: ...). Exit 0 without overlaps, 1 with rows of one table on the same bits, 2 for a folder or "
      "file that cannot be read");
  command->add_option("PROJECT_DIR", args->projectDir, "The configuration folder")->required();
  command->add_flag("--json", args->json, "Print every row's bits and bytes and the findings as JSON");
  command->add_option("--svg", args->svg, "Write a picture of the 1440 bytes to this SVG file");
  command->add_flag("--arrange-bacnet", args->arrange,
                    "Give the BACnet rows Positions without overlaps within a table (order, NByte and Start Bit "
                    "kept; KNX rows untouched) and list the Positions that change");
  command->add_flag("--separate-read-write", args->separate,
                    "With --arrange-bacnet: read rows and write rows also share no byte");
  command->add_flag("--write", args->write, "With --arrange-bacnet: save BACnet_Master_Access.xml");
  registry[command] = [args](Streams& io) { return RunMemoryMap(*args, io); };
}

}  // namespace kp::cli
