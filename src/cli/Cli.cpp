/*
 * Builds the kp40318 command-line application and lets each command register its sub-command
 * together with a runner, in a registry keyed by the sub-command object. It then parses the
 * arguments and runs the runner of the sub-command that was chosen. Help, version and parse errors
 * are answered while parsing, each with its own exit code.
 */
#include "cli/Cli.h"

#include <CLI/CLI.hpp>
#include <ostream>

#include "app/Identity.h"

namespace kp::cli {

int RunCli(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
  CLI::App app{std::string("Command-line tool of the ") + DeviceCode + " configurator (" + ProductCode + ", " +
                   ProductDescription + ")",
               "kp40318"};
  app.set_version_flag("--version", std::string(SoftwareVersion), "Print the program's version and exit");
  // Exactly one sub-command is required, and with fallthrough off, options left unmatched by a
  // sub-command are not passed back to the main application.
  app.require_subcommand(1);
  app.fallthrough(false);

  Registry registry;
  RegisterTextsCommand(app, registry);
  RegisterCompileCommand(app, registry);
  RegisterInspectCommand(app, registry);
  RegisterValidateCommand(app, registry);
  RegisterJobCommand(app, registry);
  RegisterProfinetNameCommand(app, registry);
  RegisterImportGaCommand(app, registry);
  RegisterEdsCommand(app, registry);
  RegisterGsdCommand(app, registry);
  RegisterMibCommand(app, registry);
  RegisterImportEdeCommand(app, registry);
  RegisterEdeCommand(app, registry);
  RegisterMemoryMapCommand(app, registry);

  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    out << app.help();
    return kExitOk;
  } catch (const CLI::CallForAllHelp&) {
    out << app.help("", CLI::AppFormatMode::All);
    return kExitOk;
  } catch (const CLI::CallForVersion&) {
    out << SoftwareVersion << '\n';
    return kExitOk;
  } catch (const CLI::ParseError& error) {
    // A parse error prints its message and then the help to err, and exits with 2.
    err << "kp40318: " << error.what() << "\n\n" << app.help();
    return kExitUsage;
  }

  Streams streams{out, err};
  for (const CLI::App* command : app.get_subcommands()) {
    const auto runner = registry.find(command);
    if (runner != registry.end()) return runner->second(streams);
  }
  // Reached only when no parsed sub-command has a runner in the registry.
  err << app.help();
  return kExitUsage;
}

}  // namespace kp::cli
