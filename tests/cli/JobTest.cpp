// kp40318 job: the job file the update window would write for the same boxes, its folder, bad arguments.
#include <gtest/gtest.h>

#include <vector>

#include "compiler/ProjectFixture.h"
#include "support/CliRun.h"
#include "support/TempDir.h"
#include "update_device/JobFile.h"

namespace kp::test {
namespace {

// Fixture for the job command: a project folder with a bin subfolder and an existing program
// folder. A missing program folder would be a usage error, see the bad-arguments test.
class CliJob : public testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(project / "bin");
    // The program folder must exist up front, because the job file is written into it.
    std::filesystem::create_directories(program);
  }
  // Extra flags go after the fixed job, --ip and --program-dir arguments, so each test only states
  // what differs.
  CliResult Run(std::vector<std::string> extra) {
    std::vector<std::string> args{"job", project.string(), "--ip", "192.168.2.205", "--program-dir", program.string()};
    args.insert(args.end(), extra.begin(), extra.end());
    return RunKp(args);
  }
  // Gives the expected job with the UpdateJob defaults, which the default-run test expects to be
  // all four boxes on. Comparing with JobFileText ties the tests to the window's writer, not to a
  // fixed text.
  UpdateJob Expected() const {
    UpdateJob job;
    job.ipAddress = "192.168.2.205";
    job.masterDir = program / "MASTER";
    job.projectDir = project;
    return job;
  }
  // The job file is always Ethernet_Update.xml in the program folder.
  std::string Written() const { return ReadFile(program / "Ethernet_Update.xml"); }

  TempDir dir;
  // The members are initialised in declaration order, so dir must stay above project and program,
  // which are built from it.
  std::filesystem::path project = dir / "PROJECTS" / "Plant";
  std::filesystem::path program = dir / "prog";
};

TEST_F(CliJob, AllFourBoxesByDefault) {
  // Only bank1.bin exists. The missing bank2.bin and the MASTER sim file must show up as warnings
  // on stderr while the exit stays 0.
  WriteFile(project / "bin" / "bank1.bin", "1");
  const CliResult run = Run({});
  ASSERT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(Written(), JobFileText(Expected()));
  // The operations are listed in a fixed order: firmware, bank 2, bank 1, each marked "(read
  // back)" while its read-back box is on.
  EXPECT_EQ(run.out, "Job file: " + (program / "Ethernet_Update.xml").string() +
                         "\nConverter: 192.168.2.205\n"
                         "Operations: firmware (read back), bank 2 (read back), bank 1 (read back)\n");
  // The files the updater will need and that are not there yet are named, without failing.
  EXPECT_EQ(run.err, "kp40318: warning: " + (program / "MASTER" / "sim40318.sim").string() +
                         " does not exist (yet)\nkp40318: warning: " + (project / "bin" / "bank2.bin").string() +
                         " does not exist (yet)\n");
}

TEST_F(CliJob, FlagsClearTheBoxesOfTheWindow) {
  struct Case {
    std::vector<std::string> flags;
    // These mirror UpdateJob's four booleans and are copied into the expected job in the loop.
    bool firmware, readFirmware, configuration, readConfiguration;
    const char* operations;
  };
  // Each flag clears only its own box. "none" is printed when neither firmware nor configuration
  // is left. A read-back flag only drops "(read back)" from the listing.
  const std::vector<Case> cases = {
      {{"--no-firmware"}, false, true, true, true, "bank 2 (read back), bank 1 (read back)"},
      {{"--no-configuration"}, true, true, false, true, "firmware (read back)"},
      {{"--no-firmware", "--no-configuration"}, false, true, false, true, "none"},
      {{"--no-read-back-firmware"}, true, false, true, true, "firmware, bank 2 (read back), bank 1 (read back)"},
      {{"--no-read-back-configuration"}, true, true, true, false, "firmware (read back), bank 2, bank 1"},
      {{"--no-read-back-firmware", "--no-read-back-configuration", "--no-configuration"},
       true,
       false,
       false,
       false,
       "firmware"},
  };
  for (const Case& c : cases) {
    const CliResult run = Run(c.flags);
    ASSERT_EQ(run.code, 0) << run.err;
    UpdateJob job = Expected();
    job.firmware = c.firmware;
    job.readBackFirmware = c.readFirmware;
    job.configuration = c.configuration;
    job.readBackConfiguration = c.readConfiguration;
    // c.flags[0] tells in a failure message which case broke.
    EXPECT_EQ(Written(), JobFileText(job)) << c.flags[0];
    EXPECT_NE(run.out.find(std::string("Operations: ") + c.operations + "\n"), std::string::npos) << run.out;
  }
}

// A Bank 1 of one compile beside a Bank 2 of another is refused before the job is written: the converter
// would be flashed with a point count that does not fit its table.
TEST_F(CliJob, BankFilesThatDoNotBelongTogetherAreRefused) {
  // The empty folder compiles to bank files with no points, a Bank 2 whose count (0) differs from
  // the sample's 5.
  TempDir other;
  WriteSampleProject(project);  // 5 BACnet points
  ASSERT_EQ(RunKp({"compile", project.string()}).code, 0);
  ASSERT_EQ(RunKp({"compile", other.Path().string()}).code, 0);  // none
  const std::string sampleBank1 = ReadFile(project / "bin" / "bank1.bin");
  // Overwriting only bank2.bin leaves a pair of banks from two different compiles.
  std::filesystem::copy_file(other / "bin" / "bank2.bin", project / "bin" / "bank2.bin",
                             std::filesystem::copy_options::overwrite_existing);

  // The refusal uses exit 1, prints nothing on stdout and must not leave a job file behind.
  const CliResult run = Run({});
  EXPECT_EQ(run.code, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "kp40318: The bank files in " + (project / "bin").string() +
                         " do not belong together: Bank 1 counts 5 BACnet points, but Bank 2 holds 0. Compile the "
                         "configuration again before updating.\n");
  EXPECT_FALSE(std::filesystem::exists(program / "Ethernet_Update.xml"));

  // Without the configuration box the bank pair is not checked. The job file this writes is
  // removed so the next comparison sees only the matched run's file.
  EXPECT_EQ(Run({"--no-configuration"}).code, 0) << "a job without the banks does not flash them";
  std::filesystem::remove(program / "Ethernet_Update.xml");
  // Both banks now come from the empty compile, so the counts match. The last check confirms that
  // bank1.bin was really replaced.
  WriteFile(project / "bin" / "bank1.bin", ReadFile(other / "bin" / "bank1.bin"));
  const CliResult matched = Run({});
  EXPECT_EQ(matched.code, 0) << matched.err;
  EXPECT_EQ(Written(), JobFileText(Expected()));
  EXPECT_NE(sampleBank1, ReadFile(project / "bin" / "bank1.bin"));
}

TEST_F(CliJob, BadArgumentsAreUsageErrorsAndWriteNothing) {
  // Each case must be refused with exit 2 and a message quoting the text: an octet over 255,
  // letters, a host name, three parts, a trailing dot, and an empty string.
  for (const char* address : {"300.1.1.1", "abc", "localhost", "10.0.0", "1.2.3.4.", ""}) {
    const CliResult run = RunKp({"job", project.string(), "--ip", address, "--program-dir", program.string()});
    EXPECT_EQ(run.code, 2) << address;
    EXPECT_NE(run.err.find(std::string("\"") + address + "\" is not an IPv4 address"), std::string::npos) << run.err;
  }
  // A missing --ip, a missing project folder and a missing program folder are also usage errors.
  // None of them may write the job file.
  EXPECT_EQ(RunKp({"job", project.string(), "--program-dir", program.string()}).code, 2);  // no --ip
  EXPECT_EQ(RunKp({"job", (dir / "missing").string(), "--ip", "10.0.0.1", "--program-dir", program.string()}).code, 2);
  EXPECT_EQ(RunKp({"job", project.string(), "--ip", "10.0.0.1", "--program-dir", (dir / "missing").string()}).code, 2);
  EXPECT_FALSE(std::filesystem::exists(program / "Ethernet_Update.xml"));
}

TEST_F(CliJob, AJobFileThatCannotBeWrittenIsExitOne) {
  // A non-empty folder stands where the job file would go, so writing it fails. This is exit 1,
  // not 2, with the file named on stderr.
  std::filesystem::create_directories(program / "Ethernet_Update.xml" / "in the way");
  const CliResult run = Run({});
  EXPECT_EQ(run.code, 1);
  EXPECT_NE(run.err.find("Ethernet_Update.xml"), std::string::npos) << run.err;
  EXPECT_EQ(run.out, "");
}

// The copied binary is run with no --program-dir and a relative project path that has a trailing
// slash. The expected job must still hold the copy's own folder and the absolute project path
// without the slash.
TEST_F(CliJob, RelativeFoldersBecomeAbsoluteAndTheDefaultFolderIsTheToolsOwn) {
  // A copy of the tool in a folder of its own, run from another folder with a relative project folder.
  const auto tool = program / "kp40318";
  std::filesystem::copy_file(std::filesystem::path(KP_BIN_DIR) / "kp40318", tool);
  // 2>&1 folds stderr into run.out so a failure message can be shown.
  const CliResult run =
      RunProcess("cd '" + dir.Path().string() + "' && '" + tool.string() + "' job PROJECTS/Plant/ --ip 10.1.2.3 2>&1");
  ASSERT_EQ(run.code, 0) << run.out;
  UpdateJob job = Expected();
  job.ipAddress = "10.1.2.3";
  EXPECT_EQ(Written(), JobFileText(job));
}

}  // namespace
}  // namespace kp::test
