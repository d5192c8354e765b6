// Starting the updater and waiting for it, with tiny scripts in place of the real program.
#include "update_device/ProgramRunner.h"

#include <gtest/gtest.h>

#include <thread>

#include "support/TempDir.h"

namespace kp::test {
namespace {

std::filesystem::path Script(const TempDir& dir, const char* name, const std::string& body) {
  auto path = WriteFile(dir / name, "#!/bin/sh\n" + body + "\n");
  std::filesystem::permissions(path, std::filesystem::perms::owner_all);
  return path;
}

TEST(ProgramRunner, WaitsForTheProgramAndGivesItsExitCode) {
  TempDir dir;
  const auto program = Script(dir, "updater", "echo \"$#:$1\" > \"$(dirname \"$0\")/ran\"\nexit 3");
  const ProgramRun run = RunProgramAndWait(program, "", std::chrono::seconds(30));
  EXPECT_EQ(run.end, ProgramEnd::Ended);
  EXPECT_EQ(run.exitCode, 3);
  EXPECT_EQ(ReadFile(dir / "ran"), "0:\n");  // no argument at all, not an empty one
  EXPECT_EQ(RunProgramAndWait(program, "a b", std::chrono::seconds(30)).exitCode, 3);
  EXPECT_EQ(ReadFile(dir / "ran"), "1:a b\n");
}

TEST(ProgramRunner, AProgramThatCannotBeStartedIsReportedAsSuch) {
  TempDir dir;
  EXPECT_EQ(RunProgramAndWait(dir / "missing", "", std::chrono::seconds(1)).end, ProgramEnd::NotStarted);
  const auto notExecutable = WriteFile(dir / "plain", "#!/bin/sh\nexit 0\n");
  std::filesystem::permissions(notExecutable, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  EXPECT_EQ(RunProgramAndWait(notExecutable, "", std::chrono::seconds(1)).end, ProgramEnd::NotStarted);
}

TEST(ProgramRunner, StopsWaitingWhenTheTimeIsUpAndLeavesTheProgramRunning) {
  TempDir dir;
  // The script finishes its work only after the wait has been given up.
  const auto program = Script(dir, "slow", "sleep 1\ntouch \"$(dirname \"$0\")/finished\"");
  int idleCalls = 0;
  const ProgramRun run = RunProgramAndWait(program, "", std::chrono::milliseconds(20), [&] { ++idleCalls; });
  EXPECT_EQ(run.end, ProgramEnd::StillRunning);
  EXPECT_GE(idleCalls, 1);
  // It still ends on its own.
  for (int i = 0; i < 3000 && !std::filesystem::exists(dir / "finished"); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_TRUE(std::filesystem::exists(dir / "finished"));
}

}  // namespace
}  // namespace kp::test
