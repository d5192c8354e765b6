#pragma once

// Request and reply over UDP with sequence numbers, time-outs and retransmission. The time-out adapts to
// the measured round trip (smoothed round trip plus four deviations, at least half a round trip more,
// doubled after every time-out, only first attempts measured), so a converter on a fast link is served quickly and a
// slow one is not flooded. A batch of independent requests (the blocks of an image) is sent with several in flight: a
// window that grows while replies come and shrinks on loss, and only the requests whose replies are missing are sent
// again, each with its own sequence number, so the converter executes none of them twice.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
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
  // Erase and the status record wait for the flash: their time-out is measured apart, starts here (or at
  // four times the normal one once the round trip is measured) and backs off to four times this.
  std::chrono::milliseconds slowTimeout{1000};
  int attempts = 10;
  // The most requests of a batch in flight at once, and how many the window starts with.
  int maxWindow = 64;
  int initialWindow = 4;
};

struct LinkStats {
  std::uint64_t requests = 0;
  std::uint64_t retransmissions = 0;
  std::uint64_t ignoredDatagrams = 0;  // stale, duplicated, damaged or foreign datagrams
  int largestWindow = 0;               // the most requests of a batch that were in flight at once
};

struct ExchangeError {
  enum class Kind { NoReply, Refused, Cancelled };
  // NOLINTNEXTLINE(google-explicit-constructor): a kind alone is an error, as braces make it.
  ExchangeError(Kind k = Kind::NoReply, Status s = Status::Ok, int tries = 0, std::string why = {}, std::size_t at = 0)
      : kind(k), status(s), attempts(tries), reason(std::move(why)), index(at) {}

  Kind kind = Kind::NoReply;
  Status status = Status::Ok;  // for Refused
  int attempts = 0;            // for NoReply
  std::string reason;          // for Refused: the converter's own words, when its reply carried them
  std::size_t index = 0;       // for a batch: the request that failed
};

// One request of a batch.
struct Request {
  Command command = Command::Hello;
  std::uint32_t address = 0;
  std::vector<std::uint8_t> payload;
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

  // Sends the requests to `to` with several in flight and hands each reply to `onReply` (the request's index
  // and the reply, in the order they come) until every request is answered; `onReply` returns false to stop.
  // The first refusal or a converter that falls silent ends the batch with its error.
  std::optional<ExchangeError> Batch(const Endpoint& to, std::span<const Request> requests,
                                     const std::function<bool(std::size_t, const Packet&)>& onReply, bool slow = false);

  // Sends Hello to every target at once and returns the first answer (the target's index and the reply), or
  // nothing when none came within `timeout`. An answer to a Hello of an earlier call counts too (a converter
  // farther away than one round), until ForgetHellos(); its round trip is measured.
  std::optional<std::pair<std::size_t, Packet>> HelloAny(std::span<const Endpoint> targets,
                                                         std::chrono::milliseconds timeout);
  void ForgetHellos() { hellos_.clear(); }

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

  struct SentHello {
    std::uint32_t sequence;
    Endpoint to;
    std::chrono::steady_clock::time_point at;
  };

  std::uint32_t NextSequence();
  Estimator& Times(bool slow);
  void Send(const Endpoint& to, const Packet& request);
  bool Cancelled() const { return cancel_ && cancel_->load(); }

  UdpSocket& socket_;
  LinkTimes times_;
  const std::atomic<bool>* cancel_;
  std::uint32_t sequence_ = 0;
  Estimator normal_;
  Estimator slow_;
  LinkStats stats_;
  double window_ = 0;  // the batch window, kept from batch to batch
  bool slowSeeded_ = false;
  std::vector<SentHello> hellos_;
};

// "no reply after 10 attempts", "refused: the flash was not erased", "cancelled".
std::string DescribeError(const ExchangeError& error);

}  // namespace kp::updater
