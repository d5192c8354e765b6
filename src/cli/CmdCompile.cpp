// kp40318 compile PROJECT_DIR: compiles a configuration folder into bin/bank1.bin and bin/bank2.bin, as
// "Update Device" does.
#include <fmt/format.h>

#include <CLI/CLI.hpp>
#include <memory>
#include <ostream>

#include "cli/Cli.h"
#include "compiler/BankImages.h"
#include "compiler/Compiler.h"
#include "lang/TextTable.h"

namespace kp::cli {
namespace {

// The images were written, but the converter does not accept their bank type.
constexpr int kExitBankType = 3;

}  // namespace

// The folder is held by a shared_ptr, so the option that parsing fills and the runner stored in
// the registry, which outlives this function, use the same string.
void RegisterCompileCommand(CLI::App& app, Registry& registry) {
  auto dir = std::make_shared<std::string>();
  CLI::App* command = app.add_subcommand(
      "compile", "Compile a configuration folder into its device images bin/bank1.bin and bin/bank2.bin");
  command->add_option("PROJECT_DIR", *dir, "The configuration folder (holding ParGen.xml and the point tables)")
      ->required()
      ->check(CLI::ExistingDirectory);
  command->footer(
      "Exit codes: 0 compiled; 1 abandoned (nothing written) or a bank file could not be written; 2 bad "
      "arguments; 3 compiled and written, but the bank type is not 0, 1 or 2.");
  registry[command] = [dir](Streams& io) {
    // The state outlives the compile: the bank writing, the checksum, the point counts and the
    // lengths printed below are all read from it.
    const auto state = std::make_unique<CompilerState>();
    const ProjectFiles files = ProjectFiles::InFolder(*dir);
    const CompileResult result = CompileProject(files, *state);
    // A failed compile returns 1 before any bank file is written.
    if (!result) {
      io.err << "kp40318: " << CompileErrorMessage(result.error()) << '\n';
      return kExitFailed;
    }
    if (const auto error = WriteBankFiles(*state, files.binDir)) {
      io.err << "kp40318: " << *error << '\n';
      return kExitFailed;
    }
    io.out << fmt::format("Bank type: {} ({})\n", result->bankType, BankTypeName(result->bankType));
    io.out << fmt::format("KNX points: {}\n", state->config.KnxPointCount);
    io.out << fmt::format("BACnet points: {}\n", state->config.BacnetPointCount);
    io.out << fmt::format("Bank 1 checksum: 0x{:08X}\n", StoredBank1Checksum(Bank1Image(*state)));
    io.out << fmt::format("{}: {} bytes\n", (files.binDir / kBank1FileName).string(), state->bank1Length);
    io.out << fmt::format("{}: {} bytes\n", (files.binDir / kBank2FileName).string(), state->bank2Length);
    io.out << LeftOutMessage(state->leftOut);
    // The bank type is tested only after the images are written and the summary is printed, so
    // exit code 3 still means the files exist. The message is text 44 of the default texts.
    if (!IsValidBankType(result->bankType)) {
      TextTable texts;
      texts.LoadDefaultTexts();
      io.err << fmt::format("kp40318: {} (bank type {} is not 0, 1 or 2)\n", texts.Text(44), result->bankType);
      return kExitBankType;
    }
    // Success becomes exit code 1 when the output stream has failed during printing.
    return io.out ? kExitOk : kExitFailed;
  };
}

}  // namespace kp::cli
