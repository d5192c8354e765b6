// Reading compiled images back: recognition by size, decoding, and the engineer's spelling of values.
#include <gtest/gtest.h>

#include "compiler/BankImages.h"
#include "compiler/BankInspect.h"
#include "compiler/CompilerFixture.h"

namespace kp::test {
namespace {

using Inspect = CompilerFixture;

template <typename Bank>
Bank Decoded(const std::variant<BankInspection, std::string>& result) {
  const auto* inspection = std::get_if<BankInspection>(&result);
  if (!inspection) throw std::runtime_error(std::get<std::string>(result));
  return std::get<Bank>(inspection->bank);
}

TEST_F(Inspect, DecodesWhatTheCompilerWrote) {
  WriteSampleProject(dir.Path());
  CompileOk();
  const Bytes bank1 = Bank1();
  const auto one = Decoded<Bank1Inspection>(InspectBank(bank1));
  EXPECT_TRUE(one.ChecksumMatches());
  EXPECT_TRUE(one.unexpectedFixedOffsets.empty());
  Bytes rebuilt(kBank1Size);
  ASSERT_EQ(BuildBank1Image(one.config, rebuilt), kBank1Size);
  EXPECT_EQ(rebuilt, bank1);
  EXPECT_EQ(FormatIpv4(one.config.IpAddress), "10.1.2.3");
  EXPECT_EQ(FormatKnxIndividualAddress(one.config.KnxIndividualAddress), "1.1.200");

  const Bytes bank2 = Bank2();
  const auto two = Decoded<Bank2Inspection>(InspectBank(bank2));
  EXPECT_EQ(two.knxInUse, 3U);
  ASSERT_EQ(two.bacnet.size(), 5U);
  Bytes rebuilt2(kBank2MaxSize);
  BacnetPointTable table{};
  std::copy(two.bacnet.begin(), two.bacnet.end(), table.begin());
  ASSERT_EQ(BuildBank2Image(two.knx, table, 5, rebuilt2), bank2.size());
  rebuilt2.resize(bank2.size());
  EXPECT_EQ(rebuilt2, bank2);
  EXPECT_EQ(FormatKnxGroupAddress(two.knx[0].KnxDestinationAddress), "1/0/1");
  EXPECT_EQ(FormatBacnetDevice(two.bacnet[0]), "192.168.1.20");
  EXPECT_EQ(FormatBacnetDestinationAddress(two.bacnet[2]), "0A 00 00 05 BA C0 (10.0.0.5:47808)");
}

TEST_F(Inspect, ReportsAChecksumMismatchAndChangedFixedValues) {
  CompileOk();
  Bytes bank1 = Bank1();
  bank1[460] = 0x58;  // the fixed 3671 becomes 3672
  const auto one = Decoded<Bank1Inspection>(InspectBank(bank1));
  EXPECT_FALSE(one.ChecksumMatches());
  EXPECT_EQ(one.storedChecksum, 0x127AU);
  EXPECT_EQ(one.computedChecksum, 0x127BU);
  EXPECT_EQ(one.unexpectedFixedOffsets, (std::vector<std::size_t>{460}));
}

TEST(InspectBank, RecognisesImagesOnlyByTheirSizes) {
  for (const std::size_t size : {0, 1, 2047, 2049, 10239, 10241, 10240 + 47, 10240 + 48 * 1025}) {
    const auto result = InspectBank(Bytes(size, 0));
    ASSERT_TRUE(std::holds_alternative<std::string>(result)) << size;
    EXPECT_NE(std::get<std::string>(result).find(std::to_string(size) + " bytes"), std::string::npos);
  }
  for (const std::size_t n : {0, 1, 1024}) {
    const auto two = Decoded<Bank2Inspection>(InspectBank(Bytes(10240 + 48 * n, 0)));
    EXPECT_EQ(two.bacnet.size(), n);
    EXPECT_EQ(two.knxInUse, 0U);
  }
}

TEST(InspectBank, KnxEntriesAreInUseUpToTheLastNonZeroOne) {
  Bytes bank2(10240, 0);
  bank2[20 * 6 + 9] = 1;  // entry 7 has a length; entries 1 to 6 are zero but lie before it
  EXPECT_EQ(Decoded<Bank2Inspection>(InspectBank(bank2)).knxInUse, 7U);
}

TEST(InspectFormats, AddressesAndFlags) {
  EXPECT_EQ(FormatKnxIndividualAddress(0xFFFF), "15.15.255");
  EXPECT_EQ(FormatKnxIndividualAddress(0x110A), "1.1.10");
  EXPECT_EQ(FormatKnxGroupAddress(0x0A03), "1/2/3");
  EXPECT_EQ(FormatKnxGroupAddress(0xFFFF), "31/7/255");
  BacnetPointEntry mstp;
  mstp.BacnetFlags = kBacnetTypeMstp;
  mstp.BacnetDeviceAddress[0] = 12;
  EXPECT_EQ(FormatBacnetDevice(mstp), "12");
  mstp.BacnetFlags = 0;
  EXPECT_EQ(FormatBacnetDevice(mstp), "0C 00 00 00 00 00 00 00");
  mstp.BacnetDestinationLength = 3;
  mstp.BacnetDestinationAddress = {1, 0, 7};
  EXPECT_EQ(FormatBacnetDestinationAddress(mstp), "01 00 07");
  mstp.BacnetDestinationLength = 2;
  mstp.BacnetDestinationAddress = {0x03, 0xE8};
  EXPECT_EQ(FormatBacnetDestinationAddress(mstp), "03 E8 (1000)");
  EXPECT_EQ(KnxFlagNames(0x207B), (std::vector<std::string>{"on change", "retest", "on command", "extended frame",
                                                            "group destination", "bit mode"}));
  EXPECT_EQ(KnxFlagNames(0x0084), (std::vector<std::string>{"unknown bits 0x0084"}));
  EXPECT_EQ(BacnetFlagNames(0x12), (std::vector<std::string>{"BACnet/IP", "write on change"}));
  EXPECT_EQ(BacnetFlagNames(0x81), (std::vector<std::string>{"unknown bits 0x81"}));
}

}  // namespace
}  // namespace kp::test
