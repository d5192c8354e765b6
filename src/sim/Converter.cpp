/*
 * Simulates a converter at the far end of the firmware updater: a flash image with a per-byte
 * "programmed" map, a mode (application or boot loader) and the replies it sends. Handle is the
 * entry point: it first applies any due mode switch through Tick, drops traffic on ports the
 * current mode does not serve, decodes the request, answers retransmissions from a per-peer reply
 * cache, and otherwise runs Execute (application) or ExecuteBoot (boot loader). In the boot
 * loader, commands that touch flash need a session that Unlock opens with the stored protection
 * words; one endpoint owns it, it lapses after sessionTimeout, and every mode switch drops it.
 * Restart schedules a switch that takes effect restartTime later, while the options can add boot
 * glitches, a stuck bit and a power-off after a number of writes.
 */
#include "sim/Converter.h"

#include <algorithm>
#include <string_view>

namespace kp::sim {

using updater::Command;
using updater::Mode;
using updater::Packet;
using updater::Status;

namespace {

// A peer silent for this long is forgotten, with its sequence numbers.
constexpr auto kPeerLifetime = std::chrono::seconds(30);
// At most this many replies are remembered per peer (a sender keeps at most 65535 requests open, in practice
// a few dozen).
constexpr std::size_t kRememberedReplies = 1024;
// The status record's CSS command once InvalidateCss has programmed it.
constexpr std::uint8_t kInvalidatedCss = 0x00;
// The CSS command a status record must hold for FirmwareStartable to accept the firmware it
// describes.
constexpr std::uint8_t kValidCss = 0x0B;

// Echoes command, sequence and address so the sender can match the reply to its request; no
// payload is set here.
Packet ReplyTo(const Packet& request, Status status = Status::Ok) {
  Packet reply;
  reply.command = request.command;
  reply.reply = true;
  reply.sequence = request.sequence;
  reply.address = request.address;
  reply.status = status;
  return reply;
}

// Wrap-around comparison of sequence numbers: a=0xFFFFFFFF, b=1 gives a-b=0xFFFFFFFE, which is -2
// as int32, so a counts as before b; a=5, b=3 gives 2, so it does not.
bool Before(std::uint32_t a, std::uint32_t b) { return static_cast<std::int32_t>(a - b) < 0; }

// Erased flash reads 0xFF; an empty span also counts as erased.
bool AllErased(std::span<const std::uint8_t> bytes) {
  return std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b == 0xFF; });
}

}  // namespace

// Flash starts fully erased and unprogrammed, then the boot area and the protection record are
// filled in.
Converter::Converter(ConverterOptions options)
    : options_(std::move(options)),
      flash_(updater::kFlashSize, 0xFF),
      mode_(options_.startInBootLoader ? Mode::BootLoader : Mode::Application),
      programmed_(updater::kFlashSize, false),
      glitchesLeft_(options_.glitchesOnBoot) {
  // The boot loader's own code, so that reading it back shows something other than erased flash.
  constexpr std::string_view kBootCode = "GT40318 boot loader ";
  // Every byte below kApplicationStart is filled with the repeating text and marked programmed, so
  // Program and EraseRange, which are reached only after CheckWritable rejects addresses below
  // kApplicationStart, never touch it.
  for (std::uint32_t at = 0; at < updater::kApplicationStart; ++at) {
    flash_[at] = static_cast<std::uint8_t>(kBootCode[at % kBootCode.size()]);
    programmed_[at] = true;
  }
  const auto record = updater::EncodeWords(options_.protectionWords);
  // A record that would run past the end of flash is skipped, leaving erased words there, so
  // Unlock then compares the request against an empty word list.
  if (options_.protectionAddress + record.size() <= flash_.size()) {
    std::copy(record.begin(), record.end(), flash_.begin() + options_.protectionAddress);
    std::fill_n(programmed_.begin() + options_.protectionAddress, record.size(), true);
  }
}

// Accepts only an image of exactly the flash size; anything else returns false with nothing
// changed.
bool Converter::LoadFlash(std::span<const std::uint8_t> bytes) {
  if (bytes.size() != flash_.size()) return false;
  flash_.assign(bytes.begin(), bytes.end());
  // The programmed map is derived from the contents: a byte reading 0xFF counts as unprogrammed
  // even if it was written as 0xFF.
  for (std::size_t at = 0; at < flash_.size(); ++at) programmed_[at] = flash_[at] != 0xFF;
  // Powering up on this flash: the boot loader starts an application only when the firmware is valid.
  if (!FirmwareStartable()) mode_ = Mode::BootLoader;
  return true;
}

// True when the CSS location lies outside flash or is blank; false when the record does not
// decode, lacks the valid command, has zero length or spans past flash; otherwise the CRC of the
// described range decides.
bool Converter::FirmwareStartable() const {
  const std::uint64_t at = options_.firmwareCssAddress;
  if (at + updater::kCssRecordSize > flash_.size()) return true;
  const auto stored = std::span(flash_).subspan(at, updater::kCssRecordSize);
  if (AllErased(stored)) return true;  // a blank converter: its built-in application
  const auto record = updater::DecodeCssRecord(stored);
  if (!record || record->command != kValidCss || record->length == 0) return false;
  // Summed in 64 bits: start 0xFFFFFF00 plus length 0x200 would wrap to 0x100 in 32 bits and pass.
  if (std::uint64_t{record->start} + record->length > flash_.size()) return false;
  return updater::Crc32(std::span(flash_).subspan(record->start, record->length)) == record->crc;
}

// Returns true only when a switch happens in this call and ends in the application.
bool Converter::Tick(Clock::time_point now) {
  if (!switchAt_ || now < *switchAt_) return false;
  switchAt_.reset();
  mode_ = pendingMode_;
  // Glitches only hit switches into the boot loader, and each one uses up one of glitchesOnBoot.
  if (mode_ == Mode::BootLoader && glitchesLeft_ > 0) {
    // The power dipped while switching: the converter came up as after power-on, in its application.
    --glitchesLeft_;
    mode_ = FirmwareStartable() ? Mode::Application : Mode::BootLoader;
  }
  // Any session is lost across a switch, so an updater must Unlock again afterwards.
  session_.reset();
  return mode_ == Mode::Application;
}

// A later call replaces an earlier pending switch and restarts its delay.
void Converter::Restart(Mode to, Clock::time_point now) {
  pendingMode_ = to;
  switchAt_ = now + options_.restartTime;
}

updater::HelloInfo Converter::Hello() const {
  return {mode_, updater::kSectorSize, static_cast<std::uint32_t>(flash_.size()), updater::kApplicationStart,
          options_.protectionAddress};
}

// No reply (nullopt) when powered off, restarting, on an unserved port, for malformed or stale
// packets; old-version packets get the refusal bytes instead.
std::optional<std::vector<std::uint8_t>> Converter::Handle(PortKind port, const updater::Endpoint& from,
                                                           std::span<const std::uint8_t> bytes, Clock::time_point now) {
  if (poweredOff_) return std::nullopt;
  Tick(now);
  if (switchAt_) return std::nullopt;  // restarting: nothing answers
  // The application answers only the Application port; the boot loader answers every other port
  // kind.
  const bool served = mode_ == Mode::Application ? port == PortKind::Application : port != PortKind::Application;
  if (!served) {
    ++stats_.unserved;
    return std::nullopt;
  }
  if (auto refusal = updater::OldVersionRefusal(bytes)) {
    ++stats_.oldVersion;
    return refusal;
  }
  auto decoded = updater::DecodePacket(bytes);
  const auto* request = std::get_if<Packet>(&decoded);
  // An incoming packet flagged as a reply is treated as malformed and ignored.
  if (!request || request->reply) {
    ++stats_.malformed;
    return std::nullopt;
  }

  // Expiry runs before the lookup, so a peer silent for over 30 s is treated as new and its floor
  // is set outright rather than only moved forward.
  std::erase_if(peers_, [&](const auto& entry) { return now - entry.second.lastSeen > kPeerLifetime; });
  auto known = peers_.find(from);
  if (known != peers_.end()) {
    Peer& peer = known->second;
    peer.lastSeen = now;
    if (Before(request->sequence, peer.floor)) {
      // Older than every request the sender may still repeat: a late copy, never executed again.
      ++stats_.stale;
      return std::nullopt;
    }
    if (const auto remembered = peer.replies.find(request->sequence); remembered != peer.replies.end()) {
      // A retransmission: its reply was lost. Answer again without doing the work twice.
      ++stats_.repeatedReplies;
      return remembered->second;
    }
  }
  // Execute runs before the cache is updated; the encoded reply is what a later retransmission
  // gets back.
  ++stats_.executed;
  auto reply = updater::EncodePacket(Execute(*request, from, now));
  Peer& peer = peers_[from];
  peer.lastSeen = now;
  // Example: sequence 100 with 3 requests open gives floor 97, so 97..100 can still be repeated
  // and anything before 97 is stale.
  const std::uint32_t floor = request->sequence - request->open;
  // For a known peer the floor only moves forward, so a request reporting fewer open requests
  // cannot reopen older sequences.
  if (known == peers_.end() || Before(peer.floor, floor)) peer.floor = floor;
  std::erase_if(peer.replies, [&](const auto& entry) { return Before(entry.first, peer.floor); });
  peer.replies[request->sequence] = reply;
  while (peer.replies.size() > kRememberedReplies) peer.replies.erase(peer.replies.begin());
  return reply;
}

// The application understands only Hello and GoToBoot; GoToBoot replies Ok at once and the boot
// loader takes over restartTime later, with nothing answered in between.
Packet Converter::Execute(const Packet& request, const updater::Endpoint& from, Clock::time_point now) {
  if (mode_ == Mode::BootLoader) return ExecuteBoot(request, from, now);
  switch (request.command) {
    case Command::Hello: {
      Packet reply = ReplyTo(request);
      reply.payload = updater::EncodeHelloInfo(Hello());
      return reply;
    }
    case Command::GoToBoot:
      Restart(Mode::BootLoader, now);
      return ReplyTo(request);
    default:
      return ReplyTo(request, Status::UnknownCommand);
  }
}

// Checks the half-open range [begin, end): it must lie inside flash, above the boot area, and
// clear of the whole sector holding the protection record, not just the record itself.
Status Converter::CheckWritable(std::uint64_t begin, std::uint64_t end) const {
  if (end > flash_.size() || begin > end) return Status::OutOfRange;
  if (begin < updater::kApplicationStart) return Status::Protected;
  const std::uint64_t sector = std::uint64_t{options_.protectionAddress / updater::kSectorSize} * updater::kSectorSize;
  // If sectors were 4096 bytes and the record sat at 0x1F010, the guarded sector would be
  // 0x1F000..0x20000, so a write over 0x1EFF0..0x1F008 would be Protected.
  if (begin < sector + updater::kSectorSize && end > sector) return Status::Protected;
  return Status::Ok;
}

bool Converter::TouchesProtectionRecord(std::uint64_t begin, std::uint64_t end) const {
  return begin < options_.protectionAddress + kProtectionRecordSize && end > options_.protectionAddress;
}

// A lapsed session is dropped first; then Locked means no session and Busy means another endpoint
// owns it; only the owner's calls refresh lastSeen.
Status Converter::SessionOf(const updater::Endpoint& from, Clock::time_point now) {
  if (session_ && now - session_->lastSeen > options_.sessionTimeout) session_.reset();
  if (!session_) return Status::Locked;
  if (session_->owner != from) return Status::Busy;
  session_->lastSeen = now;
  return Status::Ok;
}

// Callers keep address plus size inside flash. Every byte is checked before any is written, so a
// refused write leaves flash as it was.
Status Converter::Program(std::uint32_t address, std::span<const std::uint8_t> bytes) {
  // NOR flash programs a byte once after its erase; the same bytes again (a repeated block) change nothing.
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const std::size_t at = address + i;
    if (programmed_[at] && flash_[at] != bytes[i]) return Status::NotErased;
    if (!programmed_[at] && flash_[at] != 0xFF) return Status::NotErased;
  }
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    flash_[address + i] = bytes[i];
    programmed_[address + i] = true;
  }
  // The stuck bit is forced to 0 after programming, so the write still reports Ok and the damage
  // shows only on reading or a CRC check.
  if (options_.stuckBit && *options_.stuckBit >= address && *options_.stuckBit < address + bytes.size()) {
    flash_[*options_.stuckBit] &= 0xFE;
  }
  Changed(address, static_cast<std::uint32_t>(address + bytes.size()));
  return Status::Ok;
}

// Precondition: begin <= end <= flash size; callers check alignment and protection.
void Converter::EraseRange(std::uint32_t begin, std::uint32_t end) {
  std::fill(flash_.begin() + begin, flash_.begin() + end, std::uint8_t{0xFF});
  std::fill(programmed_.begin() + begin, programmed_.begin() + end, false);
  Changed(begin, end);
}

// An erased place is simply programmed; an occupied one first goes through a sector erase.
Status Converter::StoreCss(std::uint32_t address, std::span<const std::uint8_t> record) {
  const auto place = std::span(flash_).subspan(address, record.size());
  if (!AllErased(place)) {
    // The place holds an older record: the boot loader erases the record's sector and programs back what
    // else it held (the protection record, other status records).
    const std::uint32_t sector = address / updater::kSectorSize * updater::kSectorSize;
    const std::vector<std::uint8_t> kept(flash_.begin() + sector, flash_.begin() + sector + updater::kSectorSize);
    EraseRange(sector, sector + updater::kSectorSize);
    // Restores every non-erased byte of the sector outside the new record's place, marking it
    // programmed again.
    for (std::uint32_t at = 0; at < updater::kSectorSize; ++at) {
      const bool inRecord = sector + at >= address && sector + at < address + record.size();
      if (!inRecord && kept[at] != 0xFF) {
        flash_[sector + at] = kept[at];
        programmed_[sector + at] = true;
      }
    }
    Changed(sector, sector + updater::kSectorSize);
  }
  return Program(address, record);
}

// Commands are checked in the order format, range, protection, then session, so a badly formed or
// out-of-range request is reported as such even without a session.
Packet Converter::ExecuteBoot(const Packet& request, const updater::Endpoint& from, Clock::time_point now) {
  const std::uint64_t address = request.address;
  switch (request.command) {
    case Command::Hello: {
      Packet reply = ReplyTo(request);
      reply.payload = updater::EncodeHelloInfo(Hello());
      return reply;
    }
    case Command::GoToBoot:
      return ReplyTo(request, Status::UnknownCommand);
    case Command::Unlock: {
      // Another endpoint's live session blocks Unlock; the current owner, or anyone when there is
      // no session, may unlock again, which replaces the session.
      if (SessionOf(from, now) == Status::Busy) return ReplyTo(request, Status::Busy);
      const auto words = updater::DecodeWords(request.payload);
      if (!words) return ReplyTo(request, Status::BadRequest);
      if (request.address != options_.protectionAddress) return ReplyTo(request, Status::WrongProtection);
      // Every stored word, none left out: the record ends at the first erased word.
      std::vector<std::uint32_t> stored;
      for (std::uint32_t at = 0;
           at + 4 <= kProtectionRecordSize && options_.protectionAddress + at + 4 <= flash_.size(); at += 4) {
        const auto word = updater::DecodeU32(std::span(flash_).subspan(options_.protectionAddress + at, 4));
        if (*word == 0xFFFFFFFF) break;
        stored.push_back(*word);
      }
      if (*words != stored) return ReplyTo(request, Status::WrongProtection);
      session_ = Session{from, now};
      return ReplyTo(request);
    }
    case Command::Erase: {
      const auto length = updater::DecodeU32(request.payload);
      // Address and length must both be whole sectors and the length nonzero.
      if (!length || *length == 0 || address % updater::kSectorSize != 0 || *length % updater::kSectorSize != 0) {
        return ReplyTo(request, Status::BadRequest);
      }
      Status status = CheckWritable(address, address + *length);
      if (status == Status::Ok) status = SessionOf(from, now);
      if (status != Status::Ok) return ReplyTo(request, status);
      EraseRange(static_cast<std::uint32_t>(address), static_cast<std::uint32_t>(address + *length));
      return ReplyTo(request);
    }
    case Command::Write: {
      // A write is counted only when it succeeds; the write that reaches powerOffAfterWrites still
      // gets its reply, and every packet after it gets none.
      if (request.payload.empty()) return ReplyTo(request, Status::BadRequest);
      Status status = CheckWritable(address, address + request.payload.size());
      if (status == Status::Ok) status = SessionOf(from, now);
      if (status == Status::Ok) status = Program(static_cast<std::uint32_t>(address), request.payload);
      if (status == Status::Ok) {
        ++stats_.writes;
        if (options_.powerOffAfterWrites && stats_.writes >= *options_.powerOffAfterWrites) poweredOff_ = true;
      }
      return ReplyTo(request, status);
    }
    case Command::Read: {
      const auto length = updater::DecodeU16(request.payload);
      // Lengths from 1 to kMaxPayload only.
      if (!length || *length == 0 || *length > updater::kMaxPayload) return ReplyTo(request, Status::BadRequest);
      if (address + *length > flash_.size()) return ReplyTo(request, Status::OutOfRange);
      // Anyone may read, but not while another updater holds the session, and the protection words only
      // with them.
      const Status session = SessionOf(from, now);
      if (session == Status::Busy) return ReplyTo(request, session);
      if (session != Status::Ok && TouchesProtectionRecord(address, address + *length)) {
        return ReplyTo(request, Status::Locked);
      }
      Packet reply = ReplyTo(request);
      const auto first = flash_.begin() + static_cast<std::ptrdiff_t>(address);
      reply.payload.assign(first, first + *length);
      return reply;
    }
    // Unlike Read, a CRC check needs the session, and it returns Locked or Busy as they come.
    case Command::CheckCrc: {
      const auto check = updater::DecodeRangeCheck(request.payload);
      if (!check || check->length == 0) return ReplyTo(request, Status::BadRequest);
      if (address + check->length > flash_.size()) return ReplyTo(request, Status::OutOfRange);
      const Status session = SessionOf(from, now);
      if (session != Status::Ok) return ReplyTo(request, session);
      const auto range = std::span(flash_).subspan(address, check->length);
      return ReplyTo(request, updater::Crc32(range) == check->crc ? Status::Ok : Status::CrcMismatch);
    }
    // WriteCss needs a decodable record with nonzero length and InvalidateCss an empty payload.
    // CheckWritable is not used, so a record may share the protection record's sector as long as
    // it does not overlap the record; StoreCss then programs the protection record back after its
    // erase.
    case Command::WriteCss:
    case Command::InvalidateCss: {
      const bool store = request.command == Command::WriteCss;
      const auto record = updater::DecodeCssRecord(request.payload);
      if (store ? (!record || record->length == 0) : !request.payload.empty()) {
        return ReplyTo(request, Status::BadRequest);
      }
      const std::uint64_t end = address + updater::kCssRecordSize;
      if (end > flash_.size()) return ReplyTo(request, Status::OutOfRange);
      if (store && std::uint64_t{record->start} + record->length > flash_.size()) {
        return ReplyTo(request, Status::OutOfRange);
      }
      if (address < updater::kApplicationStart || TouchesProtectionRecord(address, end)) {
        return ReplyTo(request, Status::Protected);
      }
      const Status session = SessionOf(from, now);
      if (session != Status::Ok) return ReplyTo(request, session);
      const auto at = static_cast<std::uint32_t>(address);
      if (!store) {
        // Programming the CSS command to 0 needs no erase: the record stays, marked invalid.
        if (AllErased(std::span(flash_).subspan(at, updater::kCssRecordSize))) return ReplyTo(request);
        // Only the command byte is set to 0, which clears bits and so needs no erase;
        // FirmwareStartable then rejects the record.
        flash_[at] = kInvalidatedCss;
        programmed_[at] = true;
        Changed(at, at + 1);
        return ReplyTo(request);
      }
      // The record is accepted only if the image already in flash matches its CRC.
      const auto image = std::span(flash_).subspan(record->start, record->length);
      if (updater::Crc32(image) != record->crc) return ReplyTo(request, Status::CrcMismatch);
      return ReplyTo(request, StoreCss(at, updater::EncodeCssRecord(*record)));
    }
    // Only the owner ends the session; anyone else gets Ok with no effect.
    case Command::EndSession:
      if (SessionOf(from, now) == Status::Ok) session_.reset();
      return ReplyTo(request);
    // Needs no session, only that no other endpoint holds one; the session goes when Tick applies
    // the switch.
    case Command::RunApplication: {
      if (SessionOf(from, now) == Status::Busy) return ReplyTo(request, Status::Busy);
      // The boot loader starts only a firmware that matches its status record.
      if (!FirmwareStartable()) return ReplyTo(request, Status::NoValidImage);
      Restart(Mode::Application, now);
      return ReplyTo(request);
    }
  }
  // Reached only for command values the switch does not list.
  return ReplyTo(request, Status::UnknownCommand);
}

}  // namespace kp::sim
