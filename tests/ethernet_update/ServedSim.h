#pragma once

// The simulator serving on a helper thread of the test program, on ports the system chooses, and jobs for it.

#include <atomic>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <thread>

#include "ethernet_update/UpdateJob.h"
#include "sim/SimServer.h"

namespace kp::test {

class ServedSim {
 public:
  // `serve` false: the ports are taken but nothing answers.
  // `flash`, when not empty, is the flash the converter powers up on; `network` its network's faults.
  explicit ServedSim(sim::ConverterOptions options = Quick(), bool serve = true,
                     std::span<const std::uint8_t> flash = {}, sim::Impairments network = {}) {
    auto opened = sim::SimServer::Open({127, 0, 0, 1}, {0, 0, 0}, std::move(options), network);
    server_.emplace(std::move(std::get<sim::SimServer>(opened)));
    if (!flash.empty()) server_->Device().LoadFlash(flash);
    if (serve) thread_ = std::thread([this] { server_->Serve(stop_); });
  }
  ~ServedSim() { Stop(); }
  ServedSim(const ServedSim&) = delete;
  ServedSim& operator=(const ServedSim&) = delete;

  static sim::ConverterOptions Quick() {
    sim::ConverterOptions options;
    options.restartTime = std::chrono::milliseconds(0);
    return options;
  }

  sim::Ports Ports() const { return server_->BoundPorts(); }
  // Stops serving; the converter may be inspected afterwards.
  sim::Converter& Stop() {
    stop_.store(true);
    if (thread_.joinable()) thread_.join();
    return server_->Device();
  }

 private:
  std::optional<sim::SimServer> server_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// A job for the simulator's ports on 127.0.0.1, without operations.
inline updater::UpdateJob EmptyJob(const sim::Ports& ports) {
  updater::UpdateJob job;
  job.ipAddress = {127, 0, 0, 1};
  job.ipText = "127.0.0.1";
  job.applicationPort = ports.application;
  job.bootPort = ports.boot;
  job.bootPortSec = ports.bootSec;
  job.protectionAddress = 0x78000;
  job.protectionWords = {0x108, 0x109};
  return job;
}

// One operation writing `file` to `start`, read back.
inline updater::JobOperation Operation(const sim::Ports& ports, const std::filesystem::path& file, std::uint32_t start,
                                       bool appAfter) {
  updater::JobOperation op;
  op.port = ports.boot;
  op.portSec = ports.bootSec;
  op.fileName = file;
  op.startAddress = start;
  op.bankType = start == 0x8000 ? 1 : 2;
  op.readBack = true;
  op.writeCss = start == 0x8000;
  op.cssAddress = start == 0x8000 ? 0x78100 : 0x50100;
  op.cssCommand = 0x0B;
  op.goToAppAfter = appAfter;
  return op;
}

}  // namespace kp::test
