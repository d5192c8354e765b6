#include "ethernet_update/Link.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace kp::updater {

std::variant<Packet, ExchangeError> Link::Exchange(const Endpoint& to, Command command, std::uint32_t address,
                                                   std::span<const std::uint8_t> payload, ExchangeStyle style) {
  using Clock = std::chrono::steady_clock;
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
    Estimator& estimator = style.slow ? slow_ : normal_;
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
      auto decoded = DecodePacket(datagram->bytes);
      auto* reply = std::get_if<Packet>(&decoded);
      if (datagram->from != to || !reply || !reply->reply || reply->command != command ||
          reply->sequence != request.sequence) {
        ++stats_.ignoredDatagrams;
        continue;
      }
      // Karn's rule: a reply to a retransmitted request cannot tell which copy it answers.
      if (attempt == 1 && !style.timeout) estimator.Measure(Clock::now() - sent);
      if (reply->status != Status::Ok) return ExchangeError{ExchangeError::Kind::Refused, reply->status, attempt};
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
  using Clock = std::chrono::steady_clock;
  std::vector<std::uint32_t> sequences;
  for (const Endpoint& target : targets) {
    Packet hello;
    hello.sequence = NextSequence();
    sequences.push_back(hello.sequence);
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
    for (std::size_t i = 0; reply && i < targets.size(); ++i) {
      if (datagram->from == targets[i] && reply->reply && reply->command == Command::Hello &&
          reply->sequence == sequences[i] && reply->status == Status::Ok) {
        return std::pair(i, std::move(*reply));
      }
    }
    ++stats_.ignoredDatagrams;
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
  const auto ms = static_cast<std::int64_t>(std::ceil(*smoothedMs + 4 * deviationMs));
  timeout = std::clamp(std::chrono::milliseconds(ms), min, max);
}

std::string DescribeError(const ExchangeError& error) {
  switch (error.kind) {
    case ExchangeError::Kind::NoReply:
      return fmt::format("no reply after {} attempts", error.attempts);
    case ExchangeError::Kind::Refused:
      return fmt::format("refused: {}", StatusText(error.status));
    case ExchangeError::Kind::Cancelled:
      return "cancelled";
  }
  return "failed";
}

}  // namespace kp::updater
