// Reading EDE files of 10,000 to 100,000 objects: parsing the bytes (UTF-8 and UTF-16), and reading the file
// from disk. The complexity fit shows that the time grows linearly with the size.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "EdeBenchFile.h"
#include "bacnet/Ede.h"

namespace {

void BM_EdeParseUtf8(benchmark::State& state) {
  // The text is generated before the loop, so only ParseEde is timed. Its size depends on the
  // object count from range(0).
  const std::string bytes = kp::bench::EdeFile(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    const kp::EdeRead read = kp::ParseEde(bytes);
    // Every generated data line describes one object, so a count below the argument means the
    // parser dropped lines.
    if (read.objects.size() != static_cast<std::size_t>(state.range(0))) state.SkipWithError("objects missing");
    benchmark::DoNotOptimize(read.objects.data());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes.size()));
  // Supplies N for the Complexity() fit, which relates time to the object count.
  state.SetComplexityN(state.range(0));
}
// With a multiplier of 10 the range from 1000 to 100000 runs with 1000, 10000 and 100000 objects.
BENCHMARK(BM_EdeParseUtf8)->RangeMultiplier(10)->Range(1000, 100000)->Unit(benchmark::kMillisecond)->Complexity();

void BM_EdeParseUtf16(benchmark::State& state) {
  // The UTF-16 text is about twice as many bytes as the UTF-8 text, so its bytes-per-second figure
  // is measured against the larger input.
  const std::string bytes = kp::bench::ToUtf16Le(kp::bench::EdeFile(static_cast<std::size_t>(state.range(0))));
  for (auto _ : state) {
    const kp::EdeRead read = kp::ParseEde(bytes);
    if (read.objects.size() != static_cast<std::size_t>(state.range(0))) state.SkipWithError("objects missing");
    benchmark::DoNotOptimize(read.objects.data());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes.size()));
}
BENCHMARK(BM_EdeParseUtf16)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_EdeReadFile(benchmark::State& state) {
  std::random_device random;
  const std::filesystem::path file =
      std::filesystem::temp_directory_path() / ("kp40318-bench-" + std::to_string(random()) + ".csv");
  const std::string bytes = kp::bench::EdeFile(static_cast<std::size_t>(state.range(0)));
  // The temporary stream is flushed and closed at the end of this statement, so the file is
  // complete before the first timed read.
  std::ofstream(file, std::ios::binary) << bytes;
  for (auto _ : state) {
    // Each iteration opens and reads the file again, so file access is part of the timed work.
    const kp::EdeRead read = kp::ReadEdeFile(file);
    benchmark::DoNotOptimize(read.objects.data());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes.size()));
  std::error_code error;
  // The removal uses the error_code overload, so a failed delete does not throw after the
  // measurement.
  std::filesystem::remove(file, error);
}
BENCHMARK(BM_EdeReadFile)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
