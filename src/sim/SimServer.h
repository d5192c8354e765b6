#pragma once

// The simulator's network side: the converter's three UDP ports on one address, and a network that loses,
// duplicates and delays a chosen share of the datagrams in both directions.

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <variant>
#include <vector>

#include "ethernet_update/UdpSocket.h"
#include "sim/Converter.h"

namespace kp::sim {

struct Impairments {
  double lossPercent = 0;       // share of datagrams dropped, each direction
  double duplicatePercent = 0;  // share delivered twice
  double delayPercent = 0;      // share held back by `delay`, so they arrive late and out of order
  std::chrono::milliseconds delay{30};
  std::uint32_t seed = 1;
};

struct Ports {
  std::uint16_t application = 10000;
  std::uint16_t boot = 2008;
  std::uint16_t bootSec = 2007;
};

struct NetworkStats {
  std::uint64_t received = 0;
  std::uint64_t dropped = 0;
  std::uint64_t duplicated = 0;
  std::uint64_t delayed = 0;
};

class SimServer {
 public:
  // Listens on `ip` at the three ports (0: a free port the system chooses); an error text when a port is taken.
  static std::variant<SimServer, std::string> Open(const Ipv4Bytes& ip, const Ports& ports, ConverterOptions options,
                                                   Impairments impairments);

  // The ports as bound.
  Ports BoundPorts() const;
  Converter& Device() { return converter_; }
  const NetworkStats& Network() const { return network_; }

  // Serves until `stop` is set (checked at least every 100 ms). `applicationStarted` runs each time the
  // converter starts its application.
  void Serve(const std::atomic<bool>& stop, const std::function<void()>& applicationStarted = {});
  // Runs once when the converter's power fails (ConverterOptions::powerOffAfterWrites); serving goes on, silent.
  void OnPowerOff(std::function<void()> powerOff) { powerOff_ = std::move(powerOff); }

 private:
  struct Pending {
    Clock::time_point at;
    bool incoming;  // to the converter, else to the peer
    PortKind port;
    updater::Endpoint peer;
    std::vector<std::uint8_t> bytes;
  };

  SimServer(std::array<updater::UdpSocket, 3> sockets, ConverterOptions options, Impairments impairments);
  bool Roll(double percent);
  void Arrive(PortKind port, const updater::Endpoint& from, std::vector<std::uint8_t> bytes, bool impaired);
  void Deliver(PortKind port, const updater::Endpoint& from, const std::vector<std::uint8_t>& bytes);
  void Send(PortKind port, const updater::Endpoint& to, const std::vector<std::uint8_t>& bytes, bool impaired);

  std::array<updater::UdpSocket, 3> sockets_;
  Converter converter_;
  Impairments impairments_;
  std::mt19937 random_;
  std::vector<Pending> pending_;
  NetworkStats network_;
  std::function<void()> powerOff_;
  bool powerOffReported_ = false;
};

}  // namespace kp::sim
