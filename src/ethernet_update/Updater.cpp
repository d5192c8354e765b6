/*
 * Carries out an update job against the converter over UDP and turns its progress reports into
 * percentages. RunUpdate first loads and checks every image with LoadImages, then opens a socket
 * and hands the images to a Session. The Session runs the operations in order: it reaches the boot
 * loader (through the application when that answers), unlocks, erases, writes, optionally reads
 * back, has the converter check a CRC, stores the status record and restarts the application as
 * each operation asks. It keeps what it knows about the converter (endpoint, boot port in use,
 * mode, unlock, flash geometry) from one operation to the next and drops it when the endpoint
 * changes. Every step reports to an UpdateObserver, which may feed a JobProgress.
 */
#include "ethernet_update/Updater.h"

#include <fmt/format.h>

#include <algorithm>
#include <fstream>
#include <optional>
#include <thread>

#include "compiler/BankInspect.h"
#include "compiler/DeviceConfig.h"
#include "lang/AddedTexts.h"

namespace kp::updater {
namespace {

using Clock = std::chrono::steady_clock;

// Rounds down to the start of the sector holding `address` by integer division; SectorCeil rounds
// up to the next sector boundary unless already on one, in 64 bits so an end near the top of the
// 32-bit space does not wrap. An address one byte past a boundary floors to that boundary and
// ceils to the next one.
std::uint32_t SectorFloor(std::uint32_t address) { return address / kSectorSize * kSectorSize; }
std::uint64_t SectorCeil(std::uint64_t address) { return (address + kSectorSize - 1) / kSectorSize * kSectorSize; }

// A failure that ends the update: its message and exit code.
struct Failure {
  std::string message;
  // Stays kExitUpdateFailed for every failure in this file except a job without protection words,
  // which Unlock reports as kExitJobInvalid.
  int exitCode = kExitUpdateFailed;
};

// The address range an operation erases, in whole sectors.
struct Range {
  std::uint64_t begin;
  std::uint64_t end;
};
// Half-open [begin, end), from the sector holding the first byte to the end of the sector holding
// the last one, so two images in different halves of one sector count as overlapping in
// LoadImages.
Range SectorsOf(const JobOperation& op, std::size_t size) {
  return {SectorFloor(op.startAddress), SectorCeil(std::uint64_t{op.startAddress} + size)};
}

// Reads the whole file or fills `error` with the end of a sentence that LoadImages prefixes with
// the file's name. The size is checked against the flash before the buffer is allocated, so an
// oversized file is never loaded into memory.
std::optional<std::vector<std::uint8_t>> ReadImage(const std::filesystem::path& path, std::string& error) {
  std::error_code code;
  if (!std::filesystem::is_regular_file(path, code)) {
    error = "is missing";
    return std::nullopt;
  }
  const auto size = std::filesystem::file_size(path, code);
  if (code) {
    error = "cannot be read";
    return std::nullopt;
  }
  if (size > kFlashSize) {
    error = fmt::format("is {} bytes, larger than the converter's whole flash ({} bytes)", size, kFlashSize);
    return std::nullopt;
  }
  // A short read sets the stream's failure state, so a file that shrank after file_size is
  // reported as unreadable rather than returned with zero-filled bytes at its end.
  std::ifstream in(path, std::ios::binary);
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
  // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): the stream reads bytes as char.
  if (!in || !in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()))) {
    error = "cannot be read";
    return std::nullopt;
  }
  return bytes;
}

// One connection to the converter for the whole job. Its state carries from one operation to the
// next, so an operation on the same endpoint skips reconnecting and unlocking while the boot
// loader is known to run and is already unlocked.
class Session {
 public:
  // Keeps references to the job, observer and settings, so the Session must not outlive them; the
  // link gets the socket, the link times and the cancel flag.
  Session(const UpdateJob& job, UpdateObserver& observer, const UpdateSettings& settings, UdpSocket& socket,
          const std::atomic<bool>* cancel)
      : job_(job), observer_(observer), settings_(settings), link_(socket, settings.times, cancel), cancel_(cancel) {}

  // `images` is indexed like job_.operations and must hold one image per operation, as LoadImages
  // returns them. The first failing operation ends the run: EndSession releases the boot loader
  // before the observer hears of the failure, and later operations are never started.
  std::optional<Failure> Run(const std::vector<std::vector<std::uint8_t>>& images) {
    for (std::size_t i = 0; i < job_.operations.size(); ++i) {
      const JobOperation& op = job_.operations[i];
      index_ = i;
      name_ = OperationName(op);
      observer_.OperationStarted(i, op, images[i].size());
      if (auto failure = RunOperation(op, images[i])) {
        EndSession();
        observer_.OperationFinished(i, false, failure->message);
        return failure;
      }
      observer_.OperationFinished(i, true, ReadBackText(op));
    }
    EndSession();
    return std::nullopt;
  }

  const LinkStats& Stats() const { return link_.Stats(); }

 private:
  static std::string ReadBackText(const JobOperation& op) {
    return op.readBack ? "written and verified" : "written (not read back)";
  }

  std::optional<Failure> RunOperation(const JobOperation& op, const std::vector<std::uint8_t>& image) {
    // An operation without its own address uses the job's.
    const Ipv4Bytes ip = op.ipAddress.value_or(job_.ipAddress);
    // Another IP or another pair of boot ports means another converter or boot loader, so the
    // known mode and the unlock no longer hold and the connection is found again.
    if (ip != ip_ || op.port != bootPort_ || op.portSec != bootPortSec_) {
      ip_ = ip;
      bootPort_ = op.port;
      bootPortSec_ = op.portSec;
      mode_.reset();
      unlocked_ = false;
    }
    if (op.goToAppBefore) {
      if (auto failure = StartApplication()) return failure;
    }
    if (op.goToBootBefore && mode_ == Mode::BootLoader) {
      // A fresh boot loader: through the application and back.
      if (auto failure = StartApplication()) return failure;
    }
    if (auto failure = EnterBootLoader()) return failure;
    if (op.protectionEnabled && !unlocked_) {
      if (auto failure = Unlock()) return failure;
    }
    // The status record goes invalid before its image is touched and is stored last, so a firmware left
    // half written is never started.
    if (op.writeCss) {
      if (auto failure = InvalidateCss(op)) return failure;
    }
    // Erasing runs only once the boot loader is reached and, when protection is enabled, unlocked.
    if (auto failure = Erase(op, image.size())) return failure;
    if (auto failure = Write(op, image)) return failure;
    // Read-back names the first differing byte; the converter's CRC of the range catches a wrong write also
    // without it.
    if (op.readBack) {
      if (auto failure = Verify(op, image)) return failure;
    }
    if (auto failure = CheckCrc(op, image)) return failure;
    if (op.writeCss) {
      if (auto failure = WriteCss(op, image)) return failure;
    }
    if (op.goToAppAfter) {
      if (auto failure = StartApplication()) return failure;
    }
    return std::nullopt;
  }

  // Leaves the boot loader to the next updater at once rather than after its session's time-out. One try:
  // a lost datagram only means the session ends by time-out.
  void EndSession() {
    // Nothing to end when the boot loader was never unlocked or is not known to run; after
    // cancellation no further datagram is sent.
    if (!unlocked_ || mode_ != Mode::BootLoader || Cancelled()) return;
    link_.Exchange(Boot(), Command::EndSession, 0, {}, {1, std::max(settings_.probeTimeout, link_.CurrentTimeout())});
    // The unlock is forgotten whether or not the converter acknowledged.
    unlocked_ = false;
  }

  // Uses the boot port that last answered Hello; 0 means none has, so the primary boot port is
  // used.
  Endpoint Boot() const { return {ip_, activeBootPort_ ? activeBootPort_ : bootPort_}; }
  Endpoint App() const { return {ip_, job_.applicationPort}; }

  bool Cancelled() const { return cancel_ && cancel_->load(); }
  Failure CancelledFailure() const { return {"The update was cancelled.", kExitUpdateFailed}; }

  // Turns a link error into the failure text: cancellation gives the plain cancelled failure, a
  // refusal names the status and the converter's reason when it sent one, and any other error
  // reads as the converter having stopped answering. A refused write at 0x8000, say, reads
  // "<name>: the converter refused writing at 0x8000: <status>."
  Failure ExchangeFailure(const char* what, std::uint32_t address, const ExchangeError& error) const {
    if (error.kind == ExchangeError::Kind::Cancelled) return CancelledFailure();
    if (error.kind == ExchangeError::Kind::Refused) {
      const std::string reason = error.reason.empty() ? "" : fmt::format(" ({})", error.reason);
      return {fmt::format("{}: the converter refused {} at 0x{:X}: {}{}.", name_, what, address,
                          StatusText(error.status), reason)};
    }
    return {fmt::format("{}: the converter at {} stopped answering ({} at 0x{:X}: {}).", name_, FormatIp(ip_), what,
                        address, DescribeError(error))};
  }

  // Takes a Hello reply from `port` as the boot loader's, when it is one.
  bool BootLoaderAnswered(std::uint16_t port, const Packet& reply, bool restarting) {
    const auto info = DecodeHelloInfo(reply.payload);
    // A reply that does not decode, or that comes from a running application, is rejected and
    // leaves the state untouched.
    if (!info || info->mode != Mode::BootLoader) return false;
    // The secondary port is noted only outside a restart and only when the answering port changes,
    // since activeBootPort_ already equals a port that answered before.
    if (!restarting && port != bootPort_ && activeBootPort_ != port) {
      observer_.Note(fmt::format("The boot loader answers on its secondary port {}.", port));
    }
    activeBootPort_ = port;
    // The geometry kept here is what EnterBootLoader checks and what Erase uses for the protection
    // sector and the end of the flash.
    geometry_ = *info;
    mode_ = Mode::BootLoader;
    return true;
  }

  // Asks both boot ports at once whether the boot loader runs. `restarting`: the converter is coming up, so
  // which port answers first says nothing about the ports themselves.
  bool FindBootLoader(bool restarting = false) {
    const Endpoint ports[] = {{ip_, bootPort_}, {ip_, bootPortSec_}};
    // answer->first indexes `ports`: 0 for the primary and 1 for the secondary boot port.
    const auto answer = link_.HelloAny(ports, ProbeWait());
    return answer && BootLoaderAnswered(ports[answer->first].port, answer->second, restarting);
  }

  // How long one round of Hello waits: the measured round trip's time-out, at least the probe time-out.
  std::chrono::milliseconds ProbeWait() const { return std::max(settings_.probeTimeout, link_.CurrentTimeout()); }
  // While the converter restarts: one round trip's time-out, so it is asked again soon after it comes up
  // (the Hellos it missed while silent are lost; a late answer to an earlier one still counts).
  std::chrono::milliseconds RestartWait() const { return link_.CurrentTimeout(); }

  // Asks the application to restart into the boot loader, with one repetition. Also when every
  // acknowledgement was lost: the boot loader answering is the proof, and while the application still
  // answers instead, AwaitBootLoader asks again.
  std::optional<Failure> SendGoToBoot() {
    const auto reply = link_.Exchange(App(), Command::GoToBoot, 0, {}, {2, {}, false});
    // Only NoReply is tolerated; any other error, cancellation included, ends the operation.
    if (const auto* error = std::get_if<ExchangeError>(&reply); error && error->kind != ExchangeError::Kind::NoReply) {
      return ExchangeFailure("to start the boot loader", 0, *error);
    }
    return std::nullopt;
  }

  // Returns at once when the boot loader is known to run. Otherwise it sends rounds of Hello to
  // both boot ports and the application port until the boot loader answers, the application
  // answers and is told to restart, or connectRounds runs out; after a restart request it waits in
  // AwaitBootLoader. Finally the reported geometry must match the constants every range here is
  // built from.
  std::optional<Failure> EnterBootLoader() {
    if (mode_ == Mode::BootLoader) return std::nullopt;
    observer_.StepProgress(index_, Step::Connect, 0, 1);
    // Whichever boot loader answers is unlocked again before it is written to.
    unlocked_ = false;
    bool restarting = false;
    // Who answers: the boot loader on one of its ports, or the application. A reply to any earlier round
    // counts as well, so a converter farther away than one round (up to all rounds together) is reached too.
    link_.ForgetHellos();
    const Endpoint ports[] = {{ip_, bootPort_}, {ip_, bootPortSec_}, App()};
    for (int round = 0; round < settings_.connectRounds && !restarting && mode_ != Mode::BootLoader; ++round) {
      if (Cancelled()) return CancelledFailure();
      const auto answer = link_.HelloAny(ports, ProbeWait());
      if (!answer) continue;
      // Indices 0 and 1 are the boot ports: a boot loader reply there sets mode_, which ends the
      // loop, and any other reply just lets the next round run.
      if (answer->first < 2) {
        BootLoaderAnswered(ports[answer->first].port, answer->second, false);
        continue;
      }
      const auto info = DecodeHelloInfo(answer->second.payload);
      // Only an application reply on index 2 leads to GoToBoot; setting `restarting` ends the loop
      // after that round.
      if (!info || info->mode != Mode::Application) continue;
      if (auto failure = SendGoToBoot()) return failure;
      observer_.Note("The application is restarting the converter into its boot loader.");
      restarting = true;
    }
    // Neither the boot loader nor the application answered in any round.
    if (mode_ != Mode::BootLoader && !restarting) {
      return Failure{fmt::format("{}: the converter at {} does not answer (application port {}, boot ports {} and {}).",
                                 name_, FormatIp(ip_), job_.applicationPort, bootPort_, bootPortSec_)};
    }
    if (mode_ != Mode::BootLoader) {
      if (auto failure = AwaitBootLoader(ports)) return failure;
    }
    if (geometry_.flashSize != kFlashSize || geometry_.sectorSize != kSectorSize) {
      return Failure{
          fmt::format("{}: the converter reports a flash of {} bytes in sectors of {} bytes; this updater "
                      "knows the GT40318's {} bytes in sectors of {} bytes.",
                      name_, geometry_.flashSize, geometry_.sectorSize, kFlashSize, kSectorSize)};
    }
    observer_.StepProgress(index_, Step::Connect, 1, 1);
    return std::nullopt;
  }

  // Waits for the boot loader after GoToBoot. When the application answers again instead (the power dipped
  // during the switch and the converter started as after power-on), the switch is asked for again.
  std::optional<Failure> AwaitBootLoader(std::span<const Endpoint> ports) {
    // Counts GoToBoot requests including the one already sent, so at most three more go out while
    // the application keeps coming back, each one restarting the deadline.
    constexpr int kMostSwitches = 4;
    int switches = 1;
    auto deadline = Clock::now() + settings_.restartTimeout;
    link_.ForgetHellos();
    for (;;) {
      if (Cancelled()) return CancelledFailure();
      // Each pass waits up to one round trip's time-out inside HelloAny; the deadline is checked
      // only after a pass without a usable answer.
      const auto answer = link_.HelloAny(ports, RestartWait());
      if (answer && answer->first < 2 && BootLoaderAnswered(ports[answer->first].port, answer->second, true)) {
        return std::nullopt;
      }
      // An application reply after the fourth request, or anything else not handled above, falls
      // through to the deadline check.
      const auto info = answer ? DecodeHelloInfo(answer->second.payload) : std::nullopt;
      if (answer && answer->first == 2 && info && info->mode == Mode::Application && switches < kMostSwitches) {
        ++switches;
        observer_.Note(std::string(AddedText(Added::UpdateApplicationCameBack)));
        if (auto failure = SendGoToBoot()) return failure;
        link_.ForgetHellos();
        deadline = Clock::now() + settings_.restartTimeout;
        continue;
      }
      // restartTimeout is in milliseconds and the message shows whole seconds, so 10000 ms reads
      // as 10 s.
      if (Clock::now() > deadline) {
        return Failure{fmt::format("{}: the converter at {} did not start its boot loader within {} s.", name_,
                                   FormatIp(ip_), settings_.restartTimeout.count() / 1000)};
      }
    }
  }

  // Asks the boot loader to start the application, with one repetition: a converter that restarted answers
  // no repetition, and the application answering is the proof anyway.
  std::optional<Failure> SendRunApplication() {
    const auto reply = link_.Exchange(Boot(), Command::RunApplication, 0, {}, {2, {}, false});
    // Only NoReply is tolerated, as in SendGoToBoot.
    if (const auto* error = std::get_if<ExchangeError>(&reply); error && error->kind != ExchangeError::Kind::NoReply) {
      return ExchangeFailure("to start the application", 0, *error);
    }
    return std::nullopt;
  }

  // Leaves the boot loader for the application and waits until the application answers on its
  // port. With the mode unknown only the boot ports are probed, and no answer means there is
  // nothing to leave; with the mode known as Application it returns without sending anything.
  std::optional<Failure> StartApplication() {
    if (!mode_) {
      // Not yet known: only a running boot loader needs to be left.
      if (!FindBootLoader()) return std::nullopt;
    }
    if (mode_ != Mode::BootLoader) return std::nullopt;
    observer_.StepProgress(index_, Step::StartApplication, 0, 1);
    if (auto failure = SendRunApplication()) return failure;
    // Taken before activeBootPort_ is cleared, since Boot() reads it: the wait must still ask the
    // port the boot loader answered on.
    const Endpoint boot = Boot();
    // The converter is restarting, so mode, unlock and port are forgotten; a failure from here on
    // leaves the mode unknown and EndSession sends nothing.
    mode_.reset();
    unlocked_ = false;
    activeBootPort_ = 0;
    link_.ForgetHellos();
    // The application answering is the proof. While the boot loader still answers instead, the request was
    // lost on the way: it is sent again.
    const Endpoint ports[] = {App(), boot};
    // Counts RunApplication requests including the first, so at most three repetitions while the
    // boot loader keeps answering; unlike AwaitBootLoader, the deadline is not restarted.
    constexpr int kMostRequests = 4;
    int requests = 1;
    const auto deadline = Clock::now() + settings_.restartTimeout;
    for (;;) {
      if (Cancelled()) return CancelledFailure();
      const auto answer = link_.HelloAny(ports, RestartWait());
      const auto info = answer ? DecodeHelloInfo(answer->second.payload) : std::nullopt;
      if (info && answer->first == 0 && info->mode == Mode::Application) break;
      if (info && answer->first == 1 && info->mode == Mode::BootLoader && requests < kMostRequests) {
        ++requests;
        // Restores the boot loader's port just long enough for the repeated request to reach it,
        // then forgets it again as after the first request.
        activeBootPort_ = boot.port;
        mode_ = Mode::BootLoader;
        if (auto failure = SendRunApplication()) return failure;
        mode_.reset();
        activeBootPort_ = 0;
        link_.ForgetHellos();
        continue;
      }
      if (Clock::now() > deadline) {
        return Failure{fmt::format("{}: the converter at {} did not start its application within {} s.", name_,
                                   FormatIp(ip_), settings_.restartTimeout.count() / 1000)};
      }
    }
    mode_ = Mode::Application;
    observer_.StepProgress(index_, Step::StartApplication, 1, 1);
    return std::nullopt;
  }

  // Sends the job's protection words to the protection address. On success the boot loader counts
  // as unlocked until it is left, the endpoint changes or EndSession runs; an empty word list is a
  // job error, not a converter failure.
  std::optional<Failure> Unlock() {
    observer_.StepProgress(index_, Step::Unlock, 0, 1);
    const auto payload = EncodeWords(job_.protectionWords);
    if (job_.protectionWords.empty()) {
      return Failure{fmt::format("{}: the job gives no protection words to unlock the flash.", name_), kExitJobInvalid};
    }
    const auto reply = link_.Exchange(Boot(), Command::Unlock, job_.protectionAddress, payload);
    if (const auto* error = std::get_if<ExchangeError>(&reply)) {
      return ExchangeFailure("the protection words", job_.protectionAddress, *error);
    }
    unlocked_ = true;
    observer_.StepProgress(index_, Step::Unlock, 1, 1);
    return std::nullopt;
  }

  // Builds erase requests of at most sectorsPerErase sectors each. With eraseMemory everything
  // from the application start to the end of the flash is erased except the sector holding the
  // protection address; otherwise only the sectors the image touches. With 16 sectors per request,
  // a range of 40 sectors becomes requests of 16, 16 and 8 sectors, and progress counts to 40.
  std::optional<Failure> Erase(const JobOperation& op, std::size_t size) {
    std::vector<Range> ranges;
    if (op.eraseMemory) {
      const std::uint32_t protection = SectorFloor(geometry_.protectionAddress);
      ranges.push_back({geometry_.applicationStart, protection});
      ranges.push_back({std::uint64_t{protection} + kSectorSize, geometry_.flashSize});
    } else {
      ranges.push_back(SectorsOf(op, size));
    }
    const std::uint64_t chunk = std::uint64_t{settings_.sectorsPerErase} * kSectorSize;
    std::vector<Request> requests;
    std::vector<std::size_t> sectors;
    for (const Range& range : ranges) {
      for (std::uint64_t at = range.begin; at < range.end; at += chunk) {
        // The last request of a range is cut at the range's end.
        const auto length = static_cast<std::uint32_t>(std::min(chunk, range.end - at));
        requests.push_back({Command::Erase, static_cast<std::uint32_t>(at), EncodeU32(length)});
        sectors.push_back(length / kSectorSize);
      }
    }
    std::size_t total = 0;
    for (const std::size_t n : sectors) total += n;
    std::size_t done = 0;
    observer_.StepProgress(index_, Step::Erase, 0, total);
    // Every erase is acknowledged before the first write goes out: no erase can overtake a write.
    const auto error = link_.Batch(
        Boot(), requests,
        [&](std::size_t i, const Packet&) {
          done += sectors[i];
          observer_.StepProgress(index_, Step::Erase, done, total);
          return true;
        },
        true);
    // The error's index is clamped to the last request before it picks the address named in the
    // message.
    if (error) return ExchangeFailure("erasing", requests[std::min(error->index, requests.size() - 1)].address, *error);
    return std::nullopt;
  }

  // Splits the image into blockSize pieces at consecutive addresses from the start address; a
  // write carries the piece's bytes, a read only its length in 16 bits. With a block size of 1024,
  // an image of 2500 bytes gives blocks at offsets 0, 1024 and 2048 of 1024, 1024 and 452 bytes.
  std::vector<Request> Blocks(const JobOperation& op, const std::vector<std::uint8_t>& image, Command command) const {
    std::vector<Request> requests;
    for (std::size_t offset = 0; offset < image.size(); offset += settings_.blockSize) {
      const std::size_t length = std::min(settings_.blockSize, image.size() - offset);
      const auto address = static_cast<std::uint32_t>(op.startAddress + offset);
      if (command == Command::Write) {
        const auto block = std::span(image).subspan(offset, length);
        requests.push_back({command, address, {block.begin(), block.end()}});
      } else {
        requests.push_back({command, address, EncodeU16(static_cast<std::uint16_t>(length))});
      }
    }
    return requests;
  }

  std::optional<Failure> Write(const JobOperation& op, const std::vector<std::uint8_t>& image) {
    const auto requests = Blocks(op, image, Command::Write);
    std::size_t done = 0;
    observer_.StepProgress(index_, Step::Write, 0, requests.size());
    // Each acknowledged block advances the progress by one.
    const auto error = link_.Batch(Boot(), requests, [&](std::size_t, const Packet&) {
      observer_.StepProgress(index_, Step::Write, ++done, requests.size());
      return true;
    });
    if (error) return ExchangeFailure("writing", requests[std::min(error->index, requests.size() - 1)].address, *error);
    return std::nullopt;
  }

  // The converter compares the CRC of the written range with the file's: a wrong write fails also without
  // read-back.
  std::optional<Failure> CheckCrc(const JobOperation& op, const std::vector<std::uint8_t>& image) {
    // The converter gets the image's length and its Crc32 and computes its own over the same range
    // from the start address.
    const auto payload = EncodeRangeCheck({static_cast<std::uint32_t>(image.size()), Crc32(image)});
    const auto reply = link_.Exchange(Boot(), Command::CheckCrc, op.startAddress, payload, {0, {}, true});
    if (const auto* error = std::get_if<ExchangeError>(&reply)) {
      // A CRC mismatch gets its own message naming the range from start to end; any other error
      // reads like any failed exchange.
      if (error->kind == ExchangeError::Kind::Refused && error->status == Status::CrcMismatch) {
        return Failure{
            AddedText(Added::UpdateRangeCrcMismatch, name_, op.startAddress, op.startAddress + image.size())};
      }
      return ExchangeFailure("checking the CRC", op.startAddress, *error);
    }
    return std::nullopt;
  }

  std::optional<Failure> Verify(const JobOperation& op, const std::vector<std::uint8_t>& image) {
    const auto requests = Blocks(op, image, Command::Read);
    std::size_t done = 0;
    std::optional<Failure> failure;
    observer_.StepProgress(index_, Step::Verify, 0, requests.size());
    // `b` is the block's index, so its offset and length are computed as in Blocks. Returning
    // false stops the batch and leaves the recorded failure as the result.
    const auto error = link_.Batch(Boot(), requests, [&](std::size_t b, const Packet& reply) {
      const std::size_t offset = b * settings_.blockSize;
      const std::size_t length = std::min(settings_.blockSize, image.size() - offset);
      const auto address = static_cast<std::uint32_t>(op.startAddress + offset);
      const auto& read = reply.payload;
      // The length is checked first so std::mismatch below, which walks `read` as far as
      // `expected`, stays inside it.
      if (read.size() != length) {
        failure = Failure{
            fmt::format("{}: reading back 0x{:X} gave {} bytes instead of {}.", name_, address, read.size(), length)};
        return false;
      }
      const auto expected = std::span(image).subspan(offset, length);
      const auto differs = std::mismatch(expected.begin(), expected.end(), read.begin());
      if (differs.first != expected.end()) {
        // The offset within the block, added to the block's address to name the first differing
        // byte.
        const auto at = static_cast<std::size_t>(differs.first - expected.begin());
        failure =
            Failure{fmt::format("{}: the flash differs from the file at 0x{:X} (written 0x{:02X}, read 0x{:02X}).",
                                name_, address + at, *differs.first, *differs.second)};
        return false;
      }
      observer_.StepProgress(index_, Step::Verify, ++done, requests.size());
      return true;
    });
    // A link error takes precedence; otherwise `failure` is empty when every block matched.
    if (error) {
      return ExchangeFailure("reading back", requests[std::min(error->index, requests.size() - 1)].address, *error);
    }
    return failure;
  }

  std::optional<Failure> InvalidateCss(const JobOperation& op) {
    const auto reply = link_.Exchange(Boot(), Command::InvalidateCss, op.cssAddress, {}, {0, {}, true});
    if (const auto* error = std::get_if<ExchangeError>(&reply)) {
      return ExchangeFailure("invalidating the status record", op.cssAddress, *error);
    }
    return std::nullopt;
  }

  std::optional<Failure> WriteCss(const JobOperation& op, const std::vector<std::uint8_t>& image) {
    observer_.StepProgress(index_, Step::Css, 0, 1);
    // The record describes the image: command and bank type from the job, the start address, the
    // length and the same Crc32 that CheckCrc sends.
    const CssRecord record{op.cssCommand, static_cast<std::uint8_t>(op.bankType), op.startAddress,
                           static_cast<std::uint32_t>(image.size()), Crc32(image)};
    const auto reply = link_.Exchange(Boot(), Command::WriteCss, op.cssAddress, EncodeCssRecord(record), {0, {}, true});
    if (const auto* error = std::get_if<ExchangeError>(&reply)) {
      return ExchangeFailure("the status record", op.cssAddress, *error);
    }
    observer_.StepProgress(index_, Step::Css, 1, 1);
    return std::nullopt;
  }

  const UpdateJob& job_;
  UpdateObserver& observer_;
  const UpdateSettings& settings_;
  Link link_;
  const std::atomic<bool>* cancel_;

  // Index and name of the running operation, used in progress reports and failure texts.
  std::size_t index_ = 0;
  std::string name_;
  // Endpoint of the last operation, which RunOperation compares to tell whether the converter
  // changed.
  Ipv4Bytes ip_{};
  std::uint16_t bootPort_ = 0;
  std::uint16_t bootPortSec_ = 0;
  std::uint16_t activeBootPort_ = 0;
  // Empty when unknown, as after a restart request or a change of endpoint.
  std::optional<Mode> mode_;
  bool unlocked_ = false;
  // Flash layout from the last boot loader Hello.
  HelloInfo geometry_;
};

}  // namespace

namespace {

// The work of each step, in the order of an operation.
constexpr Step kStepOrder[] = {Step::Connect, Step::Unlock, Step::Erase,           Step::Write,
                               Step::Verify,  Step::Css,    Step::StartApplication};
// Relative effort of each step within one operation; only ratios matter, since JobProgress::Step
// divides by the sum over the steps that apply.
constexpr double StepWeight(Step step) {
  switch (step) {
    case Step::Connect:
      return 3;
    case Step::Unlock:
      return 1;
    case Step::Erase:
      return 6;
    case Step::Write:
      return 50;
    case Step::Verify:
      return 35;
    case Step::Css:
      return 2;
    case Step::StartApplication:
      return 3;
  }
  return 0;
}
// Connecting and restarting weigh as much as this many bytes.
constexpr double kFixedBytes = 4096;

}  // namespace

// One entry per operation, holding the options that decide which steps count; sizes stay 0 until
// Started.
JobProgress::JobProgress(const UpdateJob& job) {
  for (const JobOperation& op : job.operations) {
    operations_.push_back({op.readBack, op.writeCss, op.goToAppAfter, 0, false, 0});
  }
}

// Out-of-range indices are ignored but still lead to a recompute.
void JobProgress::Started(std::size_t index, std::size_t bytes) {
  if (index < operations_.size()) operations_[index].bytes = bytes;
  Recompute();
}

// The operation's share is the weights of the steps before this one plus this step's weight times
// done/total, over the weights of every step that applies. Verify, Css and StartApplication count
// only when the operation does them, and the reported step always counts. Without read-back,
// status record or a start afterwards, writing 10 of 20 blocks gives (3 + 1 + 6 + 50 × 0.5) / 60 ≈
// 0.58.
void JobProgress::Step(std::size_t index, kp::updater::Step step, std::size_t done, std::size_t total) {
  if (index >= operations_.size()) return;
  Operation& op = operations_[index];
  if (step == kp::updater::Step::Write) op.written = true;
  // Starting the application before the image is written belongs to reaching the boot loader.
  if (step == kp::updater::Step::StartApplication && !op.written) step = kp::updater::Step::Connect;
  const auto applies = [&](kp::updater::Step s) {
    return (s != kp::updater::Step::Verify || op.readBack) && (s != kp::updater::Step::Css || op.css) &&
           (s != kp::updater::Step::StartApplication || op.appAfter);
  };
  double before = 0;
  double all = 0;
  bool reached = false;
  for (const kp::updater::Step s : kStepOrder) {
    if (!applies(s) && s != step) continue;
    if (s == step) reached = true;
    if (!reached) before += StepWeight(s);
    all += StepWeight(s);
  }
  // A step with no units counts as complete, and `done` above `total` is capped at the whole step.
  const double part = total == 0 ? 1.0 : static_cast<double>(std::min(done, total)) / static_cast<double>(total);
  // Kept at its highest, so a later report of an earlier step cannot lower the share.
  op.done = std::max(op.done, std::min(1.0, (before + StepWeight(step) * part) / all));
  Recompute();
}

void JobProgress::Finished(std::size_t index) {
  if (index < operations_.size()) operations_[index].done = 1;
  Recompute();
}

// Truncated, so 0.999 shows as 99 until Finished sets the share to 1.
int JobProgress::OperationPercent(std::size_t index) const {
  return index < operations_.size() ? static_cast<int>(operations_[index].done * 100) : 0;
}

int JobProgress::JobPercent() const { return static_cast<int>(job_); }

// Weighs each operation by its bytes plus kFixedBytes and takes the weighted mean of their shares.
// With one operation of 1000 bytes half done and one not yet started, both weigh 5096 and the job
// stands at 25 %.
void JobProgress::Recompute() {
  // Operations not yet started weigh as the average started one.
  double weights = 0;
  double done = 0;
  std::size_t known = 0;
  double knownBytes = 0;
  for (const Operation& op : operations_) {
    if (op.bytes > 0) {
      ++known;
      knownBytes += static_cast<double>(op.bytes);
    }
  }
  // Before any operation starts the average is 0 and every operation weighs only kFixedBytes.
  const double average = known > 0 ? knownBytes / static_cast<double>(known) : 0;
  for (const Operation& op : operations_) {
    const double weight = (op.bytes > 0 ? static_cast<double>(op.bytes) : average) + kFixedBytes;
    weights += weight;
    done += weight * op.done;
  }
  const double percent = weights > 0 ? done * 100 / weights : 0;
  // Never back: a later operation's size may lower the share of what is done.
  job_ = std::max(job_, percent);
}

// Falls back to "working" for a value outside the enumeration.
const char* StepText(Step step) {
  switch (step) {
    case Step::Connect:
      return "connecting";
    case Step::Unlock:
      return "unlocking";
    case Step::Erase:
      return "erasing";
    case Step::Write:
      return "writing";
    case Step::Verify:
      return "verifying";
    case Step::Css:
      return "storing the status record";
    case Step::StartApplication:
      return "starting the application";
  }
  return "working";
}

// Every file is read and checked in job order before anything is sent, and the first problem ends
// the load with its message. `ranges` keeps each accepted image's sectors so a later operation is
// compared with every earlier one; the images come out indexed like the operations.
std::variant<std::vector<std::vector<std::uint8_t>>, std::string> LoadImages(const UpdateJob& job) {
  std::vector<std::vector<std::uint8_t>> images;
  std::vector<Range> ranges;
  const std::uint32_t protection = SectorFloor(job.protectionAddress);
  for (const JobOperation& op : job.operations) {
    const std::string name = OperationName(op);
    const std::filesystem::path path = ResolveJobPath(op.fileName);
    if (op.memoryType != 0) {
      return fmt::format("{}: memory type {} is not supported; the GT40318 has only its flash (memory type 0).", name,
                         op.memoryType);
    }
    std::string error;
    auto image = ReadImage(path, error);
    // `error` completes the sentence, as in "the file a.bin is missing."
    if (!image) return fmt::format("{}: the file {} {}.", name, op.fileName.string(), error);
    if (image->empty()) return fmt::format("{}: the file {} is empty.", name, op.fileName.string());
    const std::uint64_t end = std::uint64_t{op.startAddress} + image->size();
    // The end is computed in 64 bits so a start near the top of the address space cannot wrap past
    // the check.
    if (op.startAddress < kApplicationStart || end > kFlashSize) {
      return fmt::format("{}: {} bytes at 0x{:X} do not fit the flash from 0x{:X} to 0x{:X}.", name, image->size(),
                         op.startAddress, kApplicationStart, kFlashSize);
    }
    const Range range = SectorsOf(op, image->size());
    // Sector overlap with the one sector holding the protection address, both sides half-open.
    if (range.begin < std::uint64_t{protection} + kSectorSize && range.end > protection) {
      return fmt::format("{}: 0x{:X} to 0x{:X} would touch the protection sector at 0x{:X}.", name, op.startAddress,
                         end, protection);
    }
    for (std::size_t other = 0; other < ranges.size(); ++other) {
      // Half-open ranges overlap when each begins before the other ends; ranges that only meet at
      // a boundary do not.
      if (range.begin < ranges[other].end && ranges[other].begin < range.end) {
        // Named with their numbers in the job: two operations may carry the same name.
        return fmt::format(
            "Operation {} ({}, 0x{:X} to 0x{:X}) shares flash sectors with operation {} ({}): erasing one would "
            "destroy the other.",
            images.size() + 1, name, op.startAddress, end, other + 1, OperationName(job.operations[other]));
      }
    }
    ranges.push_back(range);
    images.push_back(std::move(*image));
  }
  // Bank 1 counts the points Bank 2 holds: both must come from one compile, or the converter would read its
  // point table with a count that does not fit it.
  const auto imageAt = [&](std::uint32_t address) -> std::size_t {
    for (std::size_t i = 0; i < job.operations.size(); ++i) {
      if (job.operations[i].startAddress == address) return i;
    }
    return job.operations.size();
  };
  const std::size_t bank1 = imageAt(kBank1FlashAddress);
  const std::size_t bank2 = imageAt(kBank2FlashAddress);
  // The pair is checked only when the job writes both banks; the message names the folder of Bank
  // 1's file.
  if (bank1 < images.size() && bank2 < images.size()) {
    if (const auto mismatch = CheckBankPair(images[bank1], images[bank2])) {
      return BankPairMessage(ResolveJobPath(job.operations[bank1].fileName).parent_path(), *mismatch);
    }
  }
  return images;
}

// Loads before opening the socket, so a bad job fails with kExitJobInvalid and no network traffic,
// while a socket that cannot open is an update failure. Link statistics come back only once a
// Session has run.
UpdateOutcome RunUpdate(const UpdateJob& job, UpdateObserver& observer, const UpdateSettings& settings,
                        const std::atomic<bool>* cancel) {
  auto loaded = LoadImages(job);
  if (auto* error = std::get_if<std::string>(&loaded)) return {kExitJobInvalid, *error, {}};
  const auto& images = std::get<std::vector<std::vector<std::uint8_t>>>(loaded);
  // An empty job passes LoadImages with no images and succeeds without touching the network.
  if (job.operations.empty()) return {kExitSuccess, "The job holds no operations: nothing was written.", {}};

  auto opened = UdpSocket::Open();
  if (auto* error = std::get_if<std::string>(&opened)) return {kExitUpdateFailed, *error, {}};
  Session session(job, observer, settings, std::get<UdpSocket>(opened), cancel);
  if (auto failure = session.Run(images)) return {failure->exitCode, failure->message, session.Stats()};
  // "and verified" is added only when every operation reads back.
  return {kExitSuccess,
          fmt::format("The update succeeded: {} operation{} written{}.", job.operations.size(),
                      job.operations.size() == 1 ? "" : "s",
                      std::all_of(job.operations.begin(), job.operations.end(),
                                  [](const JobOperation& op) { return op.readBack; })
                          ? " and verified"
                          : ""),
          session.Stats()};
}

}  // namespace kp::updater
