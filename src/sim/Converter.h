#pragma once

// The simulated GT40318 behind its three UDP ports: the application (Hello, GoToBoot on the application
// port) and the boot loader (every boot command on the boot port and the secondary boot port), a 512 KiB
// flash with the boot loader below 0x8000 and the protection sector at 0x78000. Datagrams go in, replies
// come out; the sockets and the network's faults are SimServer's.

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <vector>

#include "ethernet_update/Protocol.h"
#include "ethernet_update/UdpSocket.h"

namespace kp::sim {

using Clock = std::chrono::steady_clock;

enum class PortKind { Application, Boot, BootSec };

struct ConverterOptions {
  std::vector<std::uint32_t> protectionWords{0x108, 0x109};  // stored in the protection record
  std::uint32_t protectionAddress = updater::kProtectionAddress;
  std::chrono::milliseconds restartTime{100};  // silent while switching between application and boot loader
  bool startInBootLoader = false;
  // A faulty flash byte whose lowest bit stays 0 whatever is written (to show what read-back is for).
  std::optional<std::uint32_t> stuckBit;
};

// Size of the protection record at the protection address; the rest of its sector holds status records.
inline constexpr std::uint32_t kProtectionRecordSize = 0x100;

struct ConverterStats {
  std::uint64_t executed = 0;
  std::uint64_t repeatedReplies = 0;  // a retransmitted request answered from the remembered reply
  std::uint64_t stale = 0;            // an old request arriving late, ignored
  std::uint64_t malformed = 0;
  std::uint64_t unserved = 0;  // a port that is closed in the current mode
};

class Converter {
 public:
  explicit Converter(ConverterOptions options = {});

  // One datagram that arrived on `port` from `from`: the reply to send back, or nothing.
  std::optional<std::vector<std::uint8_t>> Handle(PortKind port, const updater::Endpoint& from,
                                                  std::span<const std::uint8_t> bytes, Clock::time_point now);

  // Completes a restart that is due. True when the application has just started.
  bool Tick(Clock::time_point now);
  // When a pending restart completes, if one is pending.
  std::optional<Clock::time_point> NextEvent() const { return switchAt_; }

  // The mode that answers now; nothing while restarting.
  std::optional<updater::Mode> CurrentMode() const { return switchAt_ ? std::nullopt : std::optional(mode_); }

  std::span<const std::uint8_t> Flash() const { return flash_; }
  // Replaces the flash contents (a dump read back); the size must be the flash's.
  bool LoadFlash(std::span<const std::uint8_t> bytes);
  const ConverterStats& Stats() const { return stats_; }

 private:
  struct Peer {
    std::uint32_t sequence = 0;
    std::vector<std::uint8_t> reply;
    Clock::time_point lastSeen;
  };

  updater::Packet Execute(const updater::Packet& request, Clock::time_point now);
  updater::Packet ExecuteBoot(const updater::Packet& request, Clock::time_point now);
  void Restart(updater::Mode to, Clock::time_point now);
  updater::Status CheckWritable(std::uint64_t begin, std::uint64_t end) const;
  updater::HelloInfo Hello() const;

  ConverterOptions options_;
  std::vector<std::uint8_t> flash_;
  updater::Mode mode_;
  updater::Mode pendingMode_ = updater::Mode::Application;
  std::optional<Clock::time_point> switchAt_;
  bool unlocked_ = false;
  std::map<updater::Endpoint, Peer> peers_;
  ConverterStats stats_;
};

}  // namespace kp::sim
