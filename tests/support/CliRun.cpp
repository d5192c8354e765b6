/*
 * Runs the command-line tool for tests in two ways. RunKp calls cli::RunCli in this process with
 * an argv built from the arguments and captures both output streams. RunProcess starts a shell
 * command through popen and captures only its standard output and exit status.
 */
#include "support/CliRun.h"

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <sstream>

#include "cli/Cli.h"

namespace kp::test {

CliResult RunKp(std::vector<std::string> args) {
  // The program name goes first, so the given arguments reach RunCli as argv[1] onward.
  args.insert(args.begin(), "kp40318");
  std::vector<const char*> argv;
  for (const auto& a : args) argv.push_back(a.c_str());
  std::ostringstream out;
  std::ostringstream err;
  const int code = cli::RunCli(static_cast<int>(argv.size()), argv.data(), out, err);
  return {code, out.str(), err.str()};
}

CliResult RunProcess(const std::string& commandLine) {
  CliResult result{-1, {}, {}};
  FILE* pipe = popen(commandLine.c_str(), "r");
  if (pipe == nullptr) return result;
  std::array<char, 4096> buffer{};
  std::size_t n = 0;
  while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0) result.out.append(buffer.data(), n);
  const int status = pclose(pipe);
  // A process ended by a signal reports -1, as does a failed popen; err always stays empty here.
  result.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

}  // namespace kp::test
