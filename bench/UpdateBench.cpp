// A full update over loopback: the largest firmware that fits below Bank 2 (0x51800 bytes), Bank 2 with
// 1024 BACnet points and Bank 1, each read back, against the simulator in the same process, with a clean
// network, with 5 % and 20 % of the datagrams lost in each direction, with 30 % of them 100 ms late, and
// with every datagram 100 ms late (a round trip of 200 ms). bench/update-field.sh times the same cases with
// the two programs as processes.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

#include "ethernet_update/UpdateJob.h"
#include "ethernet_update/Updater.h"
#include "sim/SimServer.h"
#include "update_device/JobFile.h"

namespace {

namespace fs = std::filesystem;
using namespace kp::updater;

constexpr std::size_t kFirmwareSize = 0x59800 - 0x8000;  // from 0x8000 up to Bank 2
constexpr std::size_t kBank2Size = 10240 + 48 * 1024;

void WriteRandom(const fs::path& path, std::size_t size, std::mt19937& random) {
  std::string bytes(size, '\0');
  for (auto& byte : bytes) byte = static_cast<char>(random());
  std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

class Files {
 public:
  Files() {
    std::random_device device;
    dir_ = fs::temp_directory_path() / ("kp40318-bench-update-" + std::to_string(device()));
    fs::create_directories(dir_);
    std::mt19937 random(40318);
    fs::create_directories(dir_ / "MASTER");
    fs::create_directories(dir_ / "Plant" / "bin");
    WriteRandom(dir_ / "MASTER" / "sim40318.sim", kFirmwareSize, random);
    WriteRandom(dir_ / "Plant" / "bin" / "bank2.bin", kBank2Size, random);
    WriteRandom(dir_ / "Plant" / "bin" / "bank1.bin", 2048, random);
  }
  ~Files() {
    std::error_code error;
    fs::remove_all(dir_, error);
  }
  Files(const Files&) = delete;
  Files& operator=(const Files&) = delete;

  // The job the update window writes with its four boxes ticked, read as the updater reads it, aimed at the
  // simulator's ports.
  UpdateJob Job(const kp::sim::Ports& ports) const {
    const std::string text =
        kp::JobFileText({.ipAddress = "127.0.0.1", .masterDir = dir_ / "MASTER", .projectDir = dir_ / "Plant"});
    auto job = std::get<UpdateJob>(ParseUpdateJob(text));
    OverridePorts(job, std::to_string(ports.application) + "," + std::to_string(ports.boot) + "," +
                           std::to_string(ports.bootSec));
    return job;
  }

 private:
  fs::path dir_;
};

void BM_FullUpdate(benchmark::State& state) {
  static const Files files;
  kp::sim::Impairments impairments;
  impairments.lossPercent = static_cast<double>(state.range(0));
  impairments.delayPercent = static_cast<double>(state.range(1));
  impairments.delay = std::chrono::milliseconds(100);
  impairments.seed = 11;
  kp::sim::ConverterOptions options;
  options.restartTime = std::chrono::milliseconds(0);
  auto opened = kp::sim::SimServer::Open({127, 0, 0, 1}, {0, 0, 0}, options, impairments);
  if (auto* error = std::get_if<std::string>(&opened)) {
    state.SkipWithError(error->c_str());
    return;
  }
  auto& server = std::get<kp::sim::SimServer>(opened);
  std::atomic<bool> stop{false};
  std::thread serving([&] { server.Serve(stop); });
  const UpdateJob job = files.Job(server.BoundPorts());
  UpdateObserver quiet;
  std::uint64_t retransmissions = 0;
  double largestWindow = 0;
  for (auto _ : state) {
    const UpdateOutcome outcome = RunUpdate(job, quiet);
    if (!outcome.Succeeded()) {
      state.SkipWithError(outcome.message.c_str());
      break;
    }
    retransmissions += outcome.stats.retransmissions;
    largestWindow = std::max(largestWindow, static_cast<double>(outcome.stats.largestWindow));
  }
  stop.store(true);
  serving.join();
  const auto bytes = static_cast<std::int64_t>(kFirmwareSize + kBank2Size + 2048);
  state.SetBytesProcessed(state.iterations() * bytes);
  state.counters["retransmissions"] =
      benchmark::Counter(static_cast<double>(retransmissions), benchmark::Counter::kAvgIterations);
  state.counters["window"] = largestWindow;
}
BENCHMARK(BM_FullUpdate)
    ->Args({0, 0})
    ->Args({5, 0})
    ->Args({20, 0})
    ->Args({0, 30})
    ->Args({0, 100})
    ->ArgNames({"loss_percent", "late_percent"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
