// The ICMP echo client: a real echo to the loopback address, addresses it refuses, the checksum and the
// group range that decides the socket kind.
#include "update_device/IcmpEcho.h"

#include <gtest/gtest.h>

#include <array>

namespace kp::test {
namespace {

TEST(IcmpEcho, TheLoopbackAddressAnswersWithTheRequestsData) {
  IcmpEchoClient client;
  const EchoResult first = client.Echo("127.0.0.1", "127.0.0.1");
  if (first.outcome == EchoOutcome::NoPermission) GTEST_SKIP() << "this system allows no ping: " << first.detail;
  ASSERT_EQ(first.outcome, EchoOutcome::Reply) << first.detail;
  EXPECT_EQ(first.bytesReceived, 1024U - 8U);
  // Each request is numbered anew and answered on its own.
  const EchoResult second = client.Echo("127.0.0.1", "127.0.0.1");
  EXPECT_EQ(second.outcome, EchoOutcome::Reply) << second.detail;
  client.packetSize = 64;
  EXPECT_EQ(client.Echo("127.0.0.1", std::string(100, 'x')).bytesReceived, 56U);
}

TEST(IcmpEcho, TextThatIsNotANumericAddressIsRefusedWithoutSending) {
  IcmpEchoClient client;
  for (const char* host : {"300.1.1.1", "abc", "localhost", "", "127.0.0.1.", "127.0.0"}) {
    const EchoResult result = client.Echo(host, host);
    EXPECT_EQ(result.outcome, EchoOutcome::BadAddress) << host;
    EXPECT_EQ(result.bytesReceived, 0U) << host;
  }
}

TEST(IcmpEcho, ChecksumIsTheOnesComplementSum) {
  // The worked example of the Internet checksum: words 0001 F203 F4F5 F6F7 sum to DDF2.
  const std::array<std::uint8_t, 8> words{0x00, 0x01, 0xF2, 0x03, 0xF4, 0xF5, 0xF6, 0xF7};
  EXPECT_EQ(InternetChecksum(words.data(), words.size()), 0x220D);
  // An odd length pads the last byte with zero; a message holding its own checksum sums to zero.
  const std::array<std::uint8_t, 3> odd{0x12, 0x34, 0x56};
  EXPECT_EQ(InternetChecksum(odd.data(), odd.size()), static_cast<std::uint16_t>(~(0x1234 + 0x5600) & 0xFFFF));
  std::array<std::uint8_t, 10> withSum{0x08, 0x00, 0x00, 0x00, 0x12, 0x34, 0x00, 0x01, 0x41, 0x42};
  const std::uint16_t sum = InternetChecksum(withSum.data(), withSum.size());
  withSum[2] = static_cast<std::uint8_t>(sum >> 8);
  withSum[3] = static_cast<std::uint8_t>(sum & 0xFF);
  EXPECT_EQ(InternetChecksum(withSum.data(), withSum.size()), 0);
}

TEST(IcmpEcho, GroupRangeDecidesTheUnprivilegedSocket) {
  EXPECT_TRUE(PingGroupRangeAllows("0\t2147483647\n", 1000));
  EXPECT_TRUE(PingGroupRangeAllows("100 100", 100));
  EXPECT_FALSE(PingGroupRangeAllows("1\t0\n", 0));  // the system's "nobody" setting
  EXPECT_FALSE(PingGroupRangeAllows("1\t0\n", 1));
  EXPECT_FALSE(PingGroupRangeAllows("10 20", 21));
  EXPECT_FALSE(PingGroupRangeAllows("", 0));
  EXPECT_FALSE(PingGroupRangeAllows("garbage", 0));
}

}  // namespace
}  // namespace kp::test
