// The PROFINET description file name: the three rules for the user part, the date part, the YYYYMMDD dates of
// the command line.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "family/profinet/ProfinetFileName.h"

namespace kp {
namespace {

using std::chrono::day;
using std::chrono::month;
using std::chrono::year;
using std::chrono::year_month_day;

TEST(ProfinetFileName, UserPartRules) {
  struct Case {
    const char* userPart;
    const char* name;
  };
  const Case cases[] = {
      // Nothing of the user's: the fixed parts meet, two dashes in a row.
      {"", "GSDML-V2.25-Quorvane--20130109.xml"},
      {"  \t", "GSDML-V2.25-Quorvane--20130109.xml"},
      // An underscore is put before the user part unless it already begins with one.
      {"Hall3", "GSDML-V2.25-Quorvane-_Hall3-20130109.xml"},
      {"_Hall3", "GSDML-V2.25-Quorvane-_Hall3-20130109.xml"},
      {"__Hall3", "GSDML-V2.25-Quorvane-__Hall3-20130109.xml"},
      // The user part goes in untrimmed and unchecked.
      {" Hall3 ", "GSDML-V2.25-Quorvane-_ Hall3 -20130109.xml"},
      {" _Hall3", "GSDML-V2.25-Quorvane-_ _Hall3-20130109.xml"},
      {"a/b:c", "GSDML-V2.25-Quorvane-_a/b:c-20130109.xml"},
      {"Halle \xC3\xA4", "GSDML-V2.25-Quorvane-_Halle \xC3\xA4-20130109.xml"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ComposeProfinetFileName(c.userPart, "-20130109.xml"), c.name) << '"' << c.userPart << '"';
  }
}

TEST(ProfinetFileName, DatePartHasTwoDigitMonthAndDay) {
  EXPECT_EQ(ProfinetDatePart(year_month_day{year{2013}, month{1}, day{9}}), "-20130109.xml");
  EXPECT_EQ(ProfinetDatePart(year_month_day{year{2024}, month{12}, day{31}}), "-20241231.xml");
  EXPECT_EQ(ProfinetDatePart(year_month_day{year{2030}, month{10}, day{1}}), "-20301001.xml");
}

TEST(ProfinetFileName, CompactDates) {
  EXPECT_EQ(ParseCompactDate("20130109"), (year_month_day{year{2013}, month{1}, day{9}}));
  EXPECT_EQ(ParseCompactDate("20240229"), (year_month_day{year{2024}, month{2}, day{29}}));
  for (const char* bad : {"", "2013019", "201301091", "2013-1-9", "20130229", "20131301", "20130100", "20130132",
                          " 20130109", "20130109 ", "2013010a", "+2013019", "-2013019"}) {
    EXPECT_FALSE(ParseCompactDate(bad).has_value()) << '"' << bad << '"';
  }
  // Today round-trips through its date part.
  const year_month_day today = LocalDateToday();
  ASSERT_TRUE(today.ok());
  const std::string part = ProfinetDatePart(today);
  EXPECT_EQ(ParseCompactDate(part.substr(1, 8)), today);
}

}  // namespace
}  // namespace kp
