#pragma once

#include <functional>
#include <iosfwd>
#include <map>

namespace CLI {
class App;
}

namespace kp::cli {

// What a command prints to and how it ends. Commands write results to `out`, messages to `err`, and return
// the process exit code.
struct Streams {
  std::ostream& out;
  std::ostream& err;
};

// Exit codes shared by every command.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitUsage = 2;

// A command registers its sub-command on the application and the function that runs it.
using Runner = std::function<int(Streams&)>;
using Registry = std::map<const CLI::App*, Runner>;

// Runs the command-line tool: parses `argv`, runs the chosen command, returns the exit code.
int RunCli(int argc, const char* const* argv, std::ostream& out, std::ostream& err);

// One function per command (each in its own file).
void RegisterTextsCommand(CLI::App& app, Registry& registry);
void RegisterCompileCommand(CLI::App& app, Registry& registry);
void RegisterInspectCommand(CLI::App& app, Registry& registry);
void RegisterValidateCommand(CLI::App& app, Registry& registry);
void RegisterJobCommand(CLI::App& app, Registry& registry);
void RegisterProfinetNameCommand(CLI::App& app, Registry& registry);
void RegisterImportGaCommand(CLI::App& app, Registry& registry);
void RegisterEdsCommand(CLI::App& app, Registry& registry);
void RegisterGsdCommand(CLI::App& app, Registry& registry);
void RegisterMibCommand(CLI::App& app, Registry& registry);
void RegisterImportEdeCommand(CLI::App& app, Registry& registry);
void RegisterEdeCommand(CLI::App& app, Registry& registry);
void RegisterMemoryMapCommand(CLI::App& app, Registry& registry);

}  // namespace kp::cli
