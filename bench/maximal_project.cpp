// bench_maximal_project DIR: writes the largest configuration (bench/MaximalProject.h) into DIR.
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "MaximalProject.h"

int main(int argc, char** argv) {
  // Exit code 2 is for a wrong argument count, and 1 is for a folder that cannot be created.
  if (argc != 2) {
    std::fputs("usage: bench_maximal_project DIR\n", stderr);
    return 2;
  }
  std::error_code error;
  // A DIR that already exists is no error, and any missing parent folders are created too.
  std::filesystem::create_directories(argv[1], error);
  if (error) {
    std::fprintf(stderr, "%s: %s\n", argv[1], error.message().c_str());
    return 1;
  }
  kp::bench::WriteMaximalProject(argv[1]);
  return 0;
}
