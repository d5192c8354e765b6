/*
 * Checks the KNX address rules with table-driven cases. CheckKnxAddress returns 0 for valid text
 * and 1 otherwise. IsKnxGroupAddress picks the group form when the text has no dot. The code
 * tables turn APCI, priority and format names into numbers. The last test runs group addresses
 * from sample exports through the same checker with allowZero set, and only when the shared sample
 * data is present.
 */
#include <gtest/gtest.h>

#include <regex>

#include "knx/KnxAddress.h"
#include "support/TempDir.h"

namespace kp::test {
namespace {

// One checker call: the text, whether it is read as a group address, whether the all-zero address
// is allowed, and the expected outcome.
struct AddressCase {
  const char* text;
  bool group;
  bool allowZero;
  bool valid;
};

TEST(KnxAddress, CheckerAcceptsExactlyTheAddressForms) {
  // An individual address is area.line.device up to 15.15.255, or a single number from 1 to 65535.
  // A group address is main/middle/sub up to 31/7/255, main/sub up to 31/2047, or a single number.
  // Blanks around the parts are accepted. allowZero admits only the individual 0.0.0, never "0"
  // and never a zero group address.
  const AddressCase cases[] = {
      // individual addresses
      {"1.1.200", false, false, true},
      {"15.15.255", false, false, true},
      {"1 . 1 . 20", false, false, true},
      {"4660", false, false, true},
      {"65535", false, false, true},
      {"0.0.1", false, false, true},
      {"0.0.0", false, false, false},
      {"0.0.0", false, true, true},
      {"16.0.1", false, false, false},
      {"1.16.1", false, false, false},
      {"1.1.256", false, false, false},
      {"1.1", false, false, false},
      {"1.1.1.1", false, false, false},
      {"a.b.c", false, false, false},
      {"1.1.", false, false, false},
      {"..", false, true, false},
      {"-1.1.1", false, false, false},
      {"1/1/1", false, false, false},
      {"0", false, false, false},
      {"0", false, true, false},
      {"65536", false, false, false},
      {"", false, true, false},
      // group addresses
      {"31/7/255", true, false, true},
      {"1/2/3", true, false, true},
      {" 1 / 2 / 3 ", true, false, true},
      {"31/2047", true, false, true},
      {"0/1", true, false, true},
      {"0/0/1", true, false, true},
      {"4660", true, false, true},
      {"0/0/0", true, true, false},
      {"0/0", true, true, false},
      {"32/1/1", true, false, false},
      {"1/8/1", true, false, false},
      {"1/2/256", true, false, false},
      {"1/2048", true, false, false},
      {"1/2/3/4", true, false, false},
      {"1.2.3", true, false, false},
      {"1/-/-", true, false, false},
      {"0", true, true, false},
      {"", true, true, false},
  };
  for (const AddressCase& c : cases) {
    // The streamed text names the failing case, since the loop alone would not tell which case
    // broke.
    EXPECT_EQ(CheckKnxAddress(c.text, c.group, c.allowZero), c.valid ? 0 : 1)
        << '"' << c.text << "\" group=" << c.group << " allowZero=" << c.allowZero;
  }
}

TEST(KnxAddress, GroupAddressIsTextWithoutDot) {
  EXPECT_TRUE(IsKnxGroupAddress("1/2/3"));
  EXPECT_TRUE(IsKnxGroupAddress("4660"));
  // Empty text has no dot, so it counts as a group address, even though the checker rejects it.
  EXPECT_TRUE(IsKnxGroupAddress(""));
  EXPECT_FALSE(IsKnxGroupAddress("1.1.1"));
}

TEST(KnxAddress, CodeTables) {
  // Names match in any letter case, and a plain number is taken as its value. A "$" prefix marks
  // hex, so "$10" gives 16. Unknown or empty text gives 0.
  const std::pair<const char*, std::int32_t> apci[] = {{"Write", 128}, {"WRITE", 128}, {"write", 128}, {"Read", 0},
                                                       {"64", 64},     {"", 0},        {"x", 0},       {"$10", 16}};
  for (const auto& [text, code] : apci) EXPECT_EQ(KnxApciCode(text), code) << text;
  // Text outside the four names, empty text included, gives 2, the same as "URGENT".
  const std::pair<const char*, std::int32_t> priority[] = {{"System", 0}, {"normal", 1}, {"URGENT", 2},
                                                           {"Low", 3},    {"", 2},       {"High", 2}};
  for (const auto& [text, code] : priority) EXPECT_EQ(KnxPriorityCode(text), code) << text;
  EXPECT_EQ(KnxFormatCode("Float to Int"), 0x5000);
  EXPECT_EQ(KnxFormatCode("float16 to int * 100"), 0x9000);
  EXPECT_EQ(KnxFormatCode("Swap All"), 0x3000);
  EXPECT_EQ(KnxFormatCode("None"), 0);
  EXPECT_EQ(KnxFormatCode("Swap64"), 0);
  // Each format's code is its index in kKnxFormats times 0x1000, so "Float to Int" at 0x5000 sits
  // at index 5. A name not in the list, like "Swap64", gives 0.
  for (std::size_t i = 0; i < kKnxFormats.size(); ++i) {
    EXPECT_EQ(KnxFormatCode(kKnxFormats[i]), static_cast<std::int32_t>(i) * 0x1000) << kKnxFormats[i];
  }
}

// The group addresses of real exports of the KNX engineering tool: every complete three-level address is a
// valid group address; the range rows ("0/-/-", "0/0/-") are not addresses.
TEST(KnxAddress, RealProjectExportsPass) {
  const auto data = SharedDataDir();
  if (!data) GTEST_SKIP() << "no shared sample data";
  const char* files[] = {"knx_ga/metaneutrons__KnxMonitor__knx-groupaddress.xml",
                         "knx_ga/Golpe82__knx-url-gateway__ga.csv",
                         "knx_ga/TrondKjeldas__knxmonitor__groupaddresses.csv"};
  // Captures quoted main/middle/sub text whose last two parts are digits or dashes, so the range
  // rows are caught along with the complete addresses.
  const std::regex address(R"re("(\d+/[\d-]+/[\d-]+)")re");
  std::size_t complete = 0;
  std::size_t ranges = 0;
  for (const char* name : files) {
    const std::string text = ReadFile(*data / name);
    ASSERT_FALSE(text.empty()) << name;
    for (std::sregex_iterator it(text.begin(), text.end(), address), end; it != end; ++it) {
      const std::string ga = (*it)[1];
      const bool range = ga.find('-') != std::string::npos;
      // With allowZero on, only the dash decides: a range must give 1 and a complete address 0.
      EXPECT_EQ(CheckKnxAddress(ga, IsKnxGroupAddress(ga), true), range ? 1 : 0) << name << ": " << ga;
      ++(range ? ranges : complete);
    }
  }
  // The lower bounds show the files were read and matched, so a broken path or regex cannot pass
  // with no checks made.
  EXPECT_GT(complete, 700U);
  EXPECT_GT(ranges, 10U);
}

}  // namespace
}  // namespace kp::test
