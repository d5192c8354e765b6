// Request and reply against a scripted peer on 127.0.0.1: retransmission after a lost request, replies
// that belong to nothing are ignored, a refusal, silence, cancellation.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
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

}  // namespace
}  // namespace kp::updater
