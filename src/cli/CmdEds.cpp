// kp40318 eds DIR OUTPUT [--at "YYYY-MM-DD HH:MM"]: writes the CANopen EDS file of the configuration in DIR,
// as the main window's EDS action does, stamped with the given or the current local time.
#include <fmt/format.h>

#include <CLI/CLI.hpp>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>

#include "base/AtomicFile.h"
#include "cli/Cli.h"
#include "family/generators/Eds.h"

namespace kp::cli {
namespace {

// The three strings are filled by parsing; an empty at means the current local time.
struct EdsArguments {
  std::string dir;
  std::string output;
  std::string at;
};

}  // namespace

void RegisterEdsCommand(CLI::App& app, Registry& registry) {
  auto args = std::make_shared<EdsArguments>();
  CLI::App* command = app.add_subcommand(
      "eds", "Write the CANopen EDS file from CANopen_PDO_Access.xml and CANopen_SDO_Server.xml of a configuration");
  command->add_option("DIR", args->dir, "The configuration folder")->required()->check(CLI::ExistingDirectory);
  command->add_option("OUTPUT", args->output, "The file to write (replaced when it exists)")->required();
  // The validator returns an empty string for text that ParseLocalMinute accepts and an error
  // sentence otherwise, which is how CLI11 tells a pass from a failure.
  command->add_option("--at", args->at, "The creation time written into the file (default: now, local time)")
      ->check(CLI::Validator(
          [](const std::string& text) {
            return ParseLocalMinute(text) ? std::string{}
                                          : fmt::format(R"("{}" is not a time written "YYYY-MM-DD HH:MM")", text);
          },
          "\"YYYY-MM-DD HH:MM\""));
  command->footer(
      "A missing table file gives no PDOs or no manufacturer objects.\n"
      "Exit codes: 0 written; 1 the file could not be written; 2 bad arguments or a table file that cannot be "
      "loaded.");
  registry[command] = [args](Streams& io) {
    // A table file that cannot be loaded exits 2, and its error is printed as it is, without the
    // "kp40318: " prefix.
    const auto input = ReadEdsInput(args->dir);
    if (!input) {
      io.err << input.error() << '\n';
      return kExitUsage;
    }
    // The at option was already validated, so value_or is only a fallback. An empty at uses the
    // current local minute.
    const LocalMinute at = args->at.empty() ? LocalMinuteNow() : ParseLocalMinute(args->at).value_or(LocalMinuteNow());
    // The EDS text is written atomically over OUTPUT; a write error exits 1.
    if (const auto error = WriteFileAtomically(args->output, EdsText(*input, at))) {
      io.err << *error << '\n';
      return kExitFailed;
    }
    return kExitOk;
  };
}

}  // namespace kp::cli
