// kp40318 profinet-name: the name the PROFINET XML window composes, the date part of --date or of today,
// bad dates refused.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "family/profinet/ProfinetFileName.h"
#include "support/CliRun.h"

namespace kp::test {
namespace {

// The name gets a leading "_" unless it already has one, and an empty name gets none. A leading
// blank is kept after the "_". --date works both as a separate argument and with "=", and the leap
// day 20240229 is accepted.
TEST(CliProfinetName, PrintsTheComposedName) {
  struct Case {
    std::vector<std::string> args;
    const char* out;
  };
  const Case cases[] = {
      {{"Hall3", "--date", "20130109"}, "GSDML-V2.25-Quorvane-_Hall3-20130109.xml\n"},
      {{"_Hall3", "--date", "20130109"}, "GSDML-V2.25-Quorvane-_Hall3-20130109.xml\n"},
      {{"", "--date", "20241231"}, "GSDML-V2.25-Quorvane--20241231.xml\n"},
      {{" Hall 3", "--date=20240229"}, "GSDML-V2.25-Quorvane-_ Hall 3-20240229.xml\n"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args{"profinet-name"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const CliResult run = RunKp(args);
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(run.out, c.out) << c.args[0];
    EXPECT_EQ(run.err, "");
  }
}

TEST(CliProfinetName, TodayWithoutADate) {
  // Today is read before and after the run, and either answer is accepted, so a run across
  // midnight still passes. The expected strings show that ProfinetDatePart includes the "-" and
  // ".xml".
  const std::string before = ProfinetDatePart(LocalDateToday());
  const CliResult run = RunKp({"profinet-name", "Hall3"});
  const std::string after = ProfinetDatePart(LocalDateToday());
  ASSERT_EQ(run.code, 0) << run.err;
  EXPECT_TRUE(run.out == "GSDML-V2.25-Quorvane-_Hall3" + before + "\n" ||
              run.out == "GSDML-V2.25-Quorvane-_Hall3" + after + "\n")
      << run.out;
}

TEST(CliProfinetName, BadArgumentsExitWithTwo) {
  // The cases are: no name, a dashed date, 20130229 (not a leap year), six digits, --date with no
  // value, and a second name. Each must give exit 2 with empty stdout.
  const std::vector<std::vector<std::string>> cases = {
      {"profinet-name"},
      {"profinet-name", "Hall3", "--date", "2013-01-09"},
      {"profinet-name", "Hall3", "--date", "20130229"},
      {"profinet-name", "Hall3", "--date", "201301"},
      {"profinet-name", "Hall3", "--date"},
      {"profinet-name", "Hall3", "Hall4"},
  };
  for (const auto& args : cases) {
    const CliResult run = RunKp(args);
    EXPECT_EQ(run.code, 2) << args.back();
    EXPECT_EQ(run.out, "") << args.back();
    EXPECT_NE(run.err, "") << args.back();
  }
  // The date refusal must quote the given text and name the YYYYMMDD form.
  const CliResult run = RunKp({"profinet-name", "Hall3", "--date", "20130229"});
  EXPECT_NE(run.err.find(R"("20130229" is not a date written YYYYMMDD)"), std::string::npos) << run.err;
}

}  // namespace
}  // namespace kp::test
