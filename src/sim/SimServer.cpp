/*
 * Runs the simulated converter behind three UDP sockets and a faulty network. Serve loops: it
 * completes the converter's due restarts, releases held-back datagrams whose time has come, then
 * polls the sockets with a timeout cut to the next of these events. Each received datagram goes
 * through Arrive, which may drop, duplicate or hold it back, and then Deliver hands it to the
 * converter. The reply goes out through Send, which applies the same faults on the way back. Every
 * fault decision draws from one generator seeded by Impairments::seed.
 */
#include "sim/SimServer.h"

#include <poll.h>

#include <algorithm>

namespace kp::sim {

std::variant<SimServer, std::string> SimServer::Open(const Ipv4Bytes& ip, const Ports& ports, ConverterOptions options,
                                                     Impairments impairments) {
  std::vector<updater::UdpSocket> opened;
  // Sockets are opened in PortKind order (application, boot, secondary boot), because sockets_ is
  // later indexed by the PortKind value. The first port that fails ends Open with its error text.
  for (const std::uint16_t port : {ports.application, ports.boot, ports.bootSec}) {
    auto socket = updater::UdpSocket::Open(ip, port);
    if (auto* error = std::get_if<std::string>(&socket)) return *error;
    opened.push_back(std::move(std::get<updater::UdpSocket>(socket)));
  }
  return SimServer({std::move(opened[0]), std::move(opened[1]), std::move(opened[2])}, std::move(options), impairments);
}

SimServer::SimServer(std::array<updater::UdpSocket, 3> sockets, ConverterOptions options, Impairments impairments)
    : sockets_(std::move(sockets)),
      converter_(std::move(options)),
      impairments_(impairments),
      random_(impairments.seed) {}

Ports SimServer::BoundPorts() const {
  return {sockets_[0].LocalPort(), sockets_[1].LocalPort(), sockets_[2].LocalPort()};
}

bool SimServer::Roll(double percent) {
  // A zero share returns without drawing, so with no faults set the generator is never used. Draws
  // lie in [0, 100), so 100 always succeeds and 25 succeeds about a quarter of the time.
  if (percent <= 0) return false;
  return std::uniform_real_distribution<double>(0, 100)(random_) < percent;
}

void SimServer::Serve(const std::atomic<bool>& stop, const std::function<void()>& applicationStarted) {
  constexpr std::array kinds = {PortKind::Application, PortKind::Boot, PortKind::BootSec};
  while (!stop.load()) {
    auto now = Clock::now();
    // Restarts are completed before queued datagrams go out, so those datagrams meet the mode the
    // converter is in now.
    if (converter_.Tick(now) && applicationStarted) applicationStarted();
    // The power-off callback runs once; the loop keeps serving afterwards.
    if (converter_.PoweredOff() && !powerOffReported_) {
      powerOffReported_ = true;
      if (powerOff_) powerOff_();
    }

    // Held-back datagrams whose time has come, in time order.
    std::sort(pending_.begin(), pending_.end(), [](const Pending& a, const Pending& b) { return a.at < b.at; });
    // Because the list is sorted, all due entries sit at the front.
    while (!pending_.empty() && pending_.front().at <= now) {
      Pending due = std::move(pending_.front());
      pending_.erase(pending_.begin());
      // A held-back incoming datagram goes to the converter without new faults; a held-back reply
      // goes straight to its socket.
      if (due.incoming) {
        Deliver(due.port, due.peer, due.bytes);
      } else {
        sockets_[static_cast<std::size_t>(due.port)].SendTo(due.peer, due.bytes);
      }
    }

    // At most 100 ms, so `stop` is checked at least that often. `until` lowers the wait to the
    // time left and clamps it at 0 when that time has already passed.
    auto wait = std::chrono::milliseconds(100);
    const auto until = [&](Clock::time_point at) {
      // Rounded up so poll does not wake just before the event and spin: 2.3 ms left means a 3 ms
      // wait.
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(at - now);
      wait = std::clamp(left, std::chrono::milliseconds(0), wait);
    };
    if (!pending_.empty()) until(pending_.front().at);
    if (const auto event = converter_.NextEvent()) until(*event);

    std::array<pollfd, 3> fds{};
    for (std::size_t i = 0; i < 3; ++i) fds[i] = {sockets_[i].Descriptor(), POLLIN, 0};
    // On a timeout or a poll error the loop starts again, so due events and `stop` are checked
    // again.
    if (::poll(fds.data(), fds.size(), static_cast<int>(wait.count())) <= 0) continue;
    for (std::size_t i = 0; i < 3; ++i) {
      if ((fds[i].revents & POLLIN) == 0) continue;
      // A zero timeout drains every datagram already queued on a readable socket.
      while (auto datagram = sockets_[i].Receive(std::chrono::milliseconds(0))) {
        Arrive(kinds[i], datagram->from, std::move(datagram->bytes), true);
      }
    }
  }
}

void SimServer::Arrive(PortKind port, const updater::Endpoint& from, std::vector<std::uint8_t> bytes, bool impaired) {
  ++network_.received;
  // The loss draw comes first, and a dropped datagram draws nothing more.
  if (impaired && Roll(impairments_.lossPercent)) {
    ++network_.dropped;
    return;
  }
  // Duplication is decided before delay. The copy is delivered at once even when the original is
  // held back, so the copy can arrive first.
  const bool twice = impaired && Roll(impairments_.duplicatePercent);
  if (twice) ++network_.duplicated;
  if (impaired && Roll(impairments_.delayPercent)) {
    ++network_.delayed;
    pending_.push_back({Clock::now() + impairments_.delay, true, port, from, bytes});
  } else {
    Deliver(port, from, bytes);
  }
  if (twice) Deliver(port, from, bytes);
}

void SimServer::Deliver(PortKind port, const updater::Endpoint& from, const std::vector<std::uint8_t>& bytes) {
  // The converter is given the time of delivery, so a held-back request reaches it late.
  auto reply = converter_.Handle(port, from, bytes, Clock::now());
  // Replies always pass through the faulty network.
  if (reply) Send(port, from, *reply, true);
}

void SimServer::Send(PortKind port, const updater::Endpoint& to, const std::vector<std::uint8_t>& bytes,
                     bool impaired) {
  auto& socket = sockets_[static_cast<std::size_t>(port)];
  // A lost reply is neither delayed nor duplicated. A duplicate goes out at once, ahead of a
  // held-back original.
  if (impaired && Roll(impairments_.lossPercent)) {
    ++network_.dropped;
    return;
  }
  if (impaired && Roll(impairments_.delayPercent)) {
    ++network_.delayed;
    pending_.push_back({Clock::now() + impairments_.delay, false, port, to, bytes});
  } else {
    socket.SendTo(to, bytes);
  }
  if (impaired && Roll(impairments_.duplicatePercent)) {
    ++network_.duplicated;
    socket.SendTo(to, bytes);
  }
}

}  // namespace kp::sim
