#include "sim/Converter.h"

#include <algorithm>
#include <string_view>

namespace kp::sim {

using updater::Command;
using updater::Mode;
using updater::Packet;
using updater::Status;

namespace {

// A peer silent for this long is forgotten, with its last sequence number.
constexpr auto kPeerLifetime = std::chrono::seconds(30);

Packet ReplyTo(const Packet& request, Status status = Status::Ok) {
  Packet reply;
  reply.command = request.command;
  reply.reply = true;
  reply.sequence = request.sequence;
  reply.address = request.address;
  reply.status = status;
  return reply;
}

}  // namespace

Converter::Converter(ConverterOptions options)
    : options_(std::move(options)),
      flash_(updater::kFlashSize, 0xFF),
      mode_(options_.startInBootLoader ? Mode::BootLoader : Mode::Application) {
  // The boot loader's own code, so that reading it back shows something other than erased flash.
  constexpr std::string_view kBootCode = "GT40318 boot loader ";
  for (std::uint32_t at = 0; at < updater::kApplicationStart; ++at) {
    flash_[at] = static_cast<std::uint8_t>(kBootCode[at % kBootCode.size()]);
  }
  const auto record = updater::EncodeWords(options_.protectionWords);
  if (options_.protectionAddress + record.size() <= flash_.size()) {
    std::copy(record.begin(), record.end(), flash_.begin() + options_.protectionAddress);
  }
}

bool Converter::LoadFlash(std::span<const std::uint8_t> bytes) {
  if (bytes.size() != flash_.size()) return false;
  flash_.assign(bytes.begin(), bytes.end());
  return true;
}

bool Converter::Tick(Clock::time_point now) {
  if (!switchAt_ || now < *switchAt_) return false;
  switchAt_.reset();
  mode_ = pendingMode_;
  unlocked_ = false;
  return mode_ == Mode::Application;
}

void Converter::Restart(Mode to, Clock::time_point now) {
  pendingMode_ = to;
  switchAt_ = now + options_.restartTime;
}

updater::HelloInfo Converter::Hello() const {
  return {mode_, updater::kSectorSize, static_cast<std::uint32_t>(flash_.size()), updater::kApplicationStart,
          options_.protectionAddress};
}

std::optional<std::vector<std::uint8_t>> Converter::Handle(PortKind port, const updater::Endpoint& from,
                                                           std::span<const std::uint8_t> bytes, Clock::time_point now) {
  Tick(now);
  if (switchAt_) return std::nullopt;  // restarting: nothing answers
  const bool served = mode_ == Mode::Application ? port == PortKind::Application : port != PortKind::Application;
  if (!served) {
    ++stats_.unserved;
    return std::nullopt;
  }
  auto decoded = updater::DecodePacket(bytes);
  const auto* request = std::get_if<Packet>(&decoded);
  if (!request || request->reply) {
    ++stats_.malformed;
    return std::nullopt;
  }

  std::erase_if(peers_, [&](const auto& entry) { return now - entry.second.lastSeen > kPeerLifetime; });
  auto known = peers_.find(from);
  if (known != peers_.end()) {
    Peer& peer = known->second;
    peer.lastSeen = now;
    if (request->sequence == peer.sequence) {
      // A retransmission: its reply was lost. Answer again without doing the work twice.
      ++stats_.repeatedReplies;
      return peer.reply;
    }
    if (static_cast<std::int32_t>(request->sequence - peer.sequence) < 0) {
      ++stats_.stale;
      return std::nullopt;
    }
  }
  ++stats_.executed;
  auto reply = updater::EncodePacket(Execute(*request, now));
  peers_[from] = Peer{request->sequence, reply, now};
  return reply;
}

Packet Converter::Execute(const Packet& request, Clock::time_point now) {
  if (mode_ == Mode::BootLoader) return ExecuteBoot(request, now);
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

Status Converter::CheckWritable(std::uint64_t begin, std::uint64_t end) const {
  if (end > flash_.size() || begin > end) return Status::OutOfRange;
  if (begin < updater::kApplicationStart) return Status::Protected;
  const std::uint64_t sector = std::uint64_t{options_.protectionAddress / updater::kSectorSize} * updater::kSectorSize;
  if (begin < sector + updater::kSectorSize && end > sector) return Status::Protected;
  if (!unlocked_) return Status::Locked;
  return Status::Ok;
}

Packet Converter::ExecuteBoot(const Packet& request, Clock::time_point now) {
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
      const auto words = updater::DecodeWords(request.payload);
      if (!words) return ReplyTo(request, Status::BadRequest);
      if (request.address != options_.protectionAddress) return ReplyTo(request, Status::WrongProtection);
      const std::size_t recordBytes = words->size() * 4;
      const auto stored = std::span(flash_).subspan(options_.protectionAddress, recordBytes);
      const auto given = updater::EncodeWords(*words);
      if (!std::equal(stored.begin(), stored.end(), given.begin())) return ReplyTo(request, Status::WrongProtection);
      unlocked_ = true;
      return ReplyTo(request);
    }
    case Command::Erase: {
      const auto length = updater::DecodeU32(request.payload);
      if (!length || *length == 0 || address % updater::kSectorSize != 0 || *length % updater::kSectorSize != 0) {
        return ReplyTo(request, Status::BadRequest);
      }
      const Status status = CheckWritable(address, address + *length);
      if (status != Status::Ok) return ReplyTo(request, status);
      std::fill_n(flash_.begin() + static_cast<std::ptrdiff_t>(address), *length, std::uint8_t{0xFF});
      return ReplyTo(request);
    }
    case Command::Write: {
      if (request.payload.empty()) return ReplyTo(request, Status::BadRequest);
      const Status status = CheckWritable(address, address + request.payload.size());
      if (status != Status::Ok) return ReplyTo(request, status);
      const auto target = flash_.begin() + static_cast<std::ptrdiff_t>(address);
      // Flash is programmed only where it was erased; writing the same bytes again changes nothing.
      for (std::size_t i = 0; i < request.payload.size(); ++i) {
        if (target[static_cast<std::ptrdiff_t>(i)] != 0xFF &&
            target[static_cast<std::ptrdiff_t>(i)] != request.payload[i]) {
          return ReplyTo(request, Status::NotErased);
        }
      }
      std::copy(request.payload.begin(), request.payload.end(), target);
      if (options_.stuckBit && *options_.stuckBit >= address && *options_.stuckBit < address + request.payload.size()) {
        flash_[*options_.stuckBit] &= 0xFE;
      }
      return ReplyTo(request);
    }
    case Command::Read: {
      const auto length = updater::DecodeU16(request.payload);
      if (!length || *length == 0 || *length > updater::kMaxPayload) return ReplyTo(request, Status::BadRequest);
      if (address + *length > flash_.size()) return ReplyTo(request, Status::OutOfRange);
      Packet reply = ReplyTo(request);
      const auto from = flash_.begin() + static_cast<std::ptrdiff_t>(address);
      reply.payload.assign(from, from + *length);
      return reply;
    }
    case Command::WriteCss: {
      const auto record = updater::DecodeCssRecord(request.payload);
      if (!record) return ReplyTo(request, Status::BadRequest);
      const std::uint64_t end = address + updater::kCssRecordSize;
      const std::uint64_t imageEnd = std::uint64_t{record->start} + record->length;
      if (end > flash_.size() || imageEnd > flash_.size()) return ReplyTo(request, Status::OutOfRange);
      if (address < updater::kApplicationStart ||
          (address < options_.protectionAddress + kProtectionRecordSize && end > options_.protectionAddress)) {
        return ReplyTo(request, Status::Protected);
      }
      if (!unlocked_) return ReplyTo(request, Status::Locked);
      const auto image = std::span(flash_).subspan(record->start, record->length);
      if (updater::Crc32(image) != record->crc) return ReplyTo(request, Status::CrcMismatch);
      const auto bytes = updater::EncodeCssRecord(*record);
      std::copy(bytes.begin(), bytes.end(), flash_.begin() + static_cast<std::ptrdiff_t>(address));
      return ReplyTo(request);
    }
    case Command::RunApplication:
      Restart(Mode::Application, now);
      return ReplyTo(request);
  }
  return ReplyTo(request, Status::UnknownCommand);
}

}  // namespace kp::sim
