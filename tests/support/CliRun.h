#pragma once

#include <string>
#include <vector>

namespace kp::test {

// What one run of the command-line tool printed and returned.
struct CliResult {
  int code;
  std::string out;
  std::string err;
};

// Runs `kp40318 args...` in-process.
CliResult RunKp(std::vector<std::string> args);

// Runs a shell command line (a real process) and captures its standard output and exit code.
CliResult RunProcess(const std::string& commandLine);

}  // namespace kp::test
