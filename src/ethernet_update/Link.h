#pragma once

// Request and reply over UDP with sequence numbers, time-outs and retransmission. The time-out adapts to
// the measured round trip (smoothed round trip plus four deviations, doubled after every time-out, only
// first attempts measured), so a converter on a fast link is served quickly and a slow one is not flooded.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <variant>

#include "ethernet_update/Protocol.h"
#include "ethernet_update/UdpSocket.h"

namespace kp::updater {

struct LinkTimes {
  std::chrono::milliseconds initialTimeout{200};
  std::chrono::milliseconds minTimeout{20};
  std::chrono::milliseconds maxTimeout{1000};
  // Erase and the status record wait for the flash: their time-out is measured apart, starts here and
  // backs off to four times this.
  std::chrono::milliseconds slowTimeout{1000};
  int attempts = 10;
};

struct LinkStats {
  std::uint64_t requests = 0;
  std::uint64_t retransmissions = 0;
  std::uint64_t ignoredDatagrams = 0;  // stale, duplicated, damaged or foreign datagrams
};

struct ExchangeError {
  enum class Kind { NoReply, Refused, Cancelled } kind = Kind::NoReply;
  Status status = Status::Ok;  // for Refused
  int attempts = 0;            // for NoReply
};

// How one exchange waits: retransmitting with the adaptive time-out, or a single probe with a fixed one.
struct ExchangeStyle {
  int attempts = 0;                                  // 0: LinkTimes::attempts
  std::optional<std::chrono::milliseconds> timeout;  // fixed time-out per attempt
  bool slow = false;                                 // at least LinkTimes::slowTimeout per attempt
};

class Link {
 public:
  Link(UdpSocket& socket, LinkTimes times, const std::atomic<bool>* cancel = nullptr)
      : socket_(socket),
        times_(times),
        cancel_(cancel),
        normal_{times.initialTimeout, times.minTimeout, times.maxTimeout, std::nullopt, 0},
        slow_{times.slowTimeout, times.minTimeout, times.slowTimeout * 4, std::nullopt, 0} {}

  // Sends the request to `to` and returns its reply (same command and sequence number, from `to`), or why
  // none came. A reply with a status other than Ok is an error of kind Refused.
  std::variant<Packet, ExchangeError> Exchange(const Endpoint& to, Command command, std::uint32_t address,
                                               std::span<const std::uint8_t> payload, ExchangeStyle style = {});

  // Sends Hello to every target at once and returns the first answer (the target's index and the reply), or
  // nothing when none came within `timeout`.
  std::optional<std::pair<std::size_t, Packet>> HelloAny(std::span<const Endpoint> targets,
                                                         std::chrono::milliseconds timeout);

  const LinkStats& Stats() const { return stats_; }
  std::chrono::milliseconds CurrentTimeout() const { return normal_.timeout; }

 private:
  // One adaptive time-out: smoothed round trip plus four deviations, within [min, max].
  struct Estimator {
    std::chrono::milliseconds timeout;
    std::chrono::milliseconds min;
    std::chrono::milliseconds max;
    std::optional<double> smoothedMs;
    double deviationMs = 0;

    void Measure(std::chrono::steady_clock::duration roundTrip);
    void BackOff() { timeout = std::min(timeout * 2, max); }
  };

  std::uint32_t NextSequence();
  bool Cancelled() const { return cancel_ && cancel_->load(); }

  UdpSocket& socket_;
  LinkTimes times_;
  const std::atomic<bool>* cancel_;
  std::uint32_t sequence_ = 0;
  Estimator normal_;
  Estimator slow_;
  LinkStats stats_;
};

// "no reply after 10 attempts", "refused: the flash was not erased", "cancelled".
std::string DescribeError(const ExchangeError& error);

}  // namespace kp::updater
