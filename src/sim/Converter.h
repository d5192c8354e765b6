#pragma once

// The simulated GT40318 behind its three UDP ports: the application (Hello, GoToBoot on the application
// port) and the boot loader (every boot command on the boot port and the secondary boot port), a 512 KiB
// flash with the boot loader below 0x8000 and the protection sector at 0x78000. Datagrams go in, replies
// come out; the sockets and the network's faults are SimServer's.

#include <chrono>
#include <cstdint>
#include <functional>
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
  // The firmware's status record, checked before the application starts.
  std::uint32_t firmwareCssAddress = 0x78100;
  // A session nobody used for this long ends, so a vanished updater does not lock the converter out.
  std::chrono::milliseconds sessionTimeout{10000};
  // Power glitches: the next this many restarts into the boot loader come back up in the application.
  int glitchesOnBoot = 0;
  // The power fails right after this many Write commands were executed: the converter answers no more.
  std::optional<std::uint64_t> powerOffAfterWrites;
};

// Size of the protection record at the protection address; the rest of its sector holds status records.
inline constexpr std::uint32_t kProtectionRecordSize = 0x100;

struct ConverterStats {
  std::uint64_t executed = 0;
  std::uint64_t repeatedReplies = 0;  // a retransmitted request answered from the remembered reply
  std::uint64_t stale = 0;            // an old request arriving late, ignored
  std::uint64_t malformed = 0;
  std::uint64_t unserved = 0;    // a port that is closed in the current mode
  std::uint64_t writes = 0;      // Write commands executed
  std::uint64_t oldVersion = 0;  // requests of an older protocol version, refused
};

// Where the flash changed (a range of bytes), for a simulator that keeps its flash in a file.
using FlashChanged = std::function<void(std::uint32_t begin, std::uint32_t end)>;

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
  // Replaces the flash contents (a dump read back); the size must be the flash's. Bytes other than 0xFF count
  // as programmed. The converter then powers up anew: into its boot loader when the firmware is not valid.
  bool LoadFlash(std::span<const std::uint8_t> bytes);
  const ConverterStats& Stats() const { return stats_; }
  // Told of every change of the flash.
  void OnFlashChanged(FlashChanged changed) { changed_ = std::move(changed); }
  // The power failed (powerOffAfterWrites): nothing answers any more.
  bool PoweredOff() const { return poweredOff_; }
  // The firmware may be started: its status record is erased (a blank converter runs its built-in
  // application) or valid and matching the image.
  bool FirmwareStartable() const;

 private:
  // What the converter remembers of a sender: the sequence numbers below `floor` are finished (stale when they
  // come again); the replies of the executed ones at or above it are answered again to a retransmission.
  struct Peer {
    std::uint32_t floor = 0;
    std::map<std::uint32_t, std::vector<std::uint8_t>> replies;
    Clock::time_point lastSeen;
  };
  // The boot loader serves one updater at a time: the one that unlocked the flash.
  struct Session {
    updater::Endpoint owner;
    Clock::time_point lastSeen;
  };

  updater::Packet Execute(const updater::Packet& request, const updater::Endpoint& from, Clock::time_point now);
  updater::Packet ExecuteBoot(const updater::Packet& request, const updater::Endpoint& from, Clock::time_point now);
  // Ok when `from` holds the session; Busy when another does; Locked when nobody does.
  updater::Status SessionOf(const updater::Endpoint& from, Clock::time_point now);
  updater::Status Program(std::uint32_t address, std::span<const std::uint8_t> bytes);
  void EraseRange(std::uint32_t begin, std::uint32_t end);
  updater::Status StoreCss(std::uint32_t address, std::span<const std::uint8_t> record);
  void Changed(std::uint32_t begin, std::uint32_t end) const {
    if (changed_) changed_(begin, end);
  }
  void Restart(updater::Mode to, Clock::time_point now);
  updater::Status CheckWritable(std::uint64_t begin, std::uint64_t end) const;
  bool TouchesProtectionRecord(std::uint64_t begin, std::uint64_t end) const;
  updater::HelloInfo Hello() const;

  ConverterOptions options_;
  std::vector<std::uint8_t> flash_;
  updater::Mode mode_;
  updater::Mode pendingMode_ = updater::Mode::Application;
  std::optional<Clock::time_point> switchAt_;
  std::optional<Session> session_;
  std::map<updater::Endpoint, Peer> peers_;
  // Bytes programmed since their sector was last erased: NOR flash programs a byte once per erase.
  std::vector<bool> programmed_;
  ConverterStats stats_;
  FlashChanged changed_;
  int glitchesLeft_ = 0;
  bool poweredOff_ = false;
};

}  // namespace kp::sim
