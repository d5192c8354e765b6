// Loading the text table: the defaults alone, and the defaults overlaid by a full language file.
#include <benchmark/benchmark.h>

#include "lang/TextTable.h"

namespace {

void BM_LoadDefaultTexts(benchmark::State& state) {
  kp::TextTable table;
  for (auto _ : state) {
    table.LoadDefaultTexts();
    benchmark::DoNotOptimize(table.Size());
  }
}
BENCHMARK(BM_LoadDefaultTexts);

void BM_ApplyFullLanguageFile(benchmark::State& state) {
  kp::TextTable source;
  source.LoadDefaultTexts();
  const std::string file = source.ToLanguageFile();
  kp::TextTable table;
  for (auto _ : state) {
    table.LoadDefaultTexts();
    table.ApplyLanguageText(file);
    benchmark::DoNotOptimize(table.Size());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(file.size()));
}
BENCHMARK(BM_ApplyFullLanguageFile);

}  // namespace
