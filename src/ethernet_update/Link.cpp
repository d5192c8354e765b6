#include "ethernet_update/Link.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace kp::updater {
namespace {

using Clock = std::chrono::steady_clock;

// A refusal, with the converter's reason when its reply carries one as text.
ExchangeError Refusal(const Packet& reply, int attempts, std::size_t index = 0) {
  ExchangeError error{ExchangeError::Kind::Refused, reply.status, attempts};
  const bool text = !reply.payload.empty() && std::all_of(reply.payload.begin(), reply.payload.end(),
                                                          [](auto c) { return c >= 0x20 && c < 0x7F; });
  if (text) error.reason.assign(reply.payload.begin(), reply.payload.end());
  error.index = index;
  return error;
}

// A datagram as a reply, or nothing.
std::optional<Packet> AsReply(std::span<const std::uint8_t> bytes) {
  auto decoded = DecodePacket(bytes);
  auto* packet = std::get_if<Packet>(&decoded);
  if (!packet || !packet->reply) return std::nullopt;
  return std::move(*packet);
}

}  // namespace

void Link::Send(const Endpoint& to, const Packet& request) { socket_.SendTo(to, EncodePacket(request)); }

Link::Estimator& Link::Times(bool slow) {
  if (!slow) return normal_;
  // Until the flash's own time is measured, a few round trips are the first guess once the round trip is
  // known: a longer erase only costs a repeated request, which the converter answers without erasing again.
  if (!slow_.smoothedMs && normal_.smoothedMs && !slowSeeded_) {
    slowSeeded_ = true;
    slow_.timeout = std::clamp(normal_.timeout * 4, slow_.min, slow_.timeout);
  }
  return slow_;
}

std::optional<ExchangeError> Link::Batch(const Endpoint& to, std::span<const Request> requests,
                                         const std::function<bool(std::size_t, const Packet&)>& onReply, bool slow) {
  struct InFlight {
    std::size_t index;
    Packet packet;
    Clock::time_point sentAt;
    Clock::time_point firstSentAt;
    int sends = 1;
    std::size_t laterAnswered = 0;  // replies to requests sent after this one since it was last sent
  };
  Estimator& estimator = Times(slow);
  const double maxWindow = std::max(1, times_.maxWindow);
  if (window_ < 1) window_ = std::clamp<double>(times_.initialWindow, 1, maxWindow);
  double threshold = maxWindow;  // above it the window grows by one per window, below by one per reply
  std::vector<InFlight> flight;  // in the order of sending, oldest first
  std::size_t next = 0;
  std::size_t answered = 0;
  int silentTimeouts = 0;  // time-outs since the last reply of any request
  Clock::time_point lastCut{};
  // Requests are given up on after this many sends without a reply, whatever else still answers.
  const int maxSends = std::max(1, times_.attempts) * 3;

  const auto oldestOpen = [&](std::uint32_t sequence) {
    std::uint32_t oldest = sequence;
    for (const InFlight& f : flight) {
      if (static_cast<std::int32_t>(f.packet.sequence - oldest) < 0) oldest = f.packet.sequence;
    }
    return static_cast<std::uint16_t>(std::min<std::uint32_t>(sequence - oldest, 0xFFFF));
  };
  const auto cut = [&](Clock::time_point sentAt) {
    // Once per round trip: losses of requests sent before the last cut were already answered for.
    if (sentAt < lastCut) return;
    window_ = std::max(1.0, window_ / 2);
    threshold = std::max(2.0, window_);
    lastCut = Clock::now();
  };
  const auto resend = [&](InFlight& f) {
    f.packet.open = oldestOpen(f.packet.sequence);
    f.sentAt = Clock::now();
    ++f.sends;
    f.laterAnswered = 0;
    ++stats_.retransmissions;
    Send(to, f.packet);
  };

  while (answered < requests.size()) {
    if (Cancelled()) return ExchangeError{ExchangeError::Kind::Cancelled};
    // Fill the window.
    while (next < requests.size() && static_cast<double>(flight.size()) < std::floor(window_)) {
      InFlight f{next, {}, Clock::now(), Clock::now()};
      f.packet.command = requests[next].command;
      f.packet.sequence = NextSequence();
      f.packet.address = requests[next].address;
      f.packet.payload = requests[next].payload;
      flight.push_back(std::move(f));
      flight.back().packet.open = oldestOpen(flight.back().packet.sequence);
      ++stats_.requests;
      Send(to, flight.back().packet);
      ++next;
    }
    stats_.largestWindow = std::max(stats_.largestWindow, static_cast<int>(flight.size()));

    // Wait for a reply until the earliest time-out.
    auto deadline = Clock::now() + estimator.timeout;
    for (const InFlight& f : flight) deadline = std::min(deadline, f.sentAt + estimator.timeout);
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
    std::optional<Datagram> datagram;
    if (left.count() > 0) datagram = socket_.Receive(std::min(left, std::chrono::milliseconds(100)));
    if (datagram) {
      const auto reply = AsReply(datagram->bytes);
      auto found = flight.end();
      if (reply && datagram->from == to) {
        found = std::find_if(flight.begin(), flight.end(), [&](const InFlight& f) {
          return f.packet.sequence == reply->sequence && f.packet.command == reply->command;
        });
      }
      if (found == flight.end()) {
        ++stats_.ignoredDatagrams;
        continue;
      }
      silentTimeouts = 0;
      // Karn's rule: only a request sent once tells its round trip.
      if (found->sends == 1) estimator.Measure(Clock::now() - found->sentAt);
      if (reply->status != Status::Ok) {
        return Refusal(*reply, found->sends, found->index);
      }
      const std::size_t index = found->index;
      const auto sentAt = found->sentAt;
      flight.erase(found);
      ++answered;
      window_ = std::min(maxWindow, window_ + (window_ < threshold ? 1.0 : 1.0 / window_));
      // A request sent before this one and still unanswered after three later replies was lost: send it
      // again now rather than at its time-out.
      // Reordering looks the same, so the window stays: only a time-out shrinks it.
      for (InFlight& f : flight) {
        if (f.sentAt < sentAt && ++f.laterAnswered == 3) resend(f);
      }
      if (!onReply(index, *reply)) return std::nullopt;
      continue;
    }
    // Time-outs: every request whose time has come is sent again, the window halves, the time-out backs off.
    const auto now = Clock::now();
    bool timedOut = false;
    for (InFlight& f : flight) {
      if (now < f.sentAt + estimator.timeout) continue;
      if (f.sends >= maxSends) return ExchangeError{ExchangeError::Kind::NoReply, Status::Ok, f.sends, {}, f.index};
      if (!timedOut) cut(f.sentAt);
      timedOut = true;
      resend(f);
    }
    if (timedOut) {
      estimator.BackOff();
      if (++silentTimeouts >= times_.attempts) {
        return ExchangeError{ExchangeError::Kind::NoReply, Status::Ok, silentTimeouts, {}, flight.front().index};
      }
    }
  }
  return std::nullopt;
}

std::variant<Packet, ExchangeError> Link::Exchange(const Endpoint& to, Command command, std::uint32_t address,
                                                   std::span<const std::uint8_t> payload, ExchangeStyle style) {
  Packet request;
  request.command = command;
  request.sequence = NextSequence();
  request.address = address;
  request.payload.assign(payload.begin(), payload.end());
  const auto bytes = EncodePacket(request);
  const int attempts = style.attempts > 0 ? style.attempts : times_.attempts;
  ++stats_.requests;

  for (int attempt = 1; attempt <= attempts; ++attempt) {
    if (Cancelled()) return ExchangeError{ExchangeError::Kind::Cancelled};
    if (attempt > 1) ++stats_.retransmissions;
    Estimator& estimator = Times(style.slow);
    const std::chrono::milliseconds wait = style.timeout ? *style.timeout : estimator.timeout;
    const auto sent = Clock::now();
    const auto deadline = sent + wait;
    socket_.SendTo(to, bytes);
    for (;;) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
      if (left.count() <= 0) break;
      auto datagram = socket_.Receive(std::min(left, std::chrono::milliseconds(100)));
      if (Cancelled()) return ExchangeError{ExchangeError::Kind::Cancelled};
      if (!datagram) continue;
      auto reply = AsReply(datagram->bytes);
      if (datagram->from != to || !reply || reply->command != command || reply->sequence != request.sequence) {
        ++stats_.ignoredDatagrams;
        continue;
      }
      // Karn's rule: a reply to a retransmitted request cannot tell which copy it answers.
      if (attempt == 1 && !style.timeout) estimator.Measure(Clock::now() - sent);
      if (reply->status != Status::Ok) return Refusal(*reply, attempt);
      return std::move(*reply);
    }
    if (!style.timeout) estimator.BackOff();
  }
  return ExchangeError{ExchangeError::Kind::NoReply, Status::Ok, attempts};
}

std::uint32_t Link::NextSequence() {
  if (sequence_ == 0) {
    // Each run starts its numbers at a random place, so a converter that still remembers an earlier run's
    // last number does not take this run's first requests for stale ones.
    std::random_device random;
    sequence_ = static_cast<std::uint32_t>(random()) | 1U;
  }
  return ++sequence_;
}

std::optional<std::pair<std::size_t, Packet>> Link::HelloAny(std::span<const Endpoint> targets,
                                                             std::chrono::milliseconds timeout) {
  for (const Endpoint& target : targets) {
    Packet hello;
    hello.sequence = NextSequence();
    hellos_.push_back({hello.sequence, target, Clock::now()});
    ++stats_.requests;
    socket_.SendTo(target, EncodePacket(hello));
  }
  const auto deadline = Clock::now() + timeout;
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0 || Cancelled()) return std::nullopt;
    auto datagram = socket_.Receive(std::min(left, std::chrono::milliseconds(100)));
    if (!datagram) continue;
    auto decoded = DecodePacket(datagram->bytes);
    auto* reply = std::get_if<Packet>(&decoded);
    const auto sent = std::find_if(hellos_.begin(), hellos_.end(), [&](const SentHello& hello) {
      return reply && hello.to == datagram->from && reply->reply && reply->command == Command::Hello &&
             reply->sequence == hello.sequence && reply->status == Status::Ok;
    });
    const auto target = std::find(targets.begin(), targets.end(), datagram->from);
    if (sent == hellos_.end() || target == targets.end()) {
      ++stats_.ignoredDatagrams;
      continue;
    }
    // Each Hello is sent once, so its reply tells the round trip, also when it answers an earlier round.
    normal_.Measure(Clock::now() - sent->at);
    return std::pair(static_cast<std::size_t>(target - targets.begin()), std::move(*reply));
  }
}

void Link::Estimator::Measure(std::chrono::steady_clock::duration roundTrip) {
  const double sample = std::chrono::duration<double, std::milli>(roundTrip).count();
  if (!smoothedMs) {
    smoothedMs = sample;
    deviationMs = sample / 2;
  } else {
    deviationMs = 0.75 * deviationMs + 0.25 * std::abs(*smoothedMs - sample);
    smoothedMs = 0.875 * *smoothedMs + 0.125 * sample;
  }
  // At least half a round trip of margin: a steady round trip has next to no deviation, and a reply a
  // millisecond later than the last ones must not count as lost.
  const auto ms = static_cast<std::int64_t>(std::ceil(*smoothedMs + std::max(4 * deviationMs, *smoothedMs / 2)));
  timeout = std::clamp(std::chrono::milliseconds(ms), min, max);
}

std::string DescribeError(const ExchangeError& error) {
  switch (error.kind) {
    case ExchangeError::Kind::NoReply:
      return fmt::format("no reply after {} attempts", error.attempts);
    case ExchangeError::Kind::Refused:
      if (!error.reason.empty()) return fmt::format("refused: {} ({})", StatusText(error.status), error.reason);
      return fmt::format("refused: {}", StatusText(error.status));
    case ExchangeError::Kind::Cancelled:
      return "cancelled";
  }
  return "failed";
}

}  // namespace kp::updater
