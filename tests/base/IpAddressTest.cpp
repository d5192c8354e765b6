/*
 * Checks the two IPv4 parsers and their opposite return conventions. ParseIpAddress returns true
 * on error and still writes every part it can, with zero for a part it cannot read.
 * ParseIpAddressWithPort returns true on success and leaves all outputs zero on any failure.
 * Outputs start at sentinel values, so any field the parser left alone would show.
 */
#include <gtest/gtest.h>

#include "base/IpAddress.h"

namespace kp {
namespace {

struct IpCase {
  const char* text;
  bool error;
  Ipv4Bytes bytes;
};

TEST(ParseIpAddress, TrueMeansErrorAndBadPartsBecomeZero) {
  const IpCase cases[] = {
      {"192.168.0.10", false, {192, 168, 0, 10}},
      {"0.0.0.0", false, {0, 0, 0, 0}},
      {"255.255.255.255", false, {255, 255, 255, 255}},
      {" 10. 1.2. 3", false, {10, 1, 2, 3}},       // leading blanks are tolerated
      {"300.1.1.1", true, {0, 1, 1, 1}},           // later parts are still read
      {"192.168.0", true, {192, 168, 0, 0}},       // part 3 has no "." after it
      {"192.168.0.10.5", true, {192, 168, 0, 0}},  // part 4 "10.5" is not an integer
      {"192.168.0.10 ", true, {192, 168, 0, 0}},   // parts are not trimmed
      {"a.b.c.d", true, {0, 0, 0, 0}},
      {"1.2.3.-1", true, {1, 2, 3, 0}},
      {"$C0.168.0.1", false, {192, 168, 0, 1}},
  };
  for (const auto& c : cases) {
    Ipv4Bytes bytes{9, 9, 9, 9};
    EXPECT_EQ(ParseIpAddress(c.text, bytes), c.error) << c.text;
    EXPECT_EQ(bytes, c.bytes) << c.text;
  }
}

// Unlike non-empty bad text, empty text leaves the caller's bytes exactly as they were.
TEST(ParseIpAddress, EmptyTextIsAnErrorAndWritesNothing) {
  Ipv4Bytes bytes{1, 2, 3, 4};
  EXPECT_TRUE(ParseIpAddress("", bytes));
  EXPECT_EQ(bytes, (Ipv4Bytes{1, 2, 3, 4}));
}

TEST(ParseIpAddressWithPort, TrueMeansValidAndOutputsStayZeroOtherwise) {
  struct Case {
    const char* text;
    bool valid;
    Ipv4Bytes bytes;
    std::uint16_t port;
  };
  // Blanks around parts and around the colon are accepted, and the port must fit 0 to 65535;
  // 70000, an empty port or a missing colon all fail.
  const Case cases[] = {
      {"192.168.0.15:47808", true, {192, 168, 0, 15}, 47808},
      {" 192 . 168 . 0 . 15 : 47808 ", true, {192, 168, 0, 15}, 47808},
      {"10.0.0.1:0", true, {10, 0, 0, 1}, 0},
      {"10.0.0.1:65535", true, {10, 0, 0, 1}, 65535},
      {"192.168.0.15", false, {}, 0},
      {"192.168.0.15:70000", false, {}, 0},
      {"192.168.0.15:", false, {}, 0},
      {"192.168.0:47808", false, {}, 0},
      {"256.168.0.15:47808", false, {}, 0},
      {"", false, {}, 0},
      {"no dots", false, {}, 0},
  };
  for (const auto& c : cases) {
    Ipv4Bytes bytes{7, 7, 7, 7};
    std::uint16_t port = 7;
    EXPECT_EQ(ParseIpAddressWithPort(c.text, bytes, port), c.valid) << c.text;
    EXPECT_EQ(bytes, c.bytes) << c.text;
    EXPECT_EQ(port, c.port) << c.text;
  }
}

}  // namespace
}  // namespace kp
