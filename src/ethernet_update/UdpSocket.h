#pragma once

// A UDP socket on POSIX sockets (IPv4), used by the updater and the simulator.

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "base/IpAddress.h"

namespace kp::updater {

struct Endpoint {
  Ipv4Bytes ip{};
  std::uint16_t port = 0;

  bool operator==(const Endpoint&) const = default;
  auto operator<=>(const Endpoint&) const = default;  // NOLINT(modernize-use-nullptr): the defaulted comparison
};

// "127.0.0.1:2008".
std::string FormatEndpoint(const Endpoint& endpoint);
std::string FormatIp(const Ipv4Bytes& ip);

struct Datagram {
  Endpoint from;
  std::vector<std::uint8_t> bytes;
};

class UdpSocket {
 public:
  // A socket bound to `ip`:`port` (port 0: one the system chooses); an error text when that fails.
  static std::variant<UdpSocket, std::string> Open(const Ipv4Bytes& ip = {0, 0, 0, 0}, std::uint16_t port = 0);

  UdpSocket(UdpSocket&& other) noexcept;
  UdpSocket& operator=(UdpSocket&& other) noexcept;
  UdpSocket(const UdpSocket&) = delete;
  UdpSocket& operator=(const UdpSocket&) = delete;
  ~UdpSocket();

  // Sends one datagram; false when the system refused it (a full buffer counts as sent and lost).
  bool SendTo(const Endpoint& to, std::span<const std::uint8_t> bytes);
  // One datagram, waiting at most `timeout` (zero: only what is already there).
  std::optional<Datagram> Receive(std::chrono::milliseconds timeout);

  std::uint16_t LocalPort() const;
  int Descriptor() const { return fd_; }

 private:
  explicit UdpSocket(int fd) : fd_(fd) {}
  int fd_ = -1;
};

}  // namespace kp::updater
