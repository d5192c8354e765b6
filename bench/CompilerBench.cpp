// Compiling a configuration of the largest size the editors write (512 KNX rows, 512 BACnet read rows and
// 512 write rows) into both images, beside only parsing the same three files with pugixml.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <pugixml.hpp>
#include <random>
#include <string>

#include "MaximalProject.h"
#include "compiler/BankImages.h"
#include "compiler/Compiler.h"

namespace {

namespace fs = std::filesystem;

// A configuration folder with full tables, removed when the benchmark program ends.
class MaximalProject {
 public:
  // Each instance gets its own temporary folder and fills it with the three maximal files before
  // any benchmark reads them.
  MaximalProject() {
    std::random_device random;
    // The random suffix keeps two benchmark runs that share the temporary directory from writing
    // into the same folder.
    dir_ = fs::temp_directory_path() / ("kp40318-bench-" + std::to_string(random()));
    fs::create_directories(dir_);
    kp::bench::WriteMaximalProject(dir_);
  }
  ~MaximalProject() {
    std::error_code error;
    // The error_code overload reports failure through `error` instead of throwing, so the
    // destructor cannot throw while the program shuts down.
    fs::remove_all(dir_, error);
  }
  // Copying is disabled because each copy's destructor would remove the same folder.
  MaximalProject(const MaximalProject&) = delete;
  MaximalProject& operator=(const MaximalProject&) = delete;

  const fs::path& Dir() const { return dir_; }

 private:
  fs::path dir_;
};

// The function-local static builds the folder on first use only, so the benchmarks share one set
// of files. It is removed when static objects are destroyed at program exit.
const MaximalProject& Project() {
  static const MaximalProject project;
  return project;
}

// Sums the sizes of the three files on every call, for example to report throughput per XML byte.
std::int64_t FileBytes() {
  std::int64_t total = 0;
  for (const char* name : {"ParGen.xml", "BACnet_Master_Access.xml", "KNX_SetAccess.xml"}) {
    total += static_cast<std::int64_t>(fs::file_size(Project().Dir() / name));
  }
  return total;
}

void BM_CompileMaximalProject(benchmark::State& state) {
  const kp::ProjectFiles files = kp::ProjectFiles::InFolder(Project().Dir());
  const auto compiler = std::make_unique<kp::CompilerState>();
  for (auto _ : state) {
    const kp::CompileResult result = kp::CompileProject(files, *compiler);
    // 1024 is the 512 read rows plus the 512 write rows, and 512 is the KNX rows. Any lower count
    // means rows were dropped, so timing stops rather than measuring a partial compile.
    if (!result || compiler->config.BacnetPointCount != 1024 || compiler->config.KnxPointCount != 512) {
      state.SkipWithError("the maximal project did not compile in full");
      break;
    }
    benchmark::DoNotOptimize(compiler->bank2.data());
  }
  // Reporting the same XML byte count as the parse-only benchmark makes their bytes-per-second
  // figures directly comparable.
  state.SetBytesProcessed(state.iterations() * FileBytes());
  state.counters["xml_bytes"] = static_cast<double>(FileBytes());
}
BENCHMARK(BM_CompileMaximalProject)->Unit(benchmark::kMicrosecond);

void BM_ParseMaximalProjectOnly(benchmark::State& state) {
  for (auto _ : state) {
    for (const char* name : {"ParGen.xml", "BACnet_Master_Access.xml", "KNX_SetAccess.xml"}) {
      pugi::xml_document doc;
      const auto parsed =
          doc.load_file((Project().Dir() / name).c_str(), pugi::parse_default | pugi::parse_ws_pcdata_single);
      if (!parsed) state.SkipWithError(parsed.description());
      benchmark::DoNotOptimize(doc.first_child());
    }
  }
  state.SetBytesProcessed(state.iterations() * FileBytes());
}
BENCHMARK(BM_ParseMaximalProjectOnly)->Unit(benchmark::kMicrosecond);

void BM_BuildImagesOfFullTables(benchmark::State& state) {
  const auto compiler = std::make_unique<kp::CompilerState>();
  // The project is compiled once before timing, so the loop measures only the building of the two
  // images from the compiled state.
  kp::CompileProject(kp::ProjectFiles::InFolder(Project().Dir()), *compiler);
  for (auto _ : state) {
    benchmark::DoNotOptimize(kp::BuildBank1Image(compiler->config, compiler->bank1));
    benchmark::DoNotOptimize(kp::BuildBank2Image(compiler->knx, compiler->bacnet, 1024, compiler->bank2));
  }
}
BENCHMARK(BM_BuildImagesOfFullTables)->Unit(benchmark::kMicrosecond);

}  // namespace
