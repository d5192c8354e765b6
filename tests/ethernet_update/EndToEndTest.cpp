// The updater and the simulator as real processes over UDP on 127.0.0.1: a compiled configuration and a
// firmware image are written through a lossy network and land byte for byte at their flash addresses; a
// stopped converter, missing files and a refused unlock end in failure with a clear message.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <csignal>
#include <memory>
#include <random>

#include "compiler/Compiler.h"
#include "compiler/ProjectFixture.h"
#include "ethernet_update/JobFixture.h"
#include "ethernet_update/SimProcess.h"
#include "support/CliRun.h"

namespace kp::test {
namespace {

namespace fs = std::filesystem;

class EndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    project_ = dir_ / "PROJECTS" / "Plant";
    master_ = dir_ / "MASTER";
    WriteParGen(project_, {{"BACnet_Master_Type", "0"},
                           {"BACnet_Master_IP1", "10"},
                           {"BACnet_Master_IP2", "1"},
                           {"BACnet_Master_IP3", "2"},
                           {"BACnet_Master_IP4", "3"},
                           {"BACnet_Master_Port", "47808"},
                           {"BACnet_Master_IP_Device_Name", "plant room"},
                           {"BACnet_Master_Dev_Instance", "4711"},
                           {"KNX_ID_DEV", "1.1.200"}});
    WriteKnxAccess(project_, {KnxRow(), KnxRow({{"Destination_Address", "1/0/2"}, {"Position", "7"}}),
                              KnxRow({{"Destination_Address", "2/1/3"}, {"APCI", "Read"}})});
    WriteBacnetAccess(project_, {BacnetReadRow(), BacnetReadRow({{"Instance", "4"}, {"Position", "8"}})},
                      {BacnetWriteRow()});
    auto state = std::make_unique<CompilerState>();
    const CompileResult result = CompileProject(ProjectFiles::InFolder(project_), *state);
    ASSERT_TRUE(result.has_value());
    ASSERT_EQ(state->config.KnxPointCount, 3U);
    ASSERT_EQ(state->config.BacnetPointCount, 3U);
    ASSERT_FALSE(WriteBankFiles(*state, project_ / "bin"));

    std::mt19937 random(40318);
    firmware_.resize(200 * 1024);
    for (auto& byte : firmware_) byte = static_cast<char>(random());
    WriteFile(master_ / "sim40318.sim", firmware_);
  }

  void WriteJob(const JobBoxes& boxes = {}) {
    WriteFile(dir_ / "Ethernet_Update.xml", JobXml("127.0.0.1", master_, project_, boxes));
  }

  // Runs Ethernet_Update without a display against `ports`.
  CliResult RunUpdater(const std::string& ports) { return RunProcess(UpdaterCommand(ports) + " 2>&1"); }
  std::string UpdaterCommand(const std::string& ports) const {
    return fmt::format(
        "env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=offscreen KP_UPDATE_JOB='{}' KP_UPDATE_PORTS='{}' '{}'",
        (dir_ / "Ethernet_Update.xml").string(), ports, (BinDir() / "Ethernet_Update").string());
  }

  // A short firmware, for the runs through slow or lossy networks.
  void UseShortFirmware() {
    firmware_.resize(24 * 1024 + 100);
    WriteFile(master_ / "sim40318.sim", firmware_);
  }

  // The firmware and both banks lie in `flash` byte for byte, and the firmware's status record matches.
  void ExpectEverythingWritten(const std::string& flash) {
    ASSERT_EQ(flash.size(), 0x80000U);
    const std::string bank1 = ReadFile(project_ / "bin" / "bank1.bin");
    const std::string bank2 = ReadFile(project_ / "bin" / "bank2.bin");
    EXPECT_TRUE(At(flash, 0x8000, firmware_.size()) == firmware_);
    EXPECT_TRUE(At(flash, 0x59800, bank2.size()) == bank2);
    EXPECT_TRUE(At(flash, 0x68000, bank1.size()) == bank1);
    WriteFile(dir_ / "check.bin", flash);
    const CliResult shown =
        RunProcess(fmt::format("'{}' --show '{}'", (BinDir() / "gt40318-sim").string(), (dir_ / "check.bin").string()));
    EXPECT_NE(shown.out.find(fmt::format("Firmware: {} bytes at 0x8000", firmware_.size())), std::string::npos)
        << shown.out;
    EXPECT_NE(shown.out.find("the flash matches"), std::string::npos) << shown.out;
  }

  static std::string At(const std::string& flash, std::size_t address, std::size_t length) {
    return flash.size() >= address + length ? flash.substr(address, length) : std::string();
  }

  TempDir dir_;
  fs::path project_;
  fs::path master_;
  std::string firmware_;
};

TEST_F(EndToEnd, AFullUpdateThroughALossyNetworkLandsByteForByte) {
  WriteJob();
  SimProcess sim(dir_.Path(), {"--loss", "5", "--duplicate", "2", "--delay", "2", "--seed", "7"});
  ASSERT_FALSE(sim.Ports().empty());
  const CliResult run = RunUpdater(sim.Ports());
  EXPECT_EQ(run.code, 0) << run.out;
  EXPECT_NE(run.out.find("Update finished: The update succeeded: 3 operations written and verified."),
            std::string::npos)
      << run.out;
  ASSERT_EQ(sim.Stop(), 0);

  const std::string flash = sim.Flash();
  ASSERT_EQ(flash.size(), 0x80000U);
  const std::string bank1 = ReadFile(project_ / "bin" / "bank1.bin");
  const std::string bank2 = ReadFile(project_ / "bin" / "bank2.bin");
  ASSERT_EQ(bank1.size(), 2048U);
  ASSERT_EQ(bank2.size(), 10240U + 3 * 48U);
  EXPECT_TRUE(At(flash, 0x8000, firmware_.size()) == firmware_);
  EXPECT_TRUE(At(flash, 0x59800, bank2.size()) == bank2);
  EXPECT_TRUE(At(flash, 0x68000, bank1.size()) == bank1);
  // The rest of the sectors the images were written into stays erased.
  EXPECT_EQ(At(flash, 0x59800 + bank2.size(), 16), std::string(16, '\xFF'));

  // The simulator reads the configuration back out of its flash.
  const CliResult shown =
      RunProcess(fmt::format("'{}' --show '{}'", (BinDir() / "gt40318-sim").string(), (dir_ / "flash.bin").string()));
  EXPECT_EQ(shown.code, 0);
  for (const char* expected :
       {"Firmware: 204800 bytes at 0x8000", "the flash matches", "IP address 10.1.2.3", "device name \"plant room\"",
        "device instance 4711", "KNX individual address 1.1.200", "3 KNX points, 3 BACnet points",
        "KNX 3: Read 1.1.10 -> 2/1/3", "BACnet 2: ReadProperty device 192.168.1.20, Analog Input 4",
        "BACnet 3: WriteProperty device 192.168.1.21, Analog Value 7"}) {
    EXPECT_NE(shown.out.find(expected), std::string::npos) << expected << "\n" << shown.out;
  }
}

TEST_F(EndToEnd, OnlyTheConfigurationWithoutReadBack) {
  WriteJob({false, false, true, false});
  SimProcess sim(dir_.Path(), {});
  ASSERT_FALSE(sim.Ports().empty());
  const CliResult run = RunUpdater(sim.Ports());
  EXPECT_EQ(run.code, 0) << run.out;
  EXPECT_NE(run.out.find("2 operations written."), std::string::npos) << run.out;
  ASSERT_EQ(sim.Stop(), 0);
  const std::string flash = sim.Flash();
  EXPECT_TRUE(At(flash, 0x68000, 2048) == ReadFile(project_ / "bin" / "bank1.bin"));
  EXPECT_EQ(At(flash, 0x8000, 16), std::string(16, '\xFF'));  // no firmware was written
}

TEST_F(EndToEnd, AStoppedConverterIsAFailure) {
  WriteJob();
  std::string ports;
  {
    SimProcess sim(dir_.Path(), {});
    ports = sim.Ports();
    ASSERT_FALSE(ports.empty());
  }  // stopped: nothing answers on its ports any more
  const CliResult run = RunUpdater(ports);
  EXPECT_EQ(run.code, 1) << run.out;
  EXPECT_NE(run.out.find("Update FAILED: Firmware: the converter at 127.0.0.1 does not answer"), std::string::npos)
      << run.out;
}

TEST_F(EndToEnd, MissingFilesFailBeforeTheConverterIsTouched) {
  WriteJob();
  fs::remove(master_ / "sim40318.sim");
  SimProcess sim(dir_.Path(), {});
  ASSERT_FALSE(sim.Ports().empty());
  CliResult run = RunUpdater(sim.Ports());
  EXPECT_EQ(run.code, 2) << run.out;
  EXPECT_NE(run.out.find("Update FAILED: Firmware: the file " + (master_ / "sim40318.sim").string() + " is missing."),
            std::string::npos)
      << run.out;

  WriteFile(master_ / "sim40318.sim", firmware_);
  fs::remove(project_ / "bin" / "bank2.bin");
  run = RunUpdater(sim.Ports());
  EXPECT_EQ(run.code, 2) << run.out;
  EXPECT_NE(run.out.find("Bank 2: the file"), std::string::npos) << run.out;

  fs::remove(dir_ / "Ethernet_Update.xml");
  run = RunUpdater(sim.Ports());
  EXPECT_EQ(run.code, 2) << run.out;
  EXPECT_NE(run.out.find("Ethernet_Update.xml is missing"), std::string::npos) << run.out;

  ASSERT_EQ(sim.Stop(), 0);
  EXPECT_EQ(At(sim.Flash(), 0x8000, 16), std::string(16, '\xFF'));  // nothing was written
}

TEST_F(EndToEnd, TheUpdaterReadsTheJobBesideItselfWithoutArguments) {
  // The configurator starts the updater from its program folder without arguments.
  const fs::path programDir = dir_ / "program";
  fs::create_directories(programDir);
  fs::copy_file(BinDir() / "Ethernet_Update", programDir / "Ethernet_Update");
  WriteFile(programDir / "Ethernet_Update.xml", JobXml("127.0.0.1", master_, project_, {false, false, true, true}));
  SimProcess sim(dir_.Path(), {});
  ASSERT_FALSE(sim.Ports().empty());
  const CliResult run =
      RunProcess(fmt::format("cd / && env -u DISPLAY -u WAYLAND_DISPLAY -u KP_UPDATE_JOB QT_QPA_PLATFORM=offscreen "
                             "KP_UPDATE_PORTS='{}' '{}' 2>&1",
                             sim.Ports(), (programDir / "Ethernet_Update").string()));
  EXPECT_EQ(run.code, 0) << run.out;
  EXPECT_NE(run.out.find("[2/2] Bank 1: "), std::string::npos) << run.out;
}

// Installed under <prefix>/bin with <prefix>/share/kp40318 beside it, the updater reads the job from the
// per-user data folder, or from the file that --job names (as the configurator passes it).
TEST_F(EndToEnd, AnInstalledUpdaterReadsTheJobFromTheUserFolderOrFromJob) {
  const fs::path bin = dir_ / "usr" / "bin";
  fs::create_directories(bin);
  fs::create_directories(dir_ / "usr" / "share" / "kp40318");
  fs::copy_file(BinDir() / "Ethernet_Update", bin / "Ethernet_Update");
  const fs::path data = dir_ / "xdg";
  WriteFile(data / "kp40318" / "Ethernet_Update.xml",
            JobXml("127.0.0.1", master_, project_, {false, false, true, true}));
  const fs::path named = dir_ / "named.xml";
  WriteFile(named, JobXml("127.0.0.1", master_, project_, {false, false, true, false}));
  SimProcess sim(dir_.Path(), {});
  ASSERT_FALSE(sim.Ports().empty());
  const auto run = [&](const std::string& arguments) {
    return RunProcess(
        fmt::format("cd / && env -u DISPLAY -u WAYLAND_DISPLAY -u KP_UPDATE_JOB QT_QPA_PLATFORM=offscreen "
                    "XDG_DATA_HOME='{}' KP_UPDATE_PORTS='{}' '{}' {} 2>&1",
                    data.string(), sim.Ports(), (bin / "Ethernet_Update").string(), arguments));
  };
  const CliResult fromUserFolder = run("");
  EXPECT_EQ(fromUserFolder.code, 0) << fromUserFolder.out;
  EXPECT_NE(fromUserFolder.out.find("written and verified"), std::string::npos) << fromUserFolder.out;
  const CliResult fromNamed = run("'--job=" + named.string() + "'");
  EXPECT_EQ(fromNamed.code, 0) << fromNamed.out;
  EXPECT_NE(fromNamed.out.find("2 operations written."), std::string::npos) << fromNamed.out;
}

// --help prints the usage and starts nothing; an unknown argument is refused with exit code 2.
TEST_F(EndToEnd, TheUpdaterAnswersHelpAndRefusesUnknownArguments) {
  const std::string updater = (BinDir() / "Ethernet_Update").string();
  const CliResult help =
      RunProcess(fmt::format("env -u DISPLAY QT_QPA_PLATFORM=offscreen KP_UPDATE_JOB=/nonexistent "
                             "'{}' --help 2>&1",
                             updater));
  EXPECT_EQ(help.code, 0);
  EXPECT_NE(help.out.find("Usage: Ethernet_Update [--job=FILE]"), std::string::npos) << help.out;
  EXPECT_EQ(help.out.find("FAILED"), std::string::npos) << help.out;
  const CliResult unknown =
      RunProcess(fmt::format("env -u DISPLAY QT_QPA_PLATFORM=offscreen '{}' --frobnicate 2>&1", updater));
  EXPECT_EQ(unknown.code, 2);
  EXPECT_NE(unknown.out.find("unknown argument --frobnicate"), std::string::npos) << unknown.out;
}

TEST_F(EndToEnd, TheSimulatorReportsATakenPortAndABadDump) {
  SimProcess sim(dir_.Path(), {});
  ASSERT_FALSE(sim.Ports().empty());
  const std::string app = sim.Ports().substr(0, sim.Ports().find(','));
  const std::string sim2 = (BinDir() / "gt40318-sim").string();
  CliResult run = RunProcess(fmt::format("'{}' --app-port {} --boot-port 0 --boot-port-sec 0 2>&1", sim2, app));
  EXPECT_EQ(run.code, 1);
  EXPECT_NE(run.out.find("cannot use 127.0.0.1:" + app), std::string::npos) << run.out;
  WriteFile(dir_ / "short.bin", "not a flash");
  run = RunProcess(fmt::format("'{}' --show '{}' 2>&1", sim2, (dir_ / "short.bin").string()));
  EXPECT_EQ(run.code, 1);
  EXPECT_NE(run.out.find("Not a flash image: 11 bytes"), std::string::npos) << run.out;
  run = RunProcess(fmt::format("'{}' --show '{}' 2>&1", sim2, (dir_ / "none.bin").string()));
  EXPECT_EQ(run.code, 2);
}

TEST_F(EndToEnd, ARefusedUnlockIsAFailure) {
  WriteJob();
  SimProcess sim(dir_.Path(), {"--protection-words", "0x208,0x209"});
  ASSERT_FALSE(sim.Ports().empty());
  const CliResult run = RunUpdater(sim.Ports());
  EXPECT_EQ(run.code, 1) << run.out;
  EXPECT_NE(run.out.find("Firmware: the converter refused the protection words at 0x78000: the protection words do "
                         "not match."),
            std::string::npos)
      << run.out;
}

// Through a bad network each request is still executed once and every block lands: a fifth of the datagrams
// lost in each direction, some duplicated, some overtaken by later ones.
TEST_F(EndToEnd, AFifthOfTheDatagramsLostDuplicatedAndReordered) {
  UseShortFirmware();
  WriteJob();
  SimProcess sim(dir_.Path(),
                 {"--loss", "20", "--duplicate", "10", "--delay", "20", "--delay-ms", "15", "--seed", "3"});
  ASSERT_FALSE(sim.Ports().empty());
  const CliResult run = RunUpdater(sim.Ports());
  EXPECT_EQ(run.code, 0) << run.out;
  EXPECT_NE(run.out.find("3 operations written and verified."), std::string::npos) << run.out;
  ASSERT_EQ(sim.Stop(), 0);
  ExpectEverythingWritten(sim.Flash());
}

// A converter 200 ms away (a site reached over a VPN): every datagram arrives 100 ms late in each direction.
TEST_F(EndToEnd, ARoundTripOf200Milliseconds) {
  UseShortFirmware();
  WriteJob();
  SimProcess sim(dir_.Path(), {"--delay", "100", "--delay-ms", "100"});
  ASSERT_FALSE(sim.Ports().empty());
  const CliResult run = RunUpdater(sim.Ports());
  EXPECT_EQ(run.code, 0) << run.out;
  ASSERT_EQ(sim.Stop(), 0);
  ExpectEverythingWritten(sim.Flash());
}

// The simulator dies in the middle of writing the firmware (its flash kept in a file, as flash keeps it).
// Started again it stays in its boot loader, since the half-written firmware's status record is invalid, and
// the next update succeeds.
TEST_F(EndToEnd, ASimulatorKilledMidWriteIsUpdatedByTheNextRun) {
  WriteJob();
  const std::string keep = (dir_ / "kept.bin").string();
  {
    // A first update: a valid firmware is in flash.
    SimProcess sim(dir_.Path(), {"--keep", keep});
    ASSERT_FALSE(sim.Ports().empty());
    ASSERT_EQ(RunUpdater(sim.Ports()).code, 0);
  }
  firmware_[1000] = static_cast<char>(firmware_[1000] ^ 0x5A);  // a new firmware
  WriteFile(master_ / "sim40318.sim", firmware_);
  {
    SimProcess sim(dir_.Path(), {"--keep", keep, "--power-off-after-writes", "60"});
    ASSERT_FALSE(sim.Ports().empty());
    BackgroundProcess updater(UpdaterCommand(sim.Ports()), dir_ / "updater.txt");
    ASSERT_TRUE(sim.WaitForExit(std::chrono::seconds(60)));
  }  // the updater, still retrying, is stopped
  {
    SimProcess sim(dir_.Path(), {"--keep", keep});
    ASSERT_FALSE(sim.Ports().empty());
    const CliResult run = RunUpdater(sim.Ports());
    EXPECT_EQ(run.code, 0) << run.out;
    // The converter was found in its boot loader: no restart was asked for.
    EXPECT_EQ(run.out.find("The application is restarting the converter"), std::string::npos) << run.out;
    ASSERT_EQ(sim.Stop(), 0);
    ExpectEverythingWritten(sim.Flash());
    EXPECT_TRUE(ReadFile(keep) == sim.Flash());
  }
}

// Two updaters at once: the boot loader serves the first that unlocked it; the other is refused with the
// reason (or, when it came after the first had finished, succeeds on its own).
TEST_F(EndToEnd, TwoUpdatersAtOnce) {
  UseShortFirmware();
  WriteJob();
  SimProcess sim(dir_.Path(), {"--delay", "100", "--delay-ms", "5"});
  ASSERT_FALSE(sim.Ports().empty());
  BackgroundProcess first(UpdaterCommand(sim.Ports()), dir_ / "first.txt");
  BackgroundProcess second(UpdaterCommand(sim.Ports()), dir_ / "second.txt");
  const int codes[] = {first.Wait(), second.Wait()};
  const std::string outputs[] = {first.Output(), second.Output()};
  EXPECT_TRUE(codes[0] == 0 || codes[1] == 0) << outputs[0] << outputs[1];
  for (int i = 0; i < 2; ++i) {
    if (codes[i] == 0) continue;
    EXPECT_EQ(codes[i], 1) << outputs[i];
    EXPECT_NE(outputs[i].find("another updater is updating this converter"), std::string::npos) << outputs[i];
  }
  ASSERT_EQ(sim.Stop(), 0);
  ExpectEverythingWritten(sim.Flash());
}

// The power dips while the converter switches to its boot loader: it comes back in its application, and
// the updater asks again.
TEST_F(EndToEnd, APowerGlitchDuringTheSwitchToTheBootLoader) {
  UseShortFirmware();
  WriteJob();
  SimProcess sim(dir_.Path(), {"--power-glitches", "1"});
  ASSERT_FALSE(sim.Ports().empty());
  const CliResult run = RunUpdater(sim.Ports());
  EXPECT_EQ(run.code, 0) << run.out;
  EXPECT_NE(run.out.find("came back up in its application"), std::string::npos) << run.out;
  ASSERT_EQ(sim.Stop(), 0);
  ExpectEverythingWritten(sim.Flash());
}

}  // namespace
}  // namespace kp::test
