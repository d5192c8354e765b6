// kp40318 texts [--language-file FILE] [--added]: prints the text table, or the program's added texts, as a
// language file.
#include <CLI/CLI.hpp>
#include <memory>
#include <ostream>

#include "cli/Cli.h"
#include "lang/AddedTexts.h"
#include "lang/TextTable.h"

namespace kp::cli {

// Registers texts. The file name and the flag are held in shared pointers so the runner sees what
// CLI11 parsed. The runner loads the default English texts, lays the language file over them and
// prints either the whole table or, with --added, the added texts resolved through that table.
void RegisterTextsCommand(CLI::App& app, Registry& registry) {
  auto file = std::make_shared<std::string>();
  auto added = std::make_shared<bool>(false);
  CLI::App* command =
      app.add_subcommand("texts", "Print all 2700 entries of the text table, one line each, as a language file");
  command->add_option("--language-file", *file, "A language file applied over the default English texts");
  command->add_flag("--added", *added,
                    "Print instead the texts the program adds beside the table, as ADD.<key> lines of a language file");
  registry[command] = [file, added](Streams& io) {
    TextTable table;
    table.LoadDefaultTexts();
    // An unreadable language file gives exit 1 here, not the usage exit, and nothing is printed on
    // stdout.
    if (!file->empty() && !table.LoadLanguageFile(*file)) {
      io.err << "kp40318: cannot read the language file " << *file << '\n';
      return kExitFailed;
    }
    io.out << (*added ? AddedTextsAsLanguageFile(&table) : table.ToLanguageFile());
    // Exit 1 when writing to stdout failed.
    return io.out ? kExitOk : kExitFailed;
  };
}

}  // namespace kp::cli
