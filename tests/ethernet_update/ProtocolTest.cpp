// The packet codec: golden bytes, round trips of every command, and every truncated or damaged datagram
// refused with its reason.
#include <gtest/gtest.h>

#include <string_view>

#include "ethernet_update/Protocol.h"

namespace kp::updater {
namespace {

std::vector<std::uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }

TEST(Crc32, KnownValues) {
  // 0xCBF43926 is the standard check value of CRC-32 over the ASCII digits 1 to 9.
  EXPECT_EQ(Crc32(Bytes("123456789")), 0xCBF43926U);
  // An empty input gives zero, so no initial value leaks into the result.
  EXPECT_EQ(Crc32({}), 0U);
  // Continuing a computation gives the CRC of the whole.
  EXPECT_EQ(Crc32(Bytes("6789"), Crc32(Bytes("12345"))), 0xCBF43926U);
}

// The expected header spells out the layout of version 2 framing: "GT", version 2, the command
// byte (0x05 for Write), the sequence number in bytes 4 to 7 little-endian (0x01020304 becomes 04
// 03 02 01), the address in bytes 8 to 11 (0x59800 becomes 00 98 05 00), the payload length in
// bytes 12 and 13, the status in byte 14, reserved byte 15, the open field in bytes 16 and 17, and
// reserved bytes 18 and 19.
TEST(PacketCodec, GoldenBytesOfAWriteRequest) {
  Packet packet;
  packet.command = Command::Write;
  packet.sequence = 0x01020304;
  packet.address = 0x59800;
  packet.open = 0x0102;
  packet.payload = {0xAA, 0xBB};
  const auto bytes = EncodePacket(packet);
  const std::vector<std::uint8_t> header = {'G',  'T',  2,    0x05, 0x04, 0x03, 0x02, 0x01, 0x00, 0x98,
                                            0x05, 0x00, 0x02, 0x00, 0x00, 0x00, 0x02, 0x01, 0x00, 0x00};
  // The 20-byte header, then the 2 payload bytes, then a 4-byte CRC.
  ASSERT_EQ(bytes.size(), 20U + 2U + 4U);
  EXPECT_EQ(std::vector(bytes.begin(), bytes.begin() + 20), header);
  EXPECT_EQ(bytes[20], 0xAA);
  EXPECT_EQ(bytes[21], 0xBB);
  // The CRC covers the header and the payload and is stored little-endian after them, so byte 22
  // holds its lowest byte and byte 25 its highest.
  const std::uint32_t crc = Crc32(std::span(bytes).first(22));
  EXPECT_EQ(bytes[22], crc & 0xFF);
  EXPECT_EQ(bytes[25], crc >> 24);
}

// Each command is encoded both as a request and as a reply.
TEST(PacketCodec, EveryCommandRoundTripsAsRequestAndReply) {
  const Command commands[] = {Command::Hello,         Command::GoToBoot, Command::Unlock,    Command::Erase,
                              Command::Write,         Command::Read,     Command::WriteCss,  Command::RunApplication,
                              Command::InvalidateCss, Command::CheckCrc, Command::EndSession};
  for (const Command command : commands) {
    for (const bool reply : {false, true}) {
      Packet packet;
      packet.command = command;
      packet.reply = reply;
      // A sequence number near the top of its range, the largest address and a full kMaxPayload
      // payload push every field to its limits; the open value differs between request and reply,
      // so both settings are checked.
      packet.sequence = 0xFFFFFFFE;
      packet.address = 0x7FFFF;
      packet.status = reply ? Status::NotErased : Status::Ok;
      packet.open = reply ? 0 : 300;
      packet.payload.assign(kMaxPayload, static_cast<std::uint8_t>(command));
      const auto decoded = DecodePacket(EncodePacket(packet));
      ASSERT_TRUE(std::holds_alternative<Packet>(decoded)) << CommandName(command);
      EXPECT_EQ(std::get<Packet>(decoded), packet) << CommandName(command);
    }
  }
}

TEST(PacketCodec, EveryTruncationIsRefused) {
  Packet packet;
  packet.command = Command::Read;
  packet.payload = {1, 2, 3, 4, 5};
  const auto bytes = EncodePacket(packet);
  // Every proper prefix is tried, from 0 bytes up to one byte short of the full packet, so a cut
  // at any field boundary must fail to decode.
  for (std::size_t n = 0; n < bytes.size(); ++n) {
    const auto decoded = DecodePacket(std::span(bytes).first(n));
    EXPECT_TRUE(std::holds_alternative<DecodeError>(decoded)) << n << " bytes";
  }
}

TEST(PacketCodec, DamagedPacketsAreRefusedWithTheirReason) {
  Packet packet;
  packet.command = Command::Erase;
  packet.payload = EncodeU32(0x800);
  const auto good = EncodePacket(packet);
  // Changes a byte and, unless the CRC itself is the point, puts a matching CRC back.
  const auto changed = [&](std::size_t at, std::uint8_t value, bool fixCrc) {
    auto bytes = good;
    bytes[at] = value;
    // With the CRC recomputed, the decoder gets past the checksum and must reject the packet on
    // the changed field itself.
    if (fixCrc) {
      const std::uint32_t crc = Crc32(std::span(bytes).first(bytes.size() - 4));
      for (std::size_t i = 0; i < 4; ++i) bytes[bytes.size() - 4 + i] = static_cast<std::uint8_t>(crc >> (8 * i));
    }
    return bytes;
  };
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
    DecodeError expected;
  };
  std::vector<std::uint8_t> longer = good;
  // One zero byte goes in just before the CRC, so the datagram is one byte longer than its length
  // field says.
  longer.insert(longer.end() - 4, 0);
  // The input is all zeros with a bad magic, yet it must be refused as TooLong, so the size check
  // takes precedence over the magic check.
  std::vector<std::uint8_t> huge(kMaxPacketSize + 1, 0);
  const Case cases[] = {
      {"magic", changed(0, 'X', true), DecodeError::BadMagic},
      {"version 1", changed(2, 1, true), DecodeError::BadVersion},
      {"version 3", changed(2, 3, true), DecodeError::BadVersion},
      {"length field", changed(12, 9, true), DecodeError::LengthMismatch},
      {"extra byte", longer, DecodeError::LengthMismatch},
      {"payload bit flip", changed(16, 0x01, false), DecodeError::BadCrc},
      {"crc", changed(good.size() - 1, static_cast<std::uint8_t>(good.back() ^ 0xFF), false), DecodeError::BadCrc},
      {"command 0", changed(3, 0x00, true), DecodeError::UnknownCommand},
      {"command 0x0C", changed(3, 0x0C, true), DecodeError::UnknownCommand},
      {"command 0xFF", changed(3, 0xFF, true), DecodeError::UnknownCommand},
      {"status", changed(14, 99, true), DecodeError::BadStatus},
      {"status 11", changed(14, 11, true), DecodeError::BadStatus},
      {"reserved", changed(15, 1, true), DecodeError::ReservedNotZero},
      {"reserved after open", changed(19, 1, true), DecodeError::ReservedNotZero},
      {"too long", huge, DecodeError::TooLong},
  };
  // The error text is streamed only so that a failure shows why the packet was refused.
  for (const Case& c : cases) {
    const auto decoded = DecodePacket(c.bytes);
    ASSERT_TRUE(std::holds_alternative<DecodeError>(decoded)) << c.what;
    EXPECT_EQ(std::get<DecodeError>(decoded), c.expected)
        << c.what << ": " << DecodeErrorText(std::get<DecodeError>(decoded));
  }
}

TEST(PayloadCodec, HelloCssAndWordsRoundTripAndRefuseWrongSizes) {
  const HelloInfo hello{Mode::BootLoader, kSectorSize, kFlashSize, kApplicationStart, kProtectionAddress};
  EXPECT_EQ(DecodeHelloInfo(EncodeHelloInfo(hello)), hello);
  auto badMode = EncodeHelloInfo(hello);
  // A mode byte of 3 is refused even though the size is right.
  badMode[0] = 3;
  EXPECT_FALSE(DecodeHelloInfo(badMode));
  const auto helloBytes = EncodeHelloInfo(hello);
  // One byte short of the encoded HelloInfo is refused.
  EXPECT_FALSE(DecodeHelloInfo(std::span(helloBytes).first(15)));

  const CssRecord record{0x0B, 1, 0x8000, 123456, 0xDEADBEEF};
  const auto css = EncodeCssRecord(record);
  // The record encodes to 16 little-endian bytes, for example 123456 = 0x0001E240 becomes 40 E2 01
  // 00.
  EXPECT_EQ(css,
            (std::vector<std::uint8_t>{0x0B, 1, 0, 0, 0x00, 0x80, 0, 0, 0x40, 0xE2, 0x01, 0, 0xEF, 0xBE, 0xAD, 0xDE}));
  EXPECT_EQ(DecodeCssRecord(css), record);
  EXPECT_FALSE(DecodeCssRecord(std::span(css).first(12)));

  const std::uint32_t words[] = {0x108, 0x109};
  EXPECT_EQ(DecodeWords(EncodeWords(words)), (std::vector<std::uint32_t>{0x108, 0x109}));
  // The empty list, a length that is not a multiple of four, and 36 bytes are all refused, while 8
  // bytes decode.
  EXPECT_FALSE(DecodeWords({}));
  EXPECT_FALSE(DecodeWords(std::vector<std::uint8_t>(5, 0)));
  EXPECT_FALSE(DecodeWords(std::vector<std::uint8_t>(36, 0)));

  EXPECT_EQ(DecodeU32(EncodeU32(0x12345678)), 0x12345678U);
  EXPECT_EQ(DecodeU16(EncodeU16(1024)), 1024);
  // Each fixed-width decoder accepts only its exact size, so a U16 payload is no U32 and a U32
  // payload is no U16.
  EXPECT_FALSE(DecodeU32(EncodeU16(1)));
  EXPECT_FALSE(DecodeU16(EncodeU32(1)));
}

// A converter of this version answers an updater of version 1 in version 1's framing, with a status that
// version knows and the reason as text, so the older updater can say why it was refused.
TEST(PacketCodec, AnOlderUpdatersRequestGetsARefusalItCanRead) {
  // A version 1 Erase request: a 16-byte header without the open field.
  std::vector<std::uint8_t> old = {'G', 'T', 1, 0x04, 0x10, 0, 0, 0, 0x00, 0x80, 0, 0, 4, 0, 0, 0, 0x00, 0x08, 0, 0};
  // The CRC is appended little-endian, as in version 2, so the datagram is a valid version 1
  // packet.
  const std::uint32_t crc = Crc32(old);
  for (int shift = 0; shift < 32; shift += 8) old.push_back(static_cast<std::uint8_t>(crc >> shift));
  EXPECT_EQ(PacketVersion(old), 1);

  const auto refusal = OldVersionRefusal(old);
  ASSERT_TRUE(refusal);
  const auto& r = *refusal;
  ASSERT_GE(r.size(), 20U);
  // The refusal keeps the request's sequence number and address, and marks the reply by setting
  // the top bit of the command byte, so 0x04 becomes 0x84.
  EXPECT_EQ(std::vector(r.begin(), r.begin() + 12),
            (std::vector<std::uint8_t>{'G', 'T', 1, 0x84, 0x10, 0, 0, 0, 0x00, 0x80, 0, 0}));
  // The length is read little-endian from bytes 12 and 13, so the reason text fills the payload
  // and the CRC follows it.
  const std::size_t length = r[12] | (r[13] << 8);
  ASSERT_EQ(r.size(), 16 + length + 4);
  EXPECT_EQ(r[14], static_cast<std::uint8_t>(Status::BadRequest));
  const std::string text(r.begin() + 16, r.begin() + 16 + static_cast<std::ptrdiff_t>(length));
  EXPECT_EQ(text, "the converter speaks update protocol version 2, the updater version 1: use a newer updater");
  std::uint32_t stored = 0;
  for (std::size_t i = 0; i < 4; ++i) stored |= static_cast<std::uint32_t>(r[16 + length + i]) << (8 * i);
  EXPECT_EQ(stored, Crc32(std::span(r).first(16 + length)));

  // Nothing for this version's requests, damaged old ones, or old replies.
  Packet current;
  EXPECT_FALSE(OldVersionRefusal(EncodePacket(current)));
  auto damaged = old;
  // Flipping an address bit without fixing the CRC makes the old packet invalid, and no refusal is
  // made for it.
  damaged[9] ^= 1;
  EXPECT_FALSE(OldVersionRefusal(damaged));
  // The refusal is itself a version 1 reply, so answering it again would start a loop.
  EXPECT_FALSE(OldVersionRefusal(r));
  EXPECT_FALSE(OldVersionRefusal(std::span(old).first(10)));
}

TEST(PayloadCodec, RangeCheckRoundTripsAndRefusesWrongSizes) {
  const RangeCheck check{0x51800, 0xCBF43926};
  const auto bytes = EncodeRangeCheck(check);
  // Eight bytes: the address 0x51800 as 00 18 05 00, then the CRC, both little-endian.
  EXPECT_EQ(bytes, (std::vector<std::uint8_t>{0x00, 0x18, 0x05, 0x00, 0x26, 0x39, 0xF4, 0xCB}));
  EXPECT_EQ(DecodeRangeCheck(bytes), check);
  EXPECT_FALSE(DecodeRangeCheck(std::span(bytes).first(7)));
  EXPECT_FALSE(DecodeRangeCheck({}));
}

}  // namespace
}  // namespace kp::updater
