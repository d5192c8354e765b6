#pragma once

// The updater's work: every operation of the job in order against the converter, reported to an observer.
// Per operation: reach the boot loader (through the application port when the application runs), unlock the
// flash with the protection words, erase the sectors, write the blocks, read them back when asked, store
// the status record (CSS) when asked, start the application when asked.

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "ethernet_update/Link.h"
#include "ethernet_update/UpdateJob.h"

namespace kp::updater {

inline constexpr int kExitSuccess = 0;
inline constexpr int kExitUpdateFailed = 1;  // the converter did not answer, refused, or read back other bytes
inline constexpr int kExitJobInvalid = 2;    // the job file or a file it names cannot be used

enum class Step { Connect, Unlock, Erase, Write, Verify, Css, StartApplication };
// "connecting", "unlocking", "erasing", "writing", "verifying", "storing the status record", "starting the
// application".
const char* StepText(Step step);

class UpdateObserver {
 public:
  UpdateObserver() = default;
  UpdateObserver(const UpdateObserver&) = delete;
  UpdateObserver& operator=(const UpdateObserver&) = delete;
  virtual ~UpdateObserver() = default;

  virtual void OperationStarted(std::size_t /*index*/, const JobOperation& /*op*/, std::size_t /*bytes*/) {}
  // `done` of `total` units of the step (blocks, sectors; 0 of 1 and 1 of 1 for single exchanges).
  virtual void StepProgress(std::size_t /*index*/, Step /*step*/, std::size_t /*done*/, std::size_t /*total*/) {}
  virtual void OperationFinished(std::size_t /*index*/, bool /*ok*/, const std::string& /*text*/) {}
  // A remark on the way (the converter restarted, a port did not answer).
  virtual void Note(const std::string& /*text*/) {}
};

// How far the whole job is, from the observer's reports: each operation weighs by its bytes (plus a fixed
// share for connecting and restarting), its steps by the work they take (writing and reading back the most).
// Neither an operation's share nor the job's ever goes back, whatever order the steps are reported in.
class JobProgress {
 public:
  explicit JobProgress(const UpdateJob& job);

  // The sizes of the images are known once each operation starts.
  void Started(std::size_t index, std::size_t bytes);
  void Step(std::size_t index, Step step, std::size_t done, std::size_t total);
  void Finished(std::size_t index);

  int OperationPercent(std::size_t index) const;
  int JobPercent() const;

 private:
  struct Operation {
    bool readBack = false;
    bool css = false;
    bool appAfter = false;
    std::size_t bytes = 0;
    bool written = false;  // the write step began: a later StartApplication is the one after
    double done = 0;       // 0 to 1
  };
  void Recompute();

  std::vector<Operation> operations_;
  double job_ = 0;
};

struct UpdateSettings {
  LinkTimes times;
  std::chrono::milliseconds probeTimeout{250};  // per round of Hello while looking for the converter
  int connectRounds = 8;  // rounds of Hello to the boot port, the secondary boot port and the application port
  std::chrono::milliseconds restartTimeout{10000};  // for the boot loader or the application to come up
  std::size_t blockSize = kMaxPayload;              // bytes per Write and Read
  std::uint32_t sectorsPerErase = 16;               // sectors per Erase request
};

struct UpdateOutcome {
  int exitCode = kExitSuccess;
  std::string message;  // the final result in one sentence
  LinkStats stats;

  bool Succeeded() const { return exitCode == kExitSuccess; }
};

// The image of every operation, read and checked before anything is sent: each file exists, is not empty,
// fits the flash above the boot loader, leaves the protection sector alone and shares no sector with another
// operation's image. An error text otherwise.
std::variant<std::vector<std::vector<std::uint8_t>>, std::string> LoadImages(const UpdateJob& job);

// Carries out the job. `cancel`, when set, ends the work at the next exchange.
UpdateOutcome RunUpdate(const UpdateJob& job, UpdateObserver& observer, const UpdateSettings& settings = {},
                        const std::atomic<bool>* cancel = nullptr);

}  // namespace kp::updater
