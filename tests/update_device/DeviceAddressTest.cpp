// The remembered converter address split into the update window's boxes, and the echo client's address rule.
#include "update_device/DeviceAddress.h"

#include <gtest/gtest.h>

#include <vector>

namespace kp::test {
namespace {

TEST(DeviceAddress, SplitsValidAddressesIntoTheirPartsAsCut) {
  // Each part keeps its own text once the surrounding blanks are removed. 0x and $ prefixes and
  // leading zeros are accepted and kept.
  const std::vector<std::pair<std::string, AddressParts>> cases = {
      {"192.168.2.205", {"192", "168", "2", "205"}},
      {"  10 . 0 .0. 1  ", {"10", "0", "0", "1"}},
      {"0x0A.$FF.007.0", {"0x0A", "$FF", "007", "0"}},
  };
  for (const auto& [text, parts] : cases) {
    const auto split = SplitDeviceAddress(text);
    ASSERT_TRUE(split.has_value()) << text;
    EXPECT_EQ(*split, parts) << text;
  }
}

TEST(DeviceAddress, RefusesAddressesThatDoNotSplitIntoFourNumbers) {
  // Each text breaks one rule: it is empty, has too few or too many parts, has an out-of-range
  // value, a sign, letters, an empty part, or trailing text.
  for (const char* text : {"", "10.0.0", "300.1.1.1", "1.2.3.-1", "1.2.3.4.5", "a.b.c.d", "1..2.3", "1.2.3.4 x"}) {
    EXPECT_FALSE(SplitDeviceAddress(text).has_value()) << text;
  }
}

TEST(DeviceAddress, JoinsThePartsAsTyped) {
  // Joining puts a dot between the four parts and trims nothing, not even a blank or a dot inside
  // a part.
  EXPECT_EQ(JoinDeviceAddress({"192", "168", " 2", "205."}), "192.168. 2.205.");
}

TEST(DeviceAddress, NumericIpv4FollowsTheProgramsAddressRule) {
  for (const char* text : {"127.0.0.1", "192.168.002.205", "0x7F.0.0.1"}) EXPECT_TRUE(IsNumericIpv4(text)) << text;
  for (const char* text : {"", "300.1.1.1", "localhost", "1.2.3", "1.2.3.4.", "1.2.3.4 ", "abc.def.ghi.jkl"}) {
    EXPECT_FALSE(IsNumericIpv4(text)) << text;
  }
}

}  // namespace
}  // namespace kp::test
