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
const updater::Endpoint kOtherPeer{{127, 0, 0, 1}, 40001};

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
                             PortKind port = PortKind::Boot, const updater::Endpoint& from = kPeer) {
    Packet request;
    request.command = command;
    request.sequence = ++sequence_;
    request.address = address;
    request.payload = std::move(payload);
    return SendPacket(request, port, from);
  }
  std::optional<Packet> SendPacket(const Packet& request, PortKind port = PortKind::Boot,
                                   const updater::Endpoint& from = kPeer) {
    const auto reply = converter_.Handle(port, from, updater::EncodePacket(request), now_);
    if (!reply) return std::nullopt;
    auto decoded = updater::DecodePacket(*reply);
    EXPECT_TRUE(std::holds_alternative<Packet>(decoded));
    return std::get<Packet>(decoded);
  }
  Status StatusOf(Command command, std::uint32_t address, std::vector<std::uint8_t> payload = {},
                  const updater::Endpoint& from = kPeer) {
    const auto reply = Send(command, address, std::move(payload), PortKind::Boot, from);
    EXPECT_TRUE(reply);
    return reply ? reply->status : Status::BadRequest;
  }
  void Unlock(const updater::Endpoint& from = kPeer) {
    const std::uint32_t words[] = {0x108, 0x109};
    ASSERT_EQ(StatusOf(Command::Unlock, 0x78000, updater::EncodeWords(words), from), Status::Ok);
  }
  // Erases a sector, writes `image` at its start and stores the firmware's status record for it.
  void WriteFirmware(std::uint32_t start, const std::vector<std::uint8_t>& image) {
    ASSERT_EQ(StatusOf(Command::Erase, start, updater::EncodeU32(0x800)), Status::Ok);
    ASSERT_EQ(StatusOf(Command::Write, start, image), Status::Ok);
    const updater::CssRecord record{0x0B, 1, start, static_cast<std::uint32_t>(image.size()), updater::Crc32(image)};
    ASSERT_EQ(StatusOf(Command::WriteCss, 0x78100, updater::EncodeCssRecord(record)), Status::Ok);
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

// As strict as NOR flash and the protocol: a byte is programmed once per erase (even 0xFF), every protection
// word is needed, the protection record is not read while locked, an empty image gets no status record.
TEST_F(ConverterTest, TheFlashIsAsStrictAsNorFlash) {
  // Locked: the protection words are not served, the rest of the flash is.
  EXPECT_EQ(StatusOf(Command::Read, 0x78000, updater::EncodeU16(8)), Status::Locked);
  EXPECT_EQ(StatusOf(Command::Read, 0x77F00, updater::EncodeU16(0x200)), Status::Locked);
  EXPECT_EQ(StatusOf(Command::Read, 0x20000, updater::EncodeU16(16)), Status::Ok);
  // A leading part of the protection words does not unlock.
  const std::uint32_t first[] = {0x108};
  EXPECT_EQ(StatusOf(Command::Unlock, 0x78000, updater::EncodeWords(first)), Status::WrongProtection);
  const std::uint32_t more[] = {0x108, 0x109, 0xFFFFFFFF};
  EXPECT_EQ(StatusOf(Command::Unlock, 0x78000, updater::EncodeWords(more)), Status::WrongProtection);
  Unlock();
  EXPECT_EQ(StatusOf(Command::Read, 0x78000, updater::EncodeU16(8)), Status::Ok);

  ASSERT_EQ(StatusOf(Command::Erase, 0x20000, updater::EncodeU32(0x800)), Status::Ok);
  // Bytes written as 0xFF are programmed: they take nothing else until the next erase.
  ASSERT_EQ(StatusOf(Command::Write, 0x20000, {0xFF, 0xFF, 0x12}), Status::Ok);
  EXPECT_EQ(StatusOf(Command::Write, 0x20000, {0x34}), Status::NotErased);
  EXPECT_EQ(StatusOf(Command::Write, 0x20001, {0xFF, 0x13}), Status::NotErased);
  EXPECT_EQ(StatusOf(Command::Write, 0x20003, {0x56}), Status::Ok);  // never written since the erase
  ASSERT_EQ(StatusOf(Command::Erase, 0x20000, updater::EncodeU32(0x800)), Status::Ok);
  EXPECT_EQ(StatusOf(Command::Write, 0x20000, {0x34}), Status::Ok);

  // An empty image gets no status record (the CRC of nothing would match any flash).
  const updater::CssRecord empty{0x0B, 1, 0x20000, 0, 0};
  EXPECT_EQ(StatusOf(Command::WriteCss, 0x78100, updater::EncodeCssRecord(empty)), Status::BadRequest);
}

// The boot loader belongs to the updater that unlocked it until that one starts the application or falls
// silent for the session's time-out; the others are refused with Busy, and the unlock does not carry over.
TEST_F(ConverterTest, TheBootLoaderServesOneUpdaterAtATime) {
  Unlock(kPeer);
  const std::uint32_t words[] = {0x108, 0x109};
  struct Case {
    const char* what;
    Command command;
    std::uint32_t address;
    std::vector<std::uint8_t> payload;
  };
  const Case refused[] = {
      {"unlock", Command::Unlock, 0x78000, updater::EncodeWords(words)},
      {"erase", Command::Erase, 0x8000, updater::EncodeU32(0x800)},
      {"write", Command::Write, 0x8000, {1}},
      {"read", Command::Read, 0x8000, updater::EncodeU16(4)},
      {"range check", Command::CheckCrc, 0x8000, updater::EncodeRangeCheck({4, 0})},
      {"invalidate", Command::InvalidateCss, 0x78100, {}},
      {"start the application", Command::RunApplication, 0, {}},
  };
  for (const Case& c : refused) {
    EXPECT_EQ(StatusOf(c.command, c.address, c.payload, kOtherPeer), Status::Busy) << c.what;
  }
  EXPECT_TRUE(Send(Command::Hello, 0, {}, PortKind::Boot, kOtherPeer));  // anyone may ask who is there
  EXPECT_EQ(StatusOf(Command::Erase, 0x8000, updater::EncodeU32(0x800)), Status::Ok);

  // The first updater falls silent: its session ends, and its unlock with it.
  Later(std::chrono::milliseconds(10001));
  Unlock(kOtherPeer);
  EXPECT_EQ(StatusOf(Command::Erase, 0x8000, updater::EncodeU32(0x800)), Status::Busy);
  // Only the holder ends its session; then the boot loader is free at once.
  EXPECT_EQ(StatusOf(Command::EndSession, 0), Status::Ok);
  EXPECT_EQ(StatusOf(Command::Erase, 0x8000, updater::EncodeU32(0x800), kOtherPeer), Status::Ok);
  EXPECT_EQ(StatusOf(Command::EndSession, 0, {}, kOtherPeer), Status::Ok);
  EXPECT_EQ(StatusOf(Command::Erase, 0x8000, updater::EncodeU32(0x800), kOtherPeer), Status::Locked);
  Unlock(kPeer);
  // Starting the application ends the session.
  ASSERT_EQ(StatusOf(Command::RunApplication, 0), Status::Ok);
  Later(std::chrono::milliseconds(150));
  ASSERT_TRUE(converter_.Tick(now_));
}

// The boot loader starts only a firmware that matches its status record: a record is invalidated before its
// image is erased, and a converter powered up on a half-written firmware stays in its boot loader.
TEST_F(ConverterTest, OnlyAValidFirmwareIsStarted) {
  // A copy kept up to date from the change reports, as the simulator's kept flash file is.
  std::vector<std::uint8_t> mirror(converter_.Flash().begin(), converter_.Flash().end());
  converter_.OnFlashChanged([&](std::uint32_t begin, std::uint32_t end) {
    std::copy(converter_.Flash().begin() + begin, converter_.Flash().begin() + end, mirror.begin() + begin);
  });
  Unlock();
  const std::vector<std::uint8_t> image = {10, 20, 30, 40, 50};
  WriteFirmware(0x8000, image);
  EXPECT_TRUE(converter_.FirmwareStartable());
  ASSERT_EQ(StatusOf(Command::InvalidateCss, 0x78100), Status::Ok);
  EXPECT_EQ(converter_.Flash()[0x78100], 0x00);  // programmed without an erase, the rest of the record kept
  EXPECT_EQ(converter_.Flash()[0x78104], 0x00);
  EXPECT_EQ(converter_.Flash()[0x78105], 0x80);
  EXPECT_FALSE(converter_.FirmwareStartable());
  EXPECT_EQ(StatusOf(Command::RunApplication, 0), Status::NoValidImage);

  // Stored again over the invalidated record: the protection record and other records in its sector stay.
  const std::vector<std::uint8_t> other = {1, 2, 3};
  const updater::CssRecord bank{0x0B, 2, 0x8000, 3, updater::Crc32(std::vector<std::uint8_t>{10, 20, 30})};
  ASSERT_EQ(StatusOf(Command::WriteCss, 0x78200, updater::EncodeCssRecord(bank)), Status::Ok);
  const updater::CssRecord firmware{0x0B, 1, 0x8000, 5, updater::Crc32(image)};
  ASSERT_EQ(StatusOf(Command::WriteCss, 0x78100, updater::EncodeCssRecord(firmware)), Status::Ok);
  EXPECT_EQ(updater::DecodeCssRecord(converter_.Flash().subspan(0x78100, 16)), firmware);
  EXPECT_EQ(updater::DecodeCssRecord(converter_.Flash().subspan(0x78200, 16)), bank);
  EXPECT_EQ(converter_.Flash()[0x78000], 0x08);
  EXPECT_EQ(converter_.Flash()[0x78004], 0x09);
  EXPECT_TRUE(converter_.FirmwareStartable());
  EXPECT_TRUE(std::equal(mirror.begin(), mirror.end(), converter_.Flash().begin()));

  // A record that does not match its image, at power-up: the boot loader stays.
  std::vector<std::uint8_t> flash(converter_.Flash().begin(), converter_.Flash().end());
  flash[0x8002] = 0x00;
  Converter poweredUp;
  ASSERT_TRUE(poweredUp.LoadFlash(flash));
  EXPECT_EQ(poweredUp.CurrentMode(), updater::Mode::BootLoader);
  // A blank converter (no record at all) runs its built-in application.
  Converter blank;
  EXPECT_TRUE(blank.FirmwareStartable());
  EXPECT_EQ(blank.CurrentMode(), updater::Mode::Application);
}

TEST_F(ConverterTest, TheConverterChecksTheCrcOfAWrittenRange) {
  const std::vector<std::uint8_t> image = {5, 6, 7, 8};
  const auto check = [&](std::uint32_t crc, std::uint32_t length = 4) {
    return StatusOf(Command::CheckCrc, 0x68000, updater::EncodeRangeCheck({length, crc}));
  };
  EXPECT_EQ(check(updater::Crc32(image)), Status::Locked);
  Unlock();
  ASSERT_EQ(StatusOf(Command::Erase, 0x68000, updater::EncodeU32(0x800)), Status::Ok);
  ASSERT_EQ(StatusOf(Command::Write, 0x68000, image), Status::Ok);
  EXPECT_EQ(check(updater::Crc32(image)), Status::Ok);
  EXPECT_EQ(check(updater::Crc32(image) ^ 1), Status::CrcMismatch);
  EXPECT_EQ(check(0, 0), Status::BadRequest);
  EXPECT_EQ(check(0, 0x80000), Status::OutOfRange);
}

// Several requests in flight: each carries how far back its sender may still repeat. Requests arriving out of
// order are each executed once; a retransmission of any open one is answered again; anything older than the
// sender's oldest open request is stale.
TEST_F(ConverterTest, RequestsInFlightAreEachExecutedOnce) {
  Unlock();
  ASSERT_EQ(StatusOf(Command::Erase, 0x68000, updater::EncodeU32(0x800)), Status::Ok);
  const std::uint32_t base = sequence_ + 1;
  const auto write = [&](std::uint32_t n, std::uint16_t open) {
    Packet request;
    request.command = Command::Write;
    request.sequence = base + n;
    request.open = open;
    request.address = 0x68000 + n;
    request.payload = {static_cast<std::uint8_t>(0x40 + n)};
    return request;
  };
  // Sent 0 to 3 with 0 still open; they arrive 3, 1, 0, 2.
  for (const std::uint32_t n : {3U, 1U, 0U, 2U}) {
    const auto reply = SendPacket(write(n, static_cast<std::uint16_t>(n)));
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, Status::Ok) << n;
  }
  EXPECT_EQ(SendPacket(write(1, 1))->status, Status::Ok);  // the reply to 1 was lost
  EXPECT_EQ(converter_.Stats().repeatedReplies, 1U);
  // Request 5 says everything below 4 is finished: a late copy of 2 is stale, 4 is still executed.
  ASSERT_EQ(SendPacket(write(5, 1))->status, Status::Ok);
  EXPECT_FALSE(SendPacket(write(2, 2)));
  EXPECT_EQ(SendPacket(write(4, 0))->status, Status::Ok);
  EXPECT_EQ(converter_.Stats().stale, 1U);
  sequence_ = base + 5;
  const auto read = Send(Command::Read, 0x68000, updater::EncodeU16(7));
  ASSERT_TRUE(read);
  EXPECT_EQ(read->payload, (std::vector<std::uint8_t>{0x40, 0x41, 0x42, 0x43, 0x44, 0x45, 0xFF}));
}

// A power glitch while switching: the converter comes up in its application, and a second GoToBoot works.
TEST_F(ConverterTest, APowerGlitchDuringTheSwitchBringsTheApplicationBack) {
  ConverterOptions options;
  options.glitchesOnBoot = 1;
  converter_ = Converter(options);
  ASSERT_TRUE(Send(Command::GoToBoot, 0, {}, PortKind::Application));
  Later(std::chrono::milliseconds(150));
  EXPECT_FALSE(Send(Command::Hello, 0, {}, PortKind::Boot));
  ASSERT_TRUE(Send(Command::GoToBoot, 0, {}, PortKind::Application));
  Later(std::chrono::milliseconds(150));
  EXPECT_TRUE(Send(Command::Hello, 0, {}, PortKind::Boot));
}

TEST_F(ConverterTest, AnOlderUpdaterIsRefusedWithTheReason) {
  Packet hello;
  hello.sequence = 7;
  auto bytes = updater::EncodePacket(hello);
  // The same request in version 1's framing: without the open field.
  std::vector<std::uint8_t> old(bytes.begin(), bytes.begin() + 16);
  old[2] = 1;
  const std::uint32_t crc = updater::Crc32(old);
  for (int shift = 0; shift < 32; shift += 8) old.push_back(static_cast<std::uint8_t>(crc >> shift));
  const auto reply = converter_.Handle(PortKind::Boot, kPeer, old, now_);
  ASSERT_TRUE(reply);
  EXPECT_EQ((*reply)[2], 1);
  EXPECT_EQ((*reply)[14], static_cast<std::uint8_t>(Status::BadRequest));
  EXPECT_NE(std::string(reply->begin(), reply->end()).find("speaks update protocol version 2"), std::string::npos);
  EXPECT_EQ(converter_.Stats().oldVersion, 1U);
  EXPECT_EQ(converter_.Stats().executed, 0U);
}

}  // namespace
}  // namespace kp::sim
