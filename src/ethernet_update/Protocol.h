#pragma once

// The update protocol between the updater and the converter: one request datagram, one reply datagram,
// several requests in flight. Every packet is a 20-byte header, a payload of at most 1024 bytes and a CRC-32
// of everything before it; every number is little-endian. docs/UPDATE-PROTOCOL.md describes the commands,
// the ports and the flash.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

namespace kp::updater {

inline constexpr std::uint8_t kMagic0 = 'G';
inline constexpr std::uint8_t kMagic1 = 'T';
// Version 2: several requests in flight (the header's `open` field), the exclusive session, the range check
// and the invalidation of a status record. A converter answers an older updater with a refusal in the older
// version's framing (see OldVersionRefusal).
inline constexpr std::uint8_t kProtocolVersion = 2;
inline constexpr std::size_t kHeaderSize = 20;
inline constexpr std::size_t kCrcSize = 4;
inline constexpr std::size_t kMaxPayload = 1024;
inline constexpr std::size_t kMaxPacketSize = kHeaderSize + kMaxPayload + kCrcSize;
// Replies carry the request's command with this bit set.
inline constexpr std::uint8_t kReplyBit = 0x80;

enum class Command : std::uint8_t {
  Hello = 0x01,           // who is there: the application or the boot loader, and the flash geometry
  GoToBoot = 0x02,        // application port: restart into the boot loader
  Unlock = 0x03,          // boot port: present the protection words; erase and write need them
  Erase = 0x04,           // boot port: erase the sectors of an address range
  Write = 0x05,           // boot port: program a block of bytes into erased flash
  Read = 0x06,            // boot port: read a block of flash back
  WriteCss = 0x07,        // boot port: check an image's CRC in flash and store its status record
  RunApplication = 0x08,  // boot port: leave the boot loader and start the application
  InvalidateCss = 0x09,   // boot port: mark a status record invalid (before its image is erased)
  CheckCrc = 0x0A,        // boot port: compare the CRC-32 of a written range with the updater's
  EndSession = 0x0B,      // boot port: the updater is done; others may unlock the boot loader
};

// The outcome a reply reports in its status byte.
enum class Status : std::uint8_t {
  Ok = 0,
  UnknownCommand = 1,   // the command is not served on this port or in this mode
  BadRequest = 2,       // wrong payload length or field values
  OutOfRange = 3,       // the address range leaves the flash
  Protected = 4,        // the range touches the boot loader or the protection sector
  Locked = 5,           // erase or write before a successful unlock
  WrongProtection = 6,  // the protection words do not match the converter's
  NotErased = 7,        // a write over bytes that were not erased
  CrcMismatch = 8,      // the status record's (or a range check's) CRC does not match the flash contents
  Busy = 9,             // another updater holds the boot loader's session
  NoValidImage = 10,    // RunApplication: the firmware does not match its status record
};

struct Packet {
  Command command = Command::Hello;
  bool reply = false;
  std::uint32_t sequence = 0;
  std::uint32_t address = 0;
  Status status = Status::Ok;
  // Requests: how many sequence numbers below this one the sender may still send again (its oldest
  // unanswered request is `sequence - open`); everything older is finished. 0 in replies.
  std::uint16_t open = 0;
  std::vector<std::uint8_t> payload;

  bool operator==(const Packet&) const = default;
};

// Why bytes are no packet.
enum class DecodeError {
  TooShort,         // fewer bytes than a header and a CRC
  TooLong,          // more bytes than the largest packet
  BadMagic,         // not "GT"
  BadVersion,       // another protocol version
  LengthMismatch,   // the length field does not match the datagram's size
  BadCrc,           // the CRC does not match: damaged in transit
  UnknownCommand,   // a command code this version does not know
  BadStatus,        // a status code this version does not know
  ReservedNotZero,  // a reserved byte is set
};

const char* DecodeErrorText(DecodeError error);
const char* StatusText(Status status);
const char* CommandName(Command command);

// The packet as bytes; a payload longer than kMaxPayload is cut to it (callers never build one).
std::vector<std::uint8_t> EncodePacket(const Packet& packet);
std::variant<Packet, DecodeError> DecodePacket(std::span<const std::uint8_t> bytes);

// The protocol version of a datagram that starts with the magic, whatever it holds otherwise.
std::optional<std::uint8_t> PacketVersion(std::span<const std::uint8_t> bytes);

// The reply a converter of this version gives to a request of an older version: the older framing (the
// version 1 header of 16 bytes), the request's command, sequence number and address, status 2 (which every
// version knows) and the reason as text. Nothing when the bytes are no older request.
std::optional<std::vector<std::uint8_t>> OldVersionRefusal(std::span<const std::uint8_t> request);
std::string OldVersionText(std::uint8_t theirs);

// The payload of CheckCrc: the range's length and its CRC-32.
struct RangeCheck {
  std::uint32_t length = 0;
  std::uint32_t crc = 0;
  bool operator==(const RangeCheck&) const = default;
};
std::vector<std::uint8_t> EncodeRangeCheck(const RangeCheck& check);
std::optional<RangeCheck> DecodeRangeCheck(std::span<const std::uint8_t> payload);

// CRC-32 (IEEE 802.3, reflected, as zlib computes it); `crc` continues an earlier computation.
std::uint32_t Crc32(std::span<const std::uint8_t> bytes, std::uint32_t crc = 0);

// Who answers a Hello.
enum class Mode : std::uint8_t { Application = 1, BootLoader = 2 };

// The payload of a Hello reply: the mode and the flash geometry.
struct HelloInfo {
  Mode mode = Mode::Application;
  std::uint16_t sectorSize = 0;
  std::uint32_t flashSize = 0;
  std::uint32_t applicationStart = 0;   // first address the updater may erase or write
  std::uint32_t protectionAddress = 0;  // start of the protection sector, never erased or written

  bool operator==(const HelloInfo&) const = default;
};
inline constexpr std::size_t kHelloInfoSize = 16;
std::vector<std::uint8_t> EncodeHelloInfo(const HelloInfo& info);
std::optional<HelloInfo> DecodeHelloInfo(std::span<const std::uint8_t> payload);

// The status record an image gets when WriteCss has checked it: stored by the boot loader at the CSS address.
struct CssRecord {
  std::uint8_t command = 0;   // the job's CSS command (0x0B: the image is valid and may be started)
  std::uint8_t bankType = 0;  // 1 program, 2 configuration
  std::uint32_t start = 0;
  std::uint32_t length = 0;
  std::uint32_t crc = 0;  // Crc32 of the image's bytes in flash

  bool operator==(const CssRecord&) const = default;
};
inline constexpr std::size_t kCssRecordSize = 16;
std::vector<std::uint8_t> EncodeCssRecord(const CssRecord& record);
std::optional<CssRecord> DecodeCssRecord(std::span<const std::uint8_t> payload);

// Small payloads: an Erase length (u32), a Read length (u16), the protection words (u32 each, 1 to 8).
std::vector<std::uint8_t> EncodeU32(std::uint32_t value);
std::vector<std::uint8_t> EncodeU16(std::uint16_t value);
std::optional<std::uint32_t> DecodeU32(std::span<const std::uint8_t> payload);
std::optional<std::uint16_t> DecodeU16(std::span<const std::uint8_t> payload);
std::vector<std::uint8_t> EncodeWords(std::span<const std::uint32_t> words);
std::optional<std::vector<std::uint32_t>> DecodeWords(std::span<const std::uint8_t> payload);

// The GT40318's flash, as its boot loader reports it in Hello.
inline constexpr std::uint32_t kFlashSize = 0x80000;        // 512 KiB
inline constexpr std::uint16_t kSectorSize = 0x800;         // 2 KiB, the unit of Erase
inline constexpr std::uint32_t kApplicationStart = 0x8000;  // the boot loader lies below
inline constexpr std::uint32_t kProtectionAddress = 0x78000;

}  // namespace kp::updater
