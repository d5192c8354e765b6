// The updater's work against the simulator in this process: the per-operation options of the job, a
// read-back that finds a faulty byte, and what the observer is told.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>
#include <functional>

#include "ethernet_update/ServedSim.h"
#include "ethernet_update/Updater.h"
#include "lang/AddedTexts.h"
#include "support/TempDir.h"

namespace kp::updater {
namespace {

using sim::Converter;
using test::Operation;
using test::ServedSim;

// Records what the updater reports.
class Recorder : public UpdateObserver {
 public:
  void OperationStarted(std::size_t index, const JobOperation& /*op*/, std::size_t bytes) override {
    lines.push_back(fmt::format("start {} {}", index, bytes));
  }
  void StepProgress(std::size_t index, Step step, std::size_t done, std::size_t total) override {
    if (done == total) lines.push_back(fmt::format("{} {} {}", index, StepText(step), total));
  }
  void OperationFinished(std::size_t index, bool ok, const std::string& text) override {
    lines.push_back(fmt::format("end {} {} {}", index, ok ? "ok" : "failed", text));
  }
  void Note(const std::string& text) override { notes.push_back(text); }
  std::vector<std::string> notes;
  std::vector<std::string> lines;
};

class UpdaterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    firmware_.resize(5000);
    for (std::size_t i = 0; i < firmware_.size(); ++i) firmware_[i] = static_cast<char>(i * 7 + 1);
    test::WriteFile(dir_ / "sim40318.sim", firmware_);
    test::WriteFile(dir_ / "bank1.bin", std::string(2048, '\x11'));
  }
  static std::string At(const Converter& converter, std::uint32_t address, std::size_t length) {
    const auto flash = converter.Flash().subspan(address, length);
    return {flash.begin(), flash.end()};
  }
  test::TempDir dir_;
  std::string firmware_;
};

TEST_F(UpdaterTest, TheStepsOfEachOperationInOrder) {
  ServedSim sim;
  UpdateJob job = test::EmptyJob(sim.Ports());
  job.operations = {Operation(sim.Ports(), dir_ / "sim40318.sim", 0x8000, false),
                    Operation(sim.Ports(), dir_ / "bank1.bin", 0x68000, true)};
  Recorder recorder;
  const UpdateOutcome outcome = RunUpdate(job, recorder);
  ASSERT_TRUE(outcome.Succeeded()) << outcome.message;
  const std::vector<std::string> expected = {"start 0 5000",
                                             "0 connecting 1",
                                             "0 unlocking 1",
                                             "0 erasing 3",
                                             "0 writing 5",
                                             "0 verifying 5",
                                             "0 storing the status record 1",
                                             "end 0 ok written and verified",
                                             "start 1 2048",
                                             "1 erasing 1",
                                             "1 writing 2",
                                             "1 verifying 2",
                                             "1 starting the application 1",
                                             "end 1 ok written and verified"};
  EXPECT_EQ(recorder.lines, expected);
  const Converter& converter = sim.Stop();
  EXPECT_EQ(At(converter, 0x8000, firmware_.size()), firmware_);
  const auto record = DecodeCssRecord(converter.Flash().subspan(0x78100, 16));
  ASSERT_TRUE(record);
  EXPECT_EQ(record->command, 0x0B);
  EXPECT_EQ(record->length, 5000U);
  EXPECT_EQ(converter.CurrentMode(), Mode::Application);
}

TEST_F(UpdaterTest, RestartsBeforeAnOperationAndAnotherAddress) {
  ServedSim sim;
  UpdateJob job = test::EmptyJob(sim.Ports());
  job.ipAddress = {127, 0, 0, 9};  // nothing there: the operations name their own address
  JobOperation first = Operation(sim.Ports(), dir_ / "sim40318.sim", 0x8000, false);
  JobOperation second = Operation(sim.Ports(), dir_ / "bank1.bin", 0x68000, true);
  first.ipAddress = second.ipAddress = Ipv4Bytes{127, 0, 0, 1};
  second.goToAppBefore = true;
  second.goToBootBefore = true;
  job.operations = {first, second};
  Recorder recorder;
  const UpdateOutcome outcome = RunUpdate(job, recorder);
  ASSERT_TRUE(outcome.Succeeded()) << outcome.message;
  // The second operation started the application, then went back into the boot loader.
  const auto at = std::find(recorder.lines.begin(), recorder.lines.end(), "start 1 2048");
  ASSERT_NE(at, recorder.lines.end());
  EXPECT_EQ(*(at + 1), "1 starting the application 1");
  EXPECT_EQ(*(at + 2), "1 connecting 1");
  EXPECT_EQ(At(sim.Stop(), 0x68000, 2048), std::string(2048, '\x11'));
}

TEST_F(UpdaterTest, TheSecondaryBootPortServesWhenTheBootPortIsSilent) {
  sim::ConverterOptions options = ServedSim::Quick();
  options.startInBootLoader = true;
  ServedSim sim(options);
  ServedSim silent(ServedSim::Quick(), false);  // a port that takes datagrams and never answers
  UpdateJob job = test::EmptyJob(sim.Ports());
  JobOperation op = Operation(sim.Ports(), dir_ / "bank1.bin", 0x68000, true);
  op.port = silent.Ports().boot;
  op.portSec = sim.Ports().boot;
  job.operations = {op};
  Recorder recorder;
  const UpdateOutcome outcome = RunUpdate(job, recorder);
  ASSERT_TRUE(outcome.Succeeded()) << outcome.message;
  EXPECT_EQ(recorder.notes,
            std::vector<std::string>{fmt::format("The boot loader answers on its secondary port {}.", op.portSec)});
  EXPECT_EQ(At(sim.Stop(), 0x68000, 2048), std::string(2048, '\x11'));
}

TEST_F(UpdaterTest, EraseMemoryClearsTheWholeApplicationFlash) {
  // A converter whose flash holds an old configuration everywhere above the boot loader.
  std::vector<std::uint8_t> old(kFlashSize, 0x00);
  auto opened = sim::SimServer::Open({127, 0, 0, 1}, {0, 0, 0}, ServedSim::Quick(), {});
  auto& server = std::get<sim::SimServer>(opened);
  const auto fresh = server.Device().Flash();
  std::copy(fresh.begin(), fresh.begin() + 0x8000, old.begin());                       // keep the boot loader
  std::copy(fresh.begin() + 0x78000, fresh.begin() + 0x78800, old.begin() + 0x78000);  // and the protection
  ASSERT_TRUE(server.Device().LoadFlash(old));
  std::atomic<bool> stop{false};
  std::thread serving([&] { server.Serve(stop); });

  UpdateJob job = test::EmptyJob(server.BoundPorts());
  JobOperation op = Operation(server.BoundPorts(), dir_ / "bank1.bin", 0x68000, true);
  op.eraseMemory = true;
  job.operations = {op};
  UpdateObserver quiet;
  const UpdateOutcome outcome = RunUpdate(job, quiet);
  stop.store(true);
  serving.join();
  ASSERT_TRUE(outcome.Succeeded()) << outcome.message;
  const auto flash = server.Device().Flash();
  EXPECT_EQ(flash[0x8000], 0xFF);
  EXPECT_EQ(flash[0x59800], 0xFF);
  EXPECT_EQ(flash[0x7FFFF], 0xFF);
  EXPECT_EQ(flash[0x68000], 0x11);
  EXPECT_EQ(flash[0x78000], 0x08);  // the protection record is untouched
}

TEST_F(UpdaterTest, FailuresNameTheOperationAndTheCause) {
  struct Case {
    const char* what;
    std::function<void(sim::ConverterOptions&, JobOperation&)> change;
    std::string expected;
  };
  const Case cases[] = {
      {"no unlock", [](sim::ConverterOptions&, JobOperation& op) { op.protectionEnabled = false; },
       // The firmware's status record is invalidated before anything is erased.
       "Firmware: the converter refused invalidating the status record at 0x78100: the flash is locked (no valid "
       "protection words were given)."},
      {"faulty byte", [](sim::ConverterOptions& options, JobOperation&) { options.stuckBit = 0x8000 + 1000; },
       fmt::format("Firmware: the flash differs from the file at 0x83E8 (written 0x{:02X}, read 0x{:02X}).",
                   (1000 * 7 + 1) & 0xFF, (1000 * 7 + 1) & 0xFE)},
      // Without read-back the converter's CRC of the written range finds it.
      {"faulty byte, not read back",
       [](sim::ConverterOptions& options, JobOperation& op) {
         options.stuckBit = 0x8000 + 1000;
         op.readBack = false;
         op.writeCss = false;  // nor is the status record's CRC checked
       },
       "Firmware: the converter's CRC of 0x8000 to 0x9388 does not match the file: the flash holds other bytes than "
       "were written."},
  };
  for (const Case& c : cases) {
    sim::ConverterOptions options = ServedSim::Quick();
    JobOperation op = Operation({}, dir_ / "sim40318.sim", 0x8000, true);
    c.change(options, op);
    ServedSim sim(options);
    op.port = sim.Ports().boot;
    op.portSec = sim.Ports().bootSec;
    UpdateJob job = test::EmptyJob(sim.Ports());
    job.operations = {op};
    Recorder recorder;
    const UpdateOutcome outcome = RunUpdate(job, recorder);
    EXPECT_EQ(outcome.exitCode, kExitUpdateFailed) << c.what;
    EXPECT_EQ(outcome.message, c.expected) << c.what;
    EXPECT_EQ(recorder.lines.back(), "end 0 failed " + c.expected) << c.what;
  }
}

TEST_F(UpdaterTest, AJobWithoutOperationsSucceedsWithoutSending) {
  const UpdateJob job = test::EmptyJob({1, 2, 3});
  UpdateObserver quiet;
  const UpdateOutcome outcome = RunUpdate(job, quiet);
  EXPECT_TRUE(outcome.Succeeded());
  EXPECT_EQ(outcome.message, "The job holds no operations: nothing was written.");
  EXPECT_EQ(outcome.stats.requests, 0U);
}

// Short waits for a converter that stops answering, so failures come quickly.
UpdateSettings Impatient() {
  UpdateSettings settings;
  settings.times.attempts = 3;
  settings.times.maxTimeout = std::chrono::milliseconds(200);
  settings.times.slowTimeout = std::chrono::milliseconds(200);
  settings.restartTimeout = std::chrono::milliseconds(2000);
  return settings;
}

// A converter whose round trip (300 ms) exceeds the first Hello round's wait is still reached: a reply to an
// earlier round counts, and the rounds wait longer.
TEST_F(UpdaterTest, AConverterFartherThanOneHelloRoundIsReached) {
  sim::Impairments far;
  far.delayPercent = 100;
  far.delay = std::chrono::milliseconds(150);
  sim::ConverterOptions options = ServedSim::Quick();
  options.startInBootLoader = true;
  ServedSim sim(options, true, {}, far);
  UpdateJob job = test::EmptyJob(sim.Ports());
  JobOperation op = Operation(sim.Ports(), dir_ / "bank1.bin", 0x68000, false);
  job.operations = {op};
  Recorder recorder;
  const UpdateOutcome outcome = RunUpdate(job, recorder);
  ASSERT_TRUE(outcome.Succeeded()) << outcome.message;
  EXPECT_EQ(At(sim.Stop(), 0x68000, 2048), std::string(2048, '\x11'));
}

// The power dips while the converter switches to its boot loader: it comes back in its application, and the
// updater asks it again instead of waiting in vain.
TEST_F(UpdaterTest, APowerGlitchDuringTheSwitchToTheBootLoaderIsOvercome) {
  sim::ConverterOptions options = ServedSim::Quick();
  options.glitchesOnBoot = 2;
  ServedSim sim(options);
  UpdateJob job = test::EmptyJob(sim.Ports());
  job.operations = {Operation(sim.Ports(), dir_ / "bank1.bin", 0x68000, true)};
  Recorder recorder;
  const UpdateOutcome outcome = RunUpdate(job, recorder, Impatient());
  ASSERT_TRUE(outcome.Succeeded()) << outcome.message;
  EXPECT_EQ(std::count(recorder.notes.begin(), recorder.notes.end(),
                       std::string(AddedText(Added::UpdateApplicationCameBack))),
            2);
  EXPECT_EQ(At(sim.Stop(), 0x68000, 2048), std::string(2048, '\x11'));
}

// The power fails in the middle of a firmware update: the old status record was invalidated before the
// erase, so the half-written firmware is never started, and a configuration-only update on that flash fails
// instead of reporting success. The next firmware update succeeds.
TEST_F(UpdaterTest, AHalfWrittenFirmwareIsNeverReportedAsValid) {
  std::vector<std::uint8_t> flash;
  {
    ServedSim sim;
    UpdateJob job = test::EmptyJob(sim.Ports());
    job.operations = {Operation(sim.Ports(), dir_ / "sim40318.sim", 0x8000, true)};
    UpdateObserver quiet;
    ASSERT_TRUE(RunUpdate(job, quiet).Succeeded());
    const auto written = sim.Stop().Flash();
    flash.assign(written.begin(), written.end());
  }
  firmware_[100] = 'x';  // a new firmware
  test::WriteFile(dir_ / "sim40318.sim", firmware_);
  {
    sim::ConverterOptions options = ServedSim::Quick();
    options.powerOffAfterWrites = 2;
    ServedSim sim(options, true, flash);
    UpdateJob job = test::EmptyJob(sim.Ports());
    job.operations = {Operation(sim.Ports(), dir_ / "sim40318.sim", 0x8000, true)};
    UpdateObserver quiet;
    const UpdateOutcome outcome = RunUpdate(job, quiet, Impatient());
    EXPECT_EQ(outcome.exitCode, kExitUpdateFailed) << outcome.message;
    const auto written = sim.Stop().Flash();
    flash.assign(written.begin(), written.end());
  }
  EXPECT_EQ(flash[0x78100], 0x00);  // invalidated
  {
    ServedSim sim(ServedSim::Quick(), true, flash);
    UpdateJob job = test::EmptyJob(sim.Ports());
    job.operations = {Operation(sim.Ports(), dir_ / "bank1.bin", 0x68000, true)};
    UpdateObserver quiet;
    const UpdateOutcome outcome = RunUpdate(job, quiet, Impatient());
    EXPECT_EQ(outcome.exitCode, kExitUpdateFailed);
    EXPECT_EQ(outcome.message,
              "Bank 1: the converter refused to start the application at 0x0: the firmware in flash does not match "
              "its status record.");
    job.operations = {Operation(sim.Ports(), dir_ / "sim40318.sim", 0x8000, true)};
    const UpdateOutcome again = RunUpdate(job, quiet);
    ASSERT_TRUE(again.Succeeded()) << again.message;
    const Converter& converter = sim.Stop();
    EXPECT_EQ(At(converter, 0x8000, firmware_.size()), firmware_);
    EXPECT_EQ(converter.CurrentMode(), Mode::Application);
  }
}

// While one updater holds the boot loader, another is refused with the reason, even after the first one
// unlocked the flash.
TEST_F(UpdaterTest, ASecondUpdaterIsRefusedWhileTheFirstHoldsTheBootLoader) {
  sim::ConverterOptions options = ServedSim::Quick();
  options.startInBootLoader = true;
  ServedSim sim(options);
  UdpSocket first = std::get<UdpSocket>(UdpSocket::Open());
  Link holder(first, LinkTimes{});
  const std::uint32_t words[] = {0x108, 0x109};
  const auto unlocked =
      holder.Exchange({{127, 0, 0, 1}, sim.Ports().boot}, Command::Unlock, 0x78000, EncodeWords(words));
  ASSERT_TRUE(std::holds_alternative<Packet>(unlocked));

  UpdateJob job = test::EmptyJob(sim.Ports());
  job.operations = {Operation(sim.Ports(), dir_ / "bank1.bin", 0x68000, true)};
  UpdateObserver quiet;
  const UpdateOutcome outcome = RunUpdate(job, quiet, Impatient());
  EXPECT_EQ(outcome.exitCode, kExitUpdateFailed);
  EXPECT_EQ(outcome.message,
            "Bank 1: the converter refused the protection words at 0x78000: another updater is updating this "
            "converter.");
  EXPECT_EQ(At(sim.Stop(), 0x68000, 16), std::string(16, '\xFF'));
}

// The job's share done follows the reports, weighs the operations by their bytes and never goes back, also
// when a step starts at 0 again or the application is started before the image is written.
TEST_F(UpdaterTest, TheJobsProgressOnlyMovesForward) {
  UpdateJob job = test::EmptyJob({1, 2, 3});
  JobOperation firmware = Operation({}, dir_ / "sim40318.sim", 0x8000, false);
  JobOperation bank = Operation({}, dir_ / "bank1.bin", 0x68000, true);
  bank.readBack = false;
  bank.goToAppBefore = true;
  job.operations = {firmware, bank};
  JobProgress progress(job);
  struct Report {
    std::size_t index;
    Step step;
    std::size_t done;
    std::size_t total;
    int operation;  // the operation's percent after it
  };
  const Report reports[] = {
      {0, Step::Connect, 0, 1, 0}, {0, Step::Connect, 1, 1, 3},          {0, Step::Unlock, 1, 1, 4},
      {0, Step::Erase, 0, 3, 4},   {0, Step::Erase, 3, 3, 10},           {0, Step::Write, 0, 5, 10},
      {0, Step::Write, 5, 5, 61},  {0, Step::Verify, 0, 5, 61},          {0, Step::Verify, 5, 5, 97},
      {0, Step::Css, 1, 1, 100},   {1, Step::StartApplication, 0, 1, 0}, {1, Step::StartApplication, 1, 1, 4},
      {1, Step::Connect, 0, 1, 4}, {1, Step::Write, 1, 2, 55},           {1, Step::StartApplication, 1, 1, 100},
  };
  progress.Started(0, 5000);
  int last = 0;
  for (const Report& r : reports) {
    if (r.index == 1 && r.step == Step::StartApplication && r.done == 0) progress.Started(1, 2048);
    progress.Step(r.index, r.step, r.done, r.total);
    EXPECT_EQ(progress.OperationPercent(r.index), r.operation) << r.index << " " << StepText(r.step) << " " << r.done;
    EXPECT_GE(progress.JobPercent(), last);
    last = progress.JobPercent();
  }
  EXPECT_EQ(progress.JobPercent(), 100);
}

}  // namespace
}  // namespace kp::updater
