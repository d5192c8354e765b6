// The KNX point table at full size (512 enabled rows): creating the table, loading KNX_SetAccess.xml,
// validating it as OK does, and saving it (serialising alone, and written atomically to disk).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>
#include <string>

#include "knx/KnxAccess.h"

namespace {

using C = kp::KnxColumn;

// 512 valid rows: group writes of two bytes each, packed from position 0.
void FillFullTable(kp::PointTable& table) {
  // Fills every row the schema provides. Row r uses main group r / 256 and position r * 2, with a
  // length of 2. For r = 300 that gives "1.1.44", "1/1/44" and position 600, so rows sit back to
  // back on bytes 2r and 2r + 1.
  for (std::size_t r = 0; r < table.RowCount(); ++r) {
    const std::string n = std::to_string(r);
    const std::string cells[] = {"Y",
                                 "1.1." + std::to_string(r % 256),
                                 std::to_string(r / 256) + "/1/" + std::to_string(r % 256),
                                 "Write",
                                 "Low",
                                 "None",
                                 "N",
                                 "N",
                                 "N",
                                 "Y",
                                 "N",
                                 "",
                                 std::to_string(r * 2),
                                 "No",
                                 "2",
                                 "Point " + n};
    // The index of each entry in `cells` is its column index, so the list must stay in the
    // schema's column order.
    for (std::size_t c = 0; c < std::size(cells); ++c) table.SetCell(r, c, cells[c]);
  }
}

// A scratch folder for the file benchmarks, removed at the end.
struct ScratchFile {
  ScratchFile() {
    std::random_device random;
    dir = std::filesystem::temp_directory_path() / ("kp40318-bench-" + std::to_string(random()));
    std::filesystem::create_directories(dir);
  }
  ~ScratchFile() {
    std::error_code error;
    std::filesystem::remove_all(dir, error);
  }
  // The file has the name the project uses, inside a folder unique to this run.
  std::filesystem::path File() const { return dir / "KNX_SetAccess.xml"; }
  std::filesystem::path dir;
};

void BM_KnxCreateTable(benchmark::State& state) {
  for (auto _ : state) {
    // The table is constructed inside the loop, so construction is what is timed. Reading the cell
    // of row 511 keeps the constructed table observable.
    kp::PointTable table(kp::KnxWriteSchema());
    benchmark::DoNotOptimize(table.Cell(511, C::Enable).data());
  }
}
BENCHMARK(BM_KnxCreateTable);

// The file is written once from a full table. The same table object is then reused as the target
// of every load.
void BM_KnxLoadFile(benchmark::State& state) {
  ScratchFile scratch;
  kp::PointTable table(kp::KnxWriteSchema());
  FillFullTable(table);
  // A truthy result from SaveKnxAccess is taken as failure to write, and the benchmark is skipped.
  if (kp::SaveKnxAccess(scratch.File(), table)) state.SkipWithError("cannot write the file");
  // The file size read once here is multiplied by the iteration count for the bytes-per-second
  // figure.
  const auto bytes = static_cast<std::int64_t>(std::filesystem::file_size(scratch.File()));
  for (auto _ : state) {
    const kp::TableLoad load = kp::LoadKnxAccess(scratch.File(), table);
    benchmark::DoNotOptimize(load.rowsRead.data());
  }
  state.SetBytesProcessed(state.iterations() * bytes);
}
BENCHMARK(BM_KnxLoadFile)->Unit(benchmark::kMicrosecond);

void BM_KnxValidate(benchmark::State& state) {
  kp::PointTable table(kp::KnxWriteSchema());
  FillFullTable(table);
  // A truthy result is taken as the table failing validation, checked once before the timed loop.
  if (kp::ValidateKnxTable(table)) state.SkipWithError("the table does not pass");
  for (auto _ : state) benchmark::DoNotOptimize(kp::ValidateKnxTable(table));
}
BENCHMARK(BM_KnxValidate)->Unit(benchmark::kMicrosecond);

void BM_KnxSerialize(benchmark::State& state) {
  kp::PointTable table(kp::KnxWriteSchema());
  FillFullTable(table);
  for (auto _ : state) {
    // Only the second table slot is given; the first is null, and the whole table is turned into
    // XML text without touching the disk.
    const std::string xml = kp::TablesToXml(kp::KnxAccessBinding(), {nullptr, &table});
    benchmark::DoNotOptimize(xml.data());
  }
}
BENCHMARK(BM_KnxSerialize)->Unit(benchmark::kMicrosecond);

void BM_KnxSaveFile(benchmark::State& state) {
  ScratchFile scratch;
  kp::PointTable table(kp::KnxWriteSchema());
  FillFullTable(table);
  for (auto _ : state) {
    // Every iteration writes the whole file again over the previous one, so each save is timed in
    // full.
    if (kp::SaveKnxAccess(scratch.File(), table)) state.SkipWithError("cannot write the file");
  }
}
BENCHMARK(BM_KnxSaveFile)->Unit(benchmark::kMicrosecond);

}  // namespace
