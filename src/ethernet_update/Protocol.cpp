/*
 * Encodes and decodes the update protocol's datagrams and the fixed-layout payloads that its
 * commands carry, with every multi-byte field little-endian. EncodePacket writes the header, the
 * payload and a CRC-32 over both. DecodePacket checks a datagram in a set order and returns the
 * first fault it finds as a DecodeError. The payload decoders accept only their exact size and
 * return nothing for any other. OldVersionRefusal takes a well-formed version 1 request and builds
 * a refusal with a text, in version 1's own layout.
 */
#include "ethernet_update/Protocol.h"

#include <algorithm>
#include <array>

#include <fmt/format.h>

namespace kp::updater {
namespace {

// Writes low byte first. The Get functions read in the same order and do no bounds checks, so each
// caller checks the span's size before reading.
void PutU16(std::vector<std::uint8_t>& out, std::uint16_t value) {
  out.push_back(static_cast<std::uint8_t>(value & 0xFF));
  out.push_back(static_cast<std::uint8_t>(value >> 8));
}
void PutU32(std::vector<std::uint8_t>& out, std::uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<std::uint8_t>((value >> shift) & 0xFF));
}
std::uint16_t GetU16(std::span<const std::uint8_t> in, std::size_t at) {
  return static_cast<std::uint16_t>(in[at] | (in[at + 1] << 8));
}
std::uint32_t GetU32(std::span<const std::uint8_t> in, std::size_t at) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < 4; ++i) value |= static_cast<std::uint32_t>(in[at + i]) << (8 * i);
  return value;
}

// Builds the table for the reflected CRC-32 with polynomial 0xEDB88320 at compile time. Entry n is
// byte n after eight shift-and-xor steps.
constexpr std::array<std::uint32_t, 256> MakeCrcTable() {
  std::array<std::uint32_t, 256> table{};
  for (std::uint32_t n = 0; n < 256; ++n) {
    std::uint32_t c = n;
    for (int k = 0; k < 8; ++k) c = (c & 1U) ? 0xEDB88320U ^ (c >> 1) : c >> 1;
    table[n] = c;
  }
  return table;
}
constexpr std::array<std::uint32_t, 256> kCrcTable = MakeCrcTable();

// Accepts command codes 0x01 to 0x0B. The caller masks off the reply bit first.
bool KnownCommand(std::uint8_t code) { return code >= 0x01 && code <= 0x0B; }
// Accepts any status byte up to NoValidImage's code.
bool KnownStatus(std::uint8_t code) { return code <= static_cast<std::uint8_t>(Status::NoValidImage); }

// The header of version 1: no `open` field.
constexpr std::size_t kVersion1HeaderSize = 16;

}  // namespace

const char* DecodeErrorText(DecodeError error) {
  switch (error) {
    case DecodeError::TooShort:
      return "shorter than a header and a CRC";
    case DecodeError::TooLong:
      return "longer than the largest packet";
    case DecodeError::BadMagic:
      return "not an update packet";
    case DecodeError::BadVersion:
      return "another protocol version";
    case DecodeError::LengthMismatch:
      return "the length field does not match the datagram";
    case DecodeError::BadCrc:
      return "the CRC does not match";
    case DecodeError::UnknownCommand:
      return "unknown command";
    case DecodeError::BadStatus:
      return "unknown status";
    case DecodeError::ReservedNotZero:
      return "the reserved byte is set";
  }
  // Reached only for a value outside the enumerators, such as one cast from a byte.
  return "unknown decode error";
}

const char* StatusText(Status status) {
  switch (status) {
    case Status::Ok:
      return "done";
    case Status::UnknownCommand:
      return "the command is not served here";
    case Status::BadRequest:
      return "the request is malformed";
    case Status::OutOfRange:
      return "the address range is outside the flash";
    case Status::Protected:
      return "the address range is write-protected";
    case Status::Locked:
      return "the flash is locked (no valid protection words were given)";
    case Status::WrongProtection:
      return "the protection words do not match";
    case Status::NotErased:
      return "the flash was not erased";
    case Status::CrcMismatch:
      return "the image in flash does not match its CRC";
    case Status::Busy:
      return "another updater is updating this converter";
    case Status::NoValidImage:
      return "the firmware in flash does not match its status record";
  }
  return "unknown status";
}

const char* CommandName(Command command) {
  switch (command) {
    case Command::Hello:
      return "Hello";
    case Command::GoToBoot:
      return "GoToBoot";
    case Command::Unlock:
      return "Unlock";
    case Command::Erase:
      return "Erase";
    case Command::Write:
      return "Write";
    case Command::Read:
      return "Read";
    case Command::WriteCss:
      return "WriteCss";
    case Command::RunApplication:
      return "RunApplication";
    case Command::InvalidateCss:
      return "InvalidateCss";
    case Command::CheckCrc:
      return "CheckCrc";
    case Command::EndSession:
      return "EndSession";
  }
  return "unknown";
}

// The CRC is inverted on entry and on exit, so passing an earlier result as `crc` continues the
// checksum over more bytes. For example, Crc32(b, Crc32(a)) is the CRC of a followed by b.
std::uint32_t Crc32(std::span<const std::uint8_t> bytes, std::uint32_t crc) {
  crc = ~crc;
  for (const std::uint8_t byte : bytes) crc = kCrcTable[(crc ^ byte) & 0xFFU] ^ (crc >> 8);
  return ~crc;
}

std::vector<std::uint8_t> EncodePacket(const Packet& packet) {
  // A payload longer than kMaxPayload is cut to that size, and the length field and the CRC cover
  // only the bytes that are sent.
  const std::size_t length = std::min(packet.payload.size(), kMaxPayload);
  std::vector<std::uint8_t> out;
  out.reserve(kHeaderSize + length + kCrcSize);
  out.push_back(kMagic0);
  out.push_back(kMagic1);
  out.push_back(kProtocolVersion);
  // The reply flag shares byte 3 with the command code.
  out.push_back(static_cast<std::uint8_t>(static_cast<std::uint8_t>(packet.command) | (packet.reply ? kReplyBit : 0)));
  PutU32(out, packet.sequence);
  PutU32(out, packet.address);
  PutU16(out, static_cast<std::uint16_t>(length));
  // Byte 14 holds the status, byte 15 is a reserved zero, bytes 16–17 hold `open` and bytes 18–19
  // are reserved zeros. DecodePacket rejects a packet whose reserved bytes are set.
  out.push_back(static_cast<std::uint8_t>(packet.status));
  out.push_back(0);
  PutU16(out, packet.open);
  PutU16(out, 0);
  out.insert(out.end(), packet.payload.begin(), packet.payload.begin() + static_cast<std::ptrdiff_t>(length));
  PutU32(out, Crc32(out));
  return out;
}

std::variant<Packet, DecodeError> DecodePacket(std::span<const std::uint8_t> bytes) {
  // The order keeps every read inside the datagram. Size is checked first, then magic and version.
  // Next, the length at byte 12 must account for every byte, which also fixes where the CRC sits.
  // Only after the CRC matches are the command, status and reserved fields read.
  if (bytes.size() < kHeaderSize + kCrcSize) return DecodeError::TooShort;
  if (bytes.size() > kMaxPacketSize) return DecodeError::TooLong;
  if (bytes[0] != kMagic0 || bytes[1] != kMagic1) return DecodeError::BadMagic;
  if (bytes[2] != kProtocolVersion) return DecodeError::BadVersion;
  const std::size_t length = GetU16(bytes, 12);
  if (kHeaderSize + length + kCrcSize != bytes.size()) return DecodeError::LengthMismatch;
  const std::size_t crcAt = kHeaderSize + length;
  if (Crc32(bytes.first(crcAt)) != GetU32(bytes, crcAt)) return DecodeError::BadCrc;
  // The reply bit is stripped before the check, so a request and a reply of the same command are
  // both accepted.
  const std::uint8_t code = bytes[3] & static_cast<std::uint8_t>(~kReplyBit);
  if (!KnownCommand(code)) return DecodeError::UnknownCommand;
  if (!KnownStatus(bytes[14])) return DecodeError::BadStatus;
  if (bytes[15] != 0 || GetU16(bytes, 18) != 0) return DecodeError::ReservedNotZero;
  Packet packet;
  packet.command = static_cast<Command>(code);
  packet.reply = (bytes[3] & kReplyBit) != 0;
  packet.sequence = GetU32(bytes, 4);
  packet.address = GetU32(bytes, 8);
  packet.status = static_cast<Status>(bytes[14]);
  packet.open = GetU16(bytes, 16);
  const auto payload = bytes.subspan(kHeaderSize, length);
  packet.payload.assign(payload.begin(), payload.end());
  return packet;
}

// Reads only the magic and the version byte, so it works on any version's layout. Returns nothing
// when the datagram is too short or the magic is wrong.
std::optional<std::uint8_t> PacketVersion(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < 3 || bytes[0] != kMagic0 || bytes[1] != kMagic1) return std::nullopt;
  return bytes[2];
}

// `theirs` is the requester's version. The text gives this code's kProtocolVersion as the
// converter's version.
std::string OldVersionText(std::uint8_t theirs) {
  return fmt::format("the converter speaks update protocol version {}, the updater version {}: use a newer updater",
                     kProtocolVersion, theirs);
}

std::optional<std::vector<std::uint8_t>> OldVersionRefusal(std::span<const std::uint8_t> request) {
  const auto version = PacketVersion(request);
  // Only versions from 1 up to one below the current version get an answer. Version 0, the current
  // version, newer versions and datagrams without the magic get nothing.
  if (!version || *version == 0 || *version >= kProtocolVersion) return std::nullopt;
  // Version 1: a 16-byte header, the length at 12, the CRC after the payload.
  if (request.size() < kVersion1HeaderSize + kCrcSize) return std::nullopt;
  const std::size_t length = GetU16(request, 12);
  if (kVersion1HeaderSize + length + kCrcSize != request.size()) return std::nullopt;
  if (Crc32(request.first(kVersion1HeaderSize + length)) != GetU32(request, kVersion1HeaderSize + length))
    return std::nullopt;
  // Only requests are answered, never replies.
  if ((request[3] & kReplyBit) != 0) return std::nullopt;
  const std::string text = OldVersionText(*version);
  // Bytes 0–11 are kept: magic, the request's own version, command, sequence and address. The
  // reply bit is then set. The version 1 tail follows: the length, status BadRequest, a zero byte,
  // the text and a CRC over all of it.
  std::vector<std::uint8_t> out(request.begin(), request.begin() + 12);
  out[3] = static_cast<std::uint8_t>(out[3] | kReplyBit);
  PutU16(out, static_cast<std::uint16_t>(text.size()));
  out.push_back(static_cast<std::uint8_t>(Status::BadRequest));
  out.push_back(0);
  out.insert(out.end(), text.begin(), text.end());
  PutU32(out, Crc32(out));
  return out;
}

// Eight bytes, the length and then the CRC. DecodeRangeCheck accepts exactly eight bytes.
std::vector<std::uint8_t> EncodeRangeCheck(const RangeCheck& check) {
  std::vector<std::uint8_t> out;
  PutU32(out, check.length);
  PutU32(out, check.crc);
  return out;
}

std::optional<RangeCheck> DecodeRangeCheck(std::span<const std::uint8_t> payload) {
  if (payload.size() != 8) return std::nullopt;
  return RangeCheck{GetU32(payload, 0), GetU32(payload, 4)};
}

// A 16-byte layout: the mode, a zero byte, the sector size (2 bytes), then the flash size,
// application start and protection address (4 bytes each).
std::vector<std::uint8_t> EncodeHelloInfo(const HelloInfo& info) {
  std::vector<std::uint8_t> out;
  out.push_back(static_cast<std::uint8_t>(info.mode));
  out.push_back(0);
  PutU16(out, info.sectorSize);
  PutU32(out, info.flashSize);
  PutU32(out, info.applicationStart);
  PutU32(out, info.protectionAddress);
  return out;
}

std::optional<HelloInfo> DecodeHelloInfo(std::span<const std::uint8_t> payload) {
  if (payload.size() != kHelloInfoSize) return std::nullopt;
  // Only the two known modes are accepted. Byte 1 is not checked.
  if (payload[0] != static_cast<std::uint8_t>(Mode::Application) &&
      payload[0] != static_cast<std::uint8_t>(Mode::BootLoader))
    return std::nullopt;
  HelloInfo info;
  info.mode = static_cast<Mode>(payload[0]);
  info.sectorSize = GetU16(payload, 2);
  info.flashSize = GetU32(payload, 4);
  info.applicationStart = GetU32(payload, 8);
  info.protectionAddress = GetU32(payload, 12);
  return info;
}

// Also 16 bytes: the command and bank type bytes, two reserved zero bytes, then start, length and
// CRC. The decoder rejects a record whose reserved bytes are not zero.
std::vector<std::uint8_t> EncodeCssRecord(const CssRecord& record) {
  std::vector<std::uint8_t> out;
  out.push_back(record.command);
  out.push_back(record.bankType);
  PutU16(out, 0);
  PutU32(out, record.start);
  PutU32(out, record.length);
  PutU32(out, record.crc);
  return out;
}

std::optional<CssRecord> DecodeCssRecord(std::span<const std::uint8_t> payload) {
  if (payload.size() != kCssRecordSize || GetU16(payload, 2) != 0) return std::nullopt;
  return CssRecord{payload[0], payload[1], GetU32(payload, 4), GetU32(payload, 8), GetU32(payload, 12)};
}

std::vector<std::uint8_t> EncodeU32(std::uint32_t value) {
  std::vector<std::uint8_t> out;
  PutU32(out, value);
  return out;
}
std::vector<std::uint8_t> EncodeU16(std::uint16_t value) {
  std::vector<std::uint8_t> out;
  PutU16(out, value);
  return out;
}
// Only the exact size is accepted. A payload of any other length gives nothing.
std::optional<std::uint32_t> DecodeU32(std::span<const std::uint8_t> payload) {
  if (payload.size() != 4) return std::nullopt;
  return GetU32(payload, 0);
}
std::optional<std::uint16_t> DecodeU16(std::span<const std::uint8_t> payload) {
  if (payload.size() != 2) return std::nullopt;
  return GetU16(payload, 0);
}

std::vector<std::uint8_t> EncodeWords(std::span<const std::uint32_t> words) {
  std::vector<std::uint8_t> out;
  for (const std::uint32_t word : words) PutU32(out, word);
  return out;
}

std::optional<std::vector<std::uint32_t>> DecodeWords(std::span<const std::uint8_t> payload) {
  // Accepts one to eight words. An empty payload, a size that is not a multiple of 4, or more than
  // 32 bytes gives nothing.
  if (payload.empty() || payload.size() % 4 != 0 || payload.size() > 32) return std::nullopt;
  std::vector<std::uint32_t> words;
  for (std::size_t at = 0; at < payload.size(); at += 4) words.push_back(GetU32(payload, at));
  return words;
}

}  // namespace kp::updater
