// kp40318 profinet-name USER_PART [--date YYYYMMDD]: prints the name of the PROFINET description file as the
// PROFINET XML window composes it, with the date part of the given day or of today.
#include <fmt/format.h>

#include <CLI/CLI.hpp>
#include <memory>
#include <ostream>
#include <string>

#include "cli/Cli.h"
#include "family/profinet/ProfinetFileName.h"

namespace kp::cli {
namespace {

struct ProfinetNameArguments {
  std::string userPart;
  std::string date;
};

}  // namespace

void RegisterProfinetNameCommand(CLI::App& app, Registry& registry) {
  auto args = std::make_shared<ProfinetNameArguments>();
  CLI::App* command = app.add_subcommand(
      "profinet-name", "Print the PROFINET description file name composed from a user part, as the window does");
  command
      ->add_option("USER_PART", args->userPart,
                   "The user part (\"\" for none); an underscore is put before it unless it begins with one")
      ->required();
  command->add_option("--date", args->date, "The day of the date part (default: today)")
      ->check(CLI::Validator(
          [](const std::string& text) {
            return ParseCompactDate(text) ? std::string{} : fmt::format(R"("{}" is not a date written YYYYMMDD)", text);
          },
          "YYYYMMDD"));
  command->footer("Exit codes: 0 printed; 2 bad arguments (also a date that is not a real day written YYYYMMDD).");
  registry[command] = [args](Streams& io) {
    const auto date = args->date.empty() ? LocalDateToday() : ParseCompactDate(args->date).value_or(LocalDateToday());
    io.out << ComposeProfinetFileName(args->userPart, ProfinetDatePart(date)) << '\n';
    return io.out ? kExitOk : kExitFailed;
  };
}

}  // namespace kp::cli
