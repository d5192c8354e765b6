// kp40318 ede EDE_FILE [--json]: what the EDE reader makes of a file, for checking it before an import: the
// reading used, the objects kept with their fields (exactly those the import window lists) and the lines
// dropped with the reason.
#include <fmt/format.h>

#include <CLI/CLI.hpp>
#include <memory>
#include <nlohmann/json.hpp>
#include <ostream>
#include <string>

#include "bacnet/Ede.h"
#include "cli/Cli.h"

namespace kp::cli {
namespace {

using Json = nlohmann::ordered_json;

// Filled by parsing and shared, through a shared_ptr, with the runner stored in the registry.
struct EdeArguments {
  std::string file;
  bool json = false;
};

// Keys keep the order they are inserted in, because the type is ordered_json. "objects" and
// "dropped" are set to arrays before the loops, so both appear even when empty.
Json ToJson(const EdeRead& read) {
  Json json;
  json["reading"] = EdeReadingText(read.reading);
  json["objects"] = Json::array();
  for (const TBACnet_Var& v : read.objects) {
    json["objects"].push_back({{"device", v.device_obj_instance},
                               {"name", v.object_name},
                               {"type", v.object_type},
                               {"instance", v.object_instance},
                               {"description", v.description},
                               {"commandable", v.commandable}});
  }
  json["dropped"] = Json::array();
  for (const EdeDropped& d : read.dropped)
    json["dropped"].push_back({{"line", d.line}, {"reason", EdeDropReasonText(d)}});
  return json;
}

// Prints the reading used, then the status message only when the read is not Ok. Then come the
// counts with singular or plural words, e.g. "1 object kept, 3 lines dropped". The column header
// is printed only when at least one object is kept.
void PrintText(const EdeRead& read, const std::string& file, std::ostream& out) {
  out << file << ": " << EdeReadingText(read.reading) << '\n';
  if (!read.Ok()) out << EdeStatusMessage(read, file) << '\n';
  out << read.objects.size() << (read.objects.size() == 1 ? " object" : " objects") << " kept, " << read.dropped.size()
      << (read.dropped.size() == 1 ? " line" : " lines") << " dropped\n";
  if (!read.objects.empty()) {
    out << fmt::format("{:>10} {:>4} {:>10} {:<11} {}\n", "device", "type", "instance", "commandable",
                       "name - description");
  }
  for (const TBACnet_Var& v : read.objects) {
    // The columns are right-aligned to widths 10, 4 and 10, with commandable left-aligned in 11 as
    // "Y" or "N", matching the header above.
    out << fmt::format("{:>10} {:>4} {:>10} {:<11} {} - {}\n", v.device_obj_instance, v.object_type, v.object_instance,
                       v.commandable ? "Y" : "N", v.object_name, v.description);
  }
  for (const EdeDropped& d : read.dropped) out << "dropped line " << d.line << ": " << EdeDropReasonText(d) << '\n';
}

int RunEde(const EdeArguments& args, Streams& io) {
  const EdeRead read = ReadEdeFile(args.file);
  // Only an Unreadable status stops here, with exit code 2. Any other status prints the report and
  // exits 0, even when no object is kept. The JSON output carries the reading but no status
  // message.
  if (read.status == EdeStatus::Unreadable) {
    io.err << "kp40318: " << EdeStatusMessage(read, args.file) << '\n';
    return kExitUsage;
  }
  if (args.json) {
    io.out << ToJson(read).dump(2) << '\n';
  } else {
    PrintText(read, args.file, io.out);
  }
  return kExitOk;
}

}  // namespace

void RegisterEdeCommand(CLI::App& app, Registry& registry) {
  auto args = std::make_shared<EdeArguments>();
  CLI::App* command = app.add_subcommand(
      "ede", "Show what the EDE reader makes of a file: the reading used, the objects kept and the lines dropped");
  command->add_option("EDE_FILE", args->file, "The EDE file (.csv)")->required();
  command->add_flag("--json", args->json,
                    "One JSON object: {\"reading\", \"objects\": [{\"device\", \"name\", \"type\", \"instance\", "
                    "\"description\", \"commandable\"}], \"dropped\": [{\"line\", \"reason\"}]}");
  command->footer("Exit codes: 0 read (also when no object is kept); 2 bad arguments or an unreadable file.");
  // The runner captures the same shared_ptr that the options fill, so it sees the parsed values.
  registry[command] = [args](Streams& io) { return RunEde(*args, io); };
}

}  // namespace kp::cli
