// kp40318 mib DIR OUTPUT: writes the SNMP MIB module of the configuration in DIR from its SNMP_Trap.xml, as the
// main window's MIB action does.
#include <CLI/CLI.hpp>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>

#include "base/AtomicFile.h"
#include "cli/Cli.h"
#include "family/generators/Mib.h"

namespace kp::cli {
namespace {

struct MibArguments {
  std::string dir;
  std::string output;
};

}  // namespace

void RegisterMibCommand(CLI::App& app, Registry& registry) {
  auto args = std::make_shared<MibArguments>();
  CLI::App* command =
      app.add_subcommand("mib", "Write the SNMP MIB module from the enabled rows of SNMP_Trap.xml of a configuration");
  command->add_option("DIR", args->dir, "The configuration folder")->required()->check(CLI::ExistingDirectory);
  command->add_option("OUTPUT", args->output, "The file to write (replaced when it exists)")->required();
  command->footer(
      "Without SNMP_Trap.xml the module holds no value objects.\n"
      "Exit codes: 0 written; 1 the file could not be written; 2 bad arguments or an SNMP_Trap.xml that cannot "
      "be loaded.");
  registry[command] = [args](Streams& io) {
    const auto values = ReadMibValues(args->dir);
    if (!values) {
      io.err << values.error() << '\n';
      return kExitUsage;
    }
    if (const auto error = WriteFileAtomically(args->output, MibText(*values))) {
      io.err << *error << '\n';
      return kExitFailed;
    }
    return kExitOk;
  };
}

}  // namespace kp::cli
