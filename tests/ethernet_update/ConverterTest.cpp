// The simulated converter's answers, in-process: the modes and their ports, the protection, the flash
// rules, retransmissions and stale requests, damaged datagrams.
#include <gtest/gtest.h>

#include "sim/Converter.h"
#include "sim/FlashReport.h"

namespace kp::sim {
namespace {

using updater::Command;
using updater::Packet;
using updater::Status;

const updater::Endpoint kPeer{{127, 0, 0, 1}, 40000};

class ConverterTest : public ::testing::Test {
 protected:
  ConverterTest() : converter_(Options()) {}
  static ConverterOptions Options() {
    ConverterOptions options;
    options.startInBootLoader = true;
    return options;
  }

  // Sends a request with the next sequence number; the decoded reply, or nothing.
  std::optional<Packet> Send(Command command, std::uint32_t address, std::vector<std::uint8_t> payload = {},
                             PortKind port = PortKind::Boot) {
    Packet request;
    request.command = command;
    request.sequence = ++sequence_;
    request.address = address;
    request.payload = std::move(payload);
    return SendPacket(request, port);
  }
  std::optional<Packet> SendPacket(const Packet& request, PortKind port = PortKind::Boot) {
    const auto reply = converter_.Handle(port, kPeer, updater::EncodePacket(request), now_);
    if (!reply) return std::nullopt;
    auto decoded = updater::DecodePacket(*reply);
    EXPECT_TRUE(std::holds_alternative<Packet>(decoded));
    return std::get<Packet>(decoded);
  }
  Status StatusOf(Command command, std::uint32_t address, std::vector<std::uint8_t> payload = {}) {
    const auto reply = Send(command, address, std::move(payload));
    EXPECT_TRUE(reply);
    return reply ? reply->status : Status::BadRequest;
  }
  void Unlock() {
    const std::uint32_t words[] = {0x108, 0x109};
    ASSERT_EQ(StatusOf(Command::Unlock, 0x78000, updater::EncodeWords(words)), Status::Ok);
  }
  void Later(std::chrono::milliseconds time) { now_ += time; }

  Converter converter_;
  Clock::time_point now_ = Clock::now();
  std::uint32_t sequence_ = 100;
};

TEST_F(ConverterTest, TheApplicationRestartsIntoTheBootLoaderAndBack) {
  Converter app;  // starts in its application
  converter_ = app;
  EXPECT_FALSE(Send(Command::Hello, 0, {}, PortKind::Boot));  // the boot ports are closed
  const auto hello = Send(Command::Hello, 0, {}, PortKind::Application);
  ASSERT_TRUE(hello);
  EXPECT_EQ(updater::DecodeHelloInfo(hello->payload)->mode, updater::Mode::Application);
  ASSERT_TRUE(Send(Command::GoToBoot, 0, {}, PortKind::Application));
  EXPECT_FALSE(Send(Command::Hello, 0, {}, PortKind::Boot));  // restarting: silent
  Later(std::chrono::milliseconds(150));
  EXPECT_FALSE(Send(Command::Hello, 0, {}, PortKind::Application));
  for (const PortKind port : {PortKind::Boot, PortKind::BootSec}) {
    const auto boot = Send(Command::Hello, 0, {}, port);
    ASSERT_TRUE(boot);
    const auto info = updater::DecodeHelloInfo(boot->payload);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->mode, updater::Mode::BootLoader);
    EXPECT_EQ(info->flashSize, 0x80000U);
    EXPECT_EQ(info->sectorSize, 0x800);
    EXPECT_EQ(info->protectionAddress, 0x78000U);
  }
  ASSERT_TRUE(Send(Command::RunApplication, 0));
  Later(std::chrono::milliseconds(150));
  EXPECT_TRUE(converter_.Tick(now_) || converter_.CurrentMode() == updater::Mode::Application);
  EXPECT_TRUE(Send(Command::Hello, 0, {}, PortKind::Application));
}

TEST_F(ConverterTest, TheFlashStaysLockedWithoutTheRightProtectionWords) {
  EXPECT_EQ(StatusOf(Command::Erase, 0x68000, updater::EncodeU32(0x800)), Status::Locked);
  EXPECT_EQ(StatusOf(Command::Write, 0x68000, {1, 2, 3}), Status::Locked);
  const std::uint32_t wrong[] = {0x108, 0x10A};
  EXPECT_EQ(StatusOf(Command::Unlock, 0x78000, updater::EncodeWords(wrong)), Status::WrongProtection);
  const std::uint32_t right[] = {0x108, 0x109};
  EXPECT_EQ(StatusOf(Command::Unlock, 0x78004, updater::EncodeWords(right)), Status::WrongProtection);
  EXPECT_EQ(StatusOf(Command::Unlock, 0x78000, {}), Status::BadRequest);
  EXPECT_EQ(StatusOf(Command::Erase, 0x68000, updater::EncodeU32(0x800)), Status::Locked);
  Unlock();
  EXPECT_EQ(StatusOf(Command::Erase, 0x68000, updater::EncodeU32(0x800)), Status::Ok);
}

TEST_F(ConverterTest, FlashRules) {
  Unlock();
  struct Case {
    const char* what;
    Command command;
    std::uint32_t address;
    std::vector<std::uint8_t> payload;
    Status expected;
  };
  const Case cases[] = {
      {"erase the boot loader", Command::Erase, 0x7800, updater::EncodeU32(0x800), Status::Protected},
      {"erase the protection sector", Command::Erase, 0x78000, updater::EncodeU32(0x800), Status::Protected},
      {"erase across the protection sector", Command::Erase, 0x77800, updater::EncodeU32(0x1000), Status::Protected},
      {"erase past the flash", Command::Erase, 0x7F800, updater::EncodeU32(0x1000), Status::OutOfRange},
      {"erase unaligned", Command::Erase, 0x68400, updater::EncodeU32(0x800), Status::BadRequest},
      {"erase nothing", Command::Erase, 0x68000, updater::EncodeU32(0), Status::BadRequest},
      {"erase without length", Command::Erase, 0x68000, {}, Status::BadRequest},
      {"write the boot loader", Command::Write, 0x100, {1}, Status::Protected},
      {"write past the flash", Command::Write, 0x7FFFF, {1, 2}, Status::OutOfRange},
      {"write nothing", Command::Write, 0x68000, {}, Status::BadRequest},
      {"read past the flash", Command::Read, 0x7FFFF, updater::EncodeU16(2), Status::OutOfRange},
      {"read too much", Command::Read, 0x8000, updater::EncodeU16(1025), Status::BadRequest},
      {"go to boot in the boot loader", Command::GoToBoot, 0, {}, Status::UnknownCommand},
  };
  for (const Case& c : cases) EXPECT_EQ(StatusOf(c.command, c.address, c.payload), c.expected) << c.what;

  // Writing needs erased flash; the same bytes again change nothing.
  EXPECT_EQ(StatusOf(Command::Erase, 0x68000, updater::EncodeU32(0x800)), Status::Ok);
  EXPECT_EQ(StatusOf(Command::Write, 0x68000, {1, 2, 3}), Status::Ok);
  EXPECT_EQ(StatusOf(Command::Write, 0x68000, {1, 2, 3}), Status::Ok);
  EXPECT_EQ(StatusOf(Command::Write, 0x68001, {9}), Status::NotErased);
  const auto read = Send(Command::Read, 0x68000, updater::EncodeU16(4));
  ASSERT_TRUE(read);
  EXPECT_EQ(read->payload, (std::vector<std::uint8_t>{1, 2, 3, 0xFF}));
}

TEST_F(ConverterTest, TheStatusRecordIsStoredOnlyForAMatchingImage) {
  Unlock();
  ASSERT_EQ(StatusOf(Command::Erase, 0x8000, updater::EncodeU32(0x800)), Status::Ok);
  const std::vector<std::uint8_t> image = {10, 20, 30, 40, 50};
  ASSERT_EQ(StatusOf(Command::Write, 0x8000, image), Status::Ok);
  updater::CssRecord record{0x0B, 1, 0x8000, 5, updater::Crc32(image) ^ 1};
  EXPECT_EQ(StatusOf(Command::WriteCss, 0x78100, updater::EncodeCssRecord(record)), Status::CrcMismatch);
  record.crc ^= 1;
  EXPECT_EQ(StatusOf(Command::WriteCss, 0x78000, updater::EncodeCssRecord(record)), Status::Protected);
  EXPECT_EQ(StatusOf(Command::WriteCss, 0x78100, updater::EncodeCssRecord(record)), Status::Ok);
  EXPECT_EQ(updater::DecodeCssRecord(converter_.Flash().subspan(0x78100, 16)), record);
}

TEST_F(ConverterTest, ARetransmissionIsAnsweredAgainButNotExecutedTwice) {
  Unlock();
  Packet erase;
  erase.command = Command::Erase;
  erase.sequence = ++sequence_;
  erase.address = 0x68000;
  erase.payload = updater::EncodeU32(0x800);
  ASSERT_EQ(SendPacket(erase)->status, Status::Ok);
  // The reply was lost; the updater sends the same request again and gets the same answer.
  ASSERT_EQ(SendPacket(erase)->sequence, erase.sequence);
  ASSERT_EQ(StatusOf(Command::Write, 0x68000, {7, 7}), Status::Ok);
  // A late copy of the erase, older than the write, must not wipe what was written.
  EXPECT_FALSE(SendPacket(erase));
  EXPECT_EQ(converter_.Flash()[0x68000], 7);
  EXPECT_EQ(converter_.Stats().repeatedReplies, 1U);
  EXPECT_EQ(converter_.Stats().stale, 1U);
}

TEST_F(ConverterTest, DamagedDatagramsAreIgnored) {
  Packet hello;
  hello.command = Command::Hello;
  hello.sequence = 5;
  auto bytes = updater::EncodePacket(hello);
  bytes[5] ^= 0x10;
  EXPECT_FALSE(converter_.Handle(PortKind::Boot, kPeer, bytes, now_));
  EXPECT_FALSE(converter_.Handle(PortKind::Boot, kPeer, std::vector<std::uint8_t>(3, 0), now_));
  hello.reply = true;  // replies are not requests
  EXPECT_FALSE(converter_.Handle(PortKind::Boot, kPeer, updater::EncodePacket(hello), now_));
  EXPECT_EQ(converter_.Stats().malformed, 3U);
  EXPECT_EQ(converter_.Stats().executed, 0U);
}

}  // namespace
}  // namespace kp::sim
