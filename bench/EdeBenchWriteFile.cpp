// bench_ede_write_file FILE OBJECTS: writes the benchmark EDE file of OBJECTS objects (bench/EdeBenchFile.h).
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "EdeBenchFile.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("usage: bench_ede_write_file FILE OBJECTS\n", stderr);
    return 2;
  }
  std::ofstream out(argv[1], std::ios::binary);
  out << kp::bench::EdeFile(std::strtoull(argv[2], nullptr, 10));
  return out ? 0 : 1;
}
