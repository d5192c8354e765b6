// Request and reply against a scripted peer on 127.0.0.1: retransmission after a lost request, replies
// that belong to nothing are ignored, a refusal, silence, cancellation.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

#include "ethernet_update/Link.h"

namespace kp::updater {
namespace {

// A peer that hands every request it receives to `answer` with the socket to answer from.
class ScriptedPeer {
 public:
  using Answer = std::function<void(UdpSocket& socket, const Datagram& from, const Packet& request, int copy)>;

  explicit ScriptedPeer(Answer answer)
      : socket_(std::get<UdpSocket>(UdpSocket::Open({127, 0, 0, 1}))),
        other_(std::get<UdpSocket>(UdpSocket::Open({127, 0, 0, 1}))),
        answer_(std::move(answer)) {
    thread_ = std::thread([this] {
      while (!stop_.load()) {
        auto datagram = socket_.Receive(std::chrono::milliseconds(20));
        if (!datagram) continue;
        const auto decoded = DecodePacket(datagram->bytes);
        if (const auto* request = std::get_if<Packet>(&decoded)) answer_(socket_, *datagram, *request, ++copies_);
      }
    });
  }
  ~ScriptedPeer() {
    stop_.store(true);
    thread_.join();
  }
  ScriptedPeer(const ScriptedPeer&) = delete;
  ScriptedPeer& operator=(const ScriptedPeer&) = delete;

  Endpoint Address() const { return {{127, 0, 0, 1}, socket_.LocalPort()}; }
  // A second socket on the same address: replies from it come from a foreign port.
  UdpSocket& Other() { return other_; }
  int Copies() const { return copies_.load(); }

 private:
  UdpSocket socket_;
  UdpSocket other_;
  Answer answer_;
  std::atomic<bool> stop_{false};
  std::atomic<int> copies_{0};
  std::thread thread_;
};

// The reply to `request`; `command` replaces its command when given, `sequenceDelta` shifts its number.
std::vector<std::uint8_t> Reply(const Packet& request, Status status = Status::Ok, std::uint32_t sequenceDelta = 0,
                                std::optional<Command> command = std::nullopt) {
  Packet reply = request;
  reply.reply = true;
  reply.status = status;
  reply.sequence += sequenceDelta;
  if (command) reply.command = *command;
  return EncodePacket(reply);
}

LinkTimes Quick() {
  LinkTimes times;
  times.initialTimeout = std::chrono::milliseconds(50);
  times.minTimeout = std::chrono::milliseconds(50);
  times.attempts = 4;
  return times;
}

UdpSocket Client() { return std::get<UdpSocket>(UdpSocket::Open()); }

TEST(Link, ALostRequestIsSentAgainWithTheSameNumber) {
  std::atomic<std::uint32_t> firstSequence{0};
  std::atomic<std::uint32_t> secondSequence{0};
  ScriptedPeer peer([&](UdpSocket& socket, const Datagram& from, const Packet& request, int copy) {
    if (copy == 1) {
      firstSequence = request.sequence;  // lost: no answer
      return;
    }
    secondSequence = request.sequence;
    socket.SendTo(from.from, Reply(request));
  });
  UdpSocket socket = Client();
  Link link(socket, Quick());
  const auto reply = link.Exchange(peer.Address(), Command::Write, 0x8000, std::vector<std::uint8_t>{1, 2});
  ASSERT_TRUE(std::holds_alternative<Packet>(reply));
  EXPECT_EQ(std::get<Packet>(reply).command, Command::Write);
  EXPECT_EQ(firstSequence.load(), secondSequence.load());
  EXPECT_EQ(link.Stats().retransmissions, 1U);
}

TEST(Link, RepliesThatBelongToNothingAreIgnored) {
  ScriptedPeer* self = nullptr;
  ScriptedPeer peer([&](UdpSocket& socket, const Datagram& from, const Packet& request, int /*copy*/) {
    socket.SendTo(from.from, std::vector<std::uint8_t>{'G', 'T', 1});                      // damaged
    socket.SendTo(from.from, Reply(request, Status::Ok, static_cast<std::uint32_t>(-1)));  // an older request's
    socket.SendTo(from.from, Reply(request, Status::Ok, 0, Command::Read));                // another command
    self->Other().SendTo(from.from, Reply(request));                                       // from a foreign port
    socket.SendTo(from.from, EncodePacket(request));                                       // not a reply
    socket.SendTo(from.from, Reply(request));
  });
  self = &peer;
  UdpSocket socket = Client();
  Link link(socket, Quick());
  const auto reply = link.Exchange(peer.Address(), Command::Erase, 0x8000, EncodeU32(0x800));
  ASSERT_TRUE(std::holds_alternative<Packet>(reply));
  EXPECT_EQ(link.Stats().retransmissions, 0U);
  EXPECT_EQ(link.Stats().ignoredDatagrams, 5U);
}

TEST(Link, ARefusalEndsTheExchangeAtOnce) {
  ScriptedPeer peer([&](UdpSocket& socket, const Datagram& from, const Packet& request, int /*copy*/) {
    socket.SendTo(from.from, Reply(request, Status::NotErased));
  });
  UdpSocket socket = Client();
  Link link(socket, Quick());
  const auto reply = link.Exchange(peer.Address(), Command::Write, 0x8000, std::vector<std::uint8_t>{1});
  ASSERT_TRUE(std::holds_alternative<ExchangeError>(reply));
  EXPECT_EQ(std::get<ExchangeError>(reply).kind, ExchangeError::Kind::Refused);
  EXPECT_EQ(DescribeError(std::get<ExchangeError>(reply)), "refused: the flash was not erased");
  EXPECT_EQ(peer.Copies(), 1);
}

TEST(Link, SilenceEndsAfterTheAttemptsAndCancelEndsAtOnce) {
  ScriptedPeer peer([](UdpSocket&, const Datagram&, const Packet&, int) {});
  UdpSocket socket = Client();
  Link link(socket, Quick());
  const auto reply = link.Exchange(peer.Address(), Command::Hello, 0, {});
  ASSERT_TRUE(std::holds_alternative<ExchangeError>(reply));
  EXPECT_EQ(DescribeError(std::get<ExchangeError>(reply)), "no reply after 4 attempts");
  EXPECT_EQ(link.Stats().retransmissions, 3U);

  const std::atomic<bool> cancel{true};
  Link cancelled(socket, Quick(), &cancel);
  const auto none = cancelled.Exchange(peer.Address(), Command::Hello, 0, {});
  EXPECT_EQ(std::get<ExchangeError>(none).kind, ExchangeError::Kind::Cancelled);
}

std::vector<Request> Writes(std::size_t count) {
  std::vector<Request> requests;
  for (std::size_t i = 0; i < count; ++i) {
    requests.push_back({Command::Write, static_cast<std::uint32_t>(0x8000 + i * 4), {static_cast<std::uint8_t>(i)}});
  }
  return requests;
}

// A batch keeps several requests in flight; a lost one is sent again with its own number, and only it; every
// reply reaches the caller once, whatever order the replies come in.
TEST(Link, ABatchKeepsSeveralInFlightAndRepeatsOnlyTheLostOnes) {
  std::mutex mutex;
  std::map<std::uint32_t, std::vector<std::uint32_t>> copiesByAddress;  // the sequence number of every copy
  std::vector<Packet> held;                                             // replies held back to reorder them
  ScriptedPeer peer([&](UdpSocket& socket, const Datagram& from, const Packet& request, int /*copy*/) {
    const std::lock_guard lock(mutex);
    auto& copies = copiesByAddress[request.address];
    copies.push_back(request.sequence);
    if (copies.size() == 1 && (request.address / 4) % 5 == 2) return;  // the first copy of every fifth is lost
    held.push_back(request);
    if (held.size() == 2 || request.address / 4 >= 37) {
      // Answered in reverse order.
      for (auto it = held.rbegin(); it != held.rend(); ++it) socket.SendTo(from.from, Reply(*it));
      held.clear();
    }
  });
  UdpSocket socket = Client();
  Link link(socket, Quick());
  const auto requests = Writes(40);
  std::vector<int> replies(requests.size(), 0);
  const auto error = link.Batch(peer.Address(), requests, [&](std::size_t index, const Packet& reply) {
    EXPECT_EQ(reply.address, requests[index].address);
    ++replies[index];
    return true;
  });
  ASSERT_FALSE(error) << DescribeError(*error);
  EXPECT_EQ(replies, std::vector<int>(requests.size(), 1));
  EXPECT_GT(link.Stats().largestWindow, 1);
  const std::lock_guard lock(mutex);
  for (const auto& [address, copies] : copiesByAddress) {
    // Every copy of a request carries its one number; only the lost ones were sent again (a reply held back
    // for reordering may also have been asked for again).
    EXPECT_EQ(std::count(copies.begin(), copies.end(), copies.front()), static_cast<long>(copies.size())) << address;
    if ((address / 4) % 5 == 2) {
      EXPECT_GE(copies.size(), 2U) << address;
    }
  }
  EXPECT_GE(link.Stats().retransmissions, 8U);
  EXPECT_LE(link.Stats().retransmissions, 40U);
}

TEST(Link, ABatchEndsAtTheFirstRefusalOrWhenTheCallerStops) {
  ScriptedPeer peer([&](UdpSocket& socket, const Datagram& from, const Packet& request, int /*copy*/) {
    socket.SendTo(from.from, Reply(request, request.address == 0x8000 + 5 * 4 ? Status::NotErased : Status::Ok));
  });
  UdpSocket socket = Client();
  Link link(socket, Quick());
  const auto requests = Writes(20);
  const auto refused = link.Batch(peer.Address(), requests, [](std::size_t, const Packet&) { return true; });
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->kind, ExchangeError::Kind::Refused);
  EXPECT_EQ(refused->status, Status::NotErased);
  EXPECT_EQ(refused->index, 5U);

  std::size_t seen = 0;
  const auto stopped =
      link.Batch(peer.Address(), std::span(requests).first(5), [&](std::size_t, const Packet&) { return ++seen < 2; });
  EXPECT_FALSE(stopped);
  EXPECT_EQ(seen, 2U);
}

TEST(Link, ABatchToASilentPeerEndsAfterTheAttempts) {
  ScriptedPeer peer([](UdpSocket&, const Datagram&, const Packet&, int) {});
  UdpSocket socket = Client();
  Link link(socket, Quick());
  const auto requests = Writes(3);
  const auto error = link.Batch(peer.Address(), requests, [](std::size_t, const Packet&) { return true; });
  ASSERT_TRUE(error);
  EXPECT_EQ(DescribeError(*error), "no reply after 4 attempts");
}

}  // namespace
}  // namespace kp::updater
