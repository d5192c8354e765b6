// kp40318 gsd DIR OUTPUT: writes the PROFIBUS GSD file of the configuration in DIR, as the main window's GSD
// action does; OUTPUT gets ".gsd" appended unless it ends so in any letter case.
#include <CLI/CLI.hpp>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>

#include "base/AtomicFile.h"
#include "cli/Cli.h"
#include "family/generators/Gsd.h"
#include "lang/TextTable.h"

namespace kp::cli {
namespace {

struct GsdArguments {
  std::string dir;
  std::string output;
};

}  // namespace

void RegisterGsdCommand(CLI::App& app, Registry& registry) {
  auto args = std::make_shared<GsdArguments>();
  CLI::App* command =
      app.add_subcommand("gsd", "Write the PROFIBUS GSD file from the data lengths of ParGen.xml of a configuration");
  command->add_option("DIR", args->dir, "The configuration folder")->required()->check(CLI::ExistingDirectory);
  command->add_option("OUTPUT", args->output, "The file to write (\".gsd\" appended unless present)")->required();
  command->footer(
      "Exit codes: 0 written; 1 no ParGen.xml (nothing written) or the file could not be written; 2 bad "
      "arguments or a ParGen.xml that cannot be used.");
  registry[command] = [args](Streams& io) {
    const auto lengths = ReadGsdLengths(args->dir);
    if (!lengths) {
      if (lengths.error().fault == GsdReadFault::NoParGen) {
        TextTable texts;
        texts.LoadDefaultTexts();
        io.err << texts.Text(kTextNoParGenForGsd) << '\n';
        return kExitFailed;
      }
      io.err << lengths.error().message << '\n';
      return kExitUsage;
    }
    if (const auto error = WriteFileAtomically(GsdFileName(args->output), GsdText(*lengths))) {
      io.err << *error << '\n';
      return kExitFailed;
    }
    return kExitOk;
  };
}

}  // namespace kp::cli
