// Reading compiled images back: recognition by size, decoding, and the engineer's spelling of values.
#include <gtest/gtest.h>

#include "compiler/BankImages.h"
#include "compiler/BankInspect.h"
#include "compiler/CompilerFixture.h"

namespace kp::test {
namespace {

using Inspect = CompilerFixture;

// Unwraps a successful inspection to the bank type asked for: a string result becomes a
// runtime_error carrying its message, and a bank of another type makes std::get throw, so either
// one fails the test.
template <typename Bank>
Bank Decoded(const std::variant<BankInspection, std::string>& result) {
  const auto* inspection = std::get_if<BankInspection>(&result);
  if (!inspection) throw std::runtime_error(std::get<std::string>(result));
  return std::get<Bank>(inspection->bank);
}

// Round trip: decode the compiled images, rebuild them with the image builders, and require
// byte-for-byte equality.
TEST_F(Inspect, DecodesWhatTheCompilerWrote) {
  WriteSampleProject(dir.Path());
  CompileOk();
  const Bytes bank1 = Bank1();
  const auto one = Decoded<Bank1Inspection>(InspectBank(bank1));
  EXPECT_TRUE(one.ChecksumMatches());
  EXPECT_TRUE(one.unexpectedFixedOffsets.empty());
  Bytes rebuilt(kBank1Size);
  // BuildBank1Image returns the number of bytes it wrote, which for Bank 1 is always the fixed
  // 2048.
  ASSERT_EQ(BuildBank1Image(one.config, rebuilt), kBank1Size);
  EXPECT_EQ(rebuilt, bank1);
  EXPECT_EQ(FormatIpv4(one.config.IpAddress), "10.1.2.3");
  EXPECT_EQ(FormatKnxIndividualAddress(one.config.KnxIndividualAddress), "1.1.200");

  const Bytes bank2 = Bank2();
  const auto two = Decoded<Bank2Inspection>(InspectBank(bank2));
  EXPECT_EQ(two.knxInUse, 3U);
  ASSERT_EQ(two.bacnet.size(), 5U);
  // Bank 2 is built into a buffer of the largest size and then cut to the written length: 10240 +
  // 5 × 48 = 10480.
  Bytes rebuilt2(kBank2MaxSize);
  BacnetPointTable table{};
  // Only the five decoded entries are copied; the rest of the table keeps its value-initialised
  // entries, and the count 5 tells the builder how many to write.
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
  // 3671 is 0x0E57, so raising its low byte from 0x57 to 0x58 raises the computed sum by one, from
  // the stored 0x127A to 0x127B.
  EXPECT_EQ(one.storedChecksum, 0x127AU);
  EXPECT_EQ(one.computedChecksum, 0x127BU);
  EXPECT_EQ(one.unexpectedFixedOffsets, (std::vector<std::size_t>{460}));
}

TEST(InspectBank, RecognisesImagesOnlyByTheirSizes) {
  // Only 2048 bytes (Bank 1) or 10240 + 48 × n bytes with n up to 1024 (Bank 2) are recognised; 47
  // is not a multiple of 48, and 1025 entries is one too many. The error names the size.
  for (const std::size_t size : {0, 1, 2047, 2049, 10239, 10241, 10240 + 47, 10240 + 48 * 1025}) {
    const auto result = InspectBank(Bytes(size, 0));
    ASSERT_TRUE(std::holds_alternative<std::string>(result)) << size;
    EXPECT_NE(std::get<std::string>(result).find(std::to_string(size) + " bytes"), std::string::npos);
  }
  for (const std::size_t n : {0, 1, 1024}) {
    // A zero-filled image of n entries decodes as n BACnet entries with no KNX entry in use.
    const auto two = Decoded<Bank2Inspection>(InspectBank(Bytes(10240 + 48 * n, 0)));
    EXPECT_EQ(two.bacnet.size(), n);
    EXPECT_EQ(two.knxInUse, 0U);
  }
}

TEST(InspectBank, KnxEntriesAreInUseUpToTheLastNonZeroOne) {
  Bytes bank2(10240, 0);
  // KNX entries are 20 bytes, so entry 7 starts at 20 × 6 = 120, and 129 is its byte 9.
  bank2[20 * 6 + 9] = 1;  // entry 7 has a length; entries 1 to 6 are zero but lie before it
  EXPECT_EQ(Decoded<Bank2Inspection>(InspectBank(bank2)).knxInUse, 7U);
}

TEST(InspectFormats, AddressesAndFlags) {
  // An individual address splits into 4, 4 and 8 bits: 0x110A gives 1, 1 and 0x0A = 10.
  EXPECT_EQ(FormatKnxIndividualAddress(0xFFFF), "15.15.255");
  EXPECT_EQ(FormatKnxIndividualAddress(0x110A), "1.1.10");
  // A group address splits into 5, 3 and 8 bits: 0x0A03 is 00001 010 00000011, which gives 1/2/3.
  EXPECT_EQ(FormatKnxGroupAddress(0x0A03), "1/2/3");
  EXPECT_EQ(FormatKnxGroupAddress(0xFFFF), "31/7/255");
  BacnetPointEntry mstp;
  // With the MS/TP flag set, the device is the first address byte in decimal; without it, all
  // eight bytes are shown in hex.
  mstp.BacnetFlags = kBacnetTypeMstp;
  mstp.BacnetDeviceAddress[0] = 12;
  EXPECT_EQ(FormatBacnetDevice(mstp), "12");
  mstp.BacnetFlags = 0;
  EXPECT_EQ(FormatBacnetDevice(mstp), "0C 00 00 00 00 00 00 00");
  mstp.BacnetDestinationLength = 3;
  mstp.BacnetDestinationAddress = {1, 0, 7};
  EXPECT_EQ(FormatBacnetDestinationAddress(mstp), "01 00 07");
  // A two-byte destination also shows its big-endian value: 0x03E8 = 1000.
  mstp.BacnetDestinationLength = 2;
  mstp.BacnetDestinationAddress = {0x03, 0xE8};
  EXPECT_EQ(FormatBacnetDestinationAddress(mstp), "03 E8 (1000)");
  EXPECT_EQ(KnxFlagNames(0x207B), (std::vector<std::string>{"on change", "retest", "on command", "extended frame",
                                                            "group destination", "bit mode"}));
  // 0x0084 holds only bits without a name, so it comes back as one "unknown bits" entry carrying
  // that mask.
  EXPECT_EQ(KnxFlagNames(0x0084), (std::vector<std::string>{"unknown bits 0x0084"}));
  EXPECT_EQ(BacnetFlagNames(0x12), (std::vector<std::string>{"BACnet/IP", "write on change"}));
  EXPECT_EQ(BacnetFlagNames(0x81), (std::vector<std::string>{"unknown bits 0x81"}));
}

// Two compiles: the sample project (3 KNX and 5 BACnet points) and an empty folder (no points).
class BankPair : public CompilerFixture {
 protected:
  // Both compiles go through the same state, and the images are copied after each one, because the
  // second compile replaces them.
  void SetUp() override {
    WriteSampleProject(dir.Path());
    CompileOk();
    sample1 = Bank1();
    sample2 = Bank2();
    ASSERT_TRUE(CompileProject(ProjectFiles::InFolder(empty.Path()), *state).has_value());
    empty1 = Bank1();
    empty2 = Bank2();
  }
  TempDir empty;
  Bytes sample1, sample2, empty1, empty2;
};

TEST_F(BankPair, ImagesOfOneCompileBelongTogetherAndMixedOnesAreRefusedWithTheReason) {
  Bytes changedByte = sample1;
  // Flipping one bit of byte 40 without touching the stored checksum.
  changedByte[40] ^= 1;  // the IP address changed after the checksum was taken
  Bytes knxOnly = sample2;
  // Cutting to 10240 bytes keeps the three KNX entries and drops all five BACnet entries.
  knxOnly.resize(10240);  // the sample's KNX entries without its BACnet entries
  struct Case {
    const char* what;
    Bytes bank1, bank2;
    std::optional<BankPairFault> fault;
    const char* reason;
  };
  // The reason is matched as a prefix, so the checksum case names only its start.
  const std::vector<Case> cases = {
      {"one compile", sample1, sample2, std::nullopt, ""},
      {"another compile", empty1, empty2, std::nullopt, ""},
      {"new Bank 1 beside an old Bank 2", sample1, empty2, BankPairFault::BacnetCount,
       "Bank 1 counts 5 BACnet points, but Bank 2 holds 0"},
      {"old Bank 1 beside a new Bank 2", empty1, sample2, BankPairFault::BacnetCount,
       "Bank 1 counts 0 BACnet points, but Bank 2 holds 5"},
      {"KNX entries Bank 1 does not count", empty1, knxOnly, BankPairFault::KnxCount,
       "Bank 1 counts 0 KNX points, but Bank 2 holds 3"},
      {"Bank 1 changed after compiling", changedByte, sample2, BankPairFault::Bank1Checksum,
       "the checksum stored in Bank 1 (0x"},
      {"a short Bank 1", Bytes(sample1.begin(), sample1.end() - 1), sample2, BankPairFault::NotBank1,
       "bank1.bin is not a Bank 1 image (2047 bytes instead of 2048)"},
      {"Bank 2 with a stray byte", sample1,
       [&] {
         Bytes b = sample2;
         // One extra byte gives 10481, which is not 10240 plus a multiple of 48.
         b.push_back(0);
         return b;
       }(),
       BankPairFault::NotBank2, "bank2.bin is not a Bank 2 image (10481 bytes)"},
  };
  for (const Case& c : cases) {
    // A pair that belongs together gives nullopt.
    const auto mismatch = CheckBankPair(c.bank1, c.bank2);
    ASSERT_EQ(mismatch.has_value(), c.fault.has_value()) << c.what;
    if (!mismatch) continue;
    EXPECT_EQ(mismatch->fault, *c.fault) << c.what;
    EXPECT_TRUE(mismatch->reason.starts_with(c.reason)) << c.what << ": " << mismatch->reason;
  }
}

TEST_F(BankPair, FilesAreCheckedAsTheUpdateReadsThem) {
  const auto bin = dir / "bin";
  // The bin folder holds no bank files yet.
  EXPECT_EQ(CheckBankFiles(bin).value().fault, BankPairFault::Missing);
  WriteFile(bin / "bank1.bin", std::string(sample1.begin(), sample1.end()));
  WriteFile(bin / "bank2.bin", std::string(empty2.begin(), empty2.end()));
  const auto mismatch = CheckBankFiles(bin);
  ASSERT_TRUE(mismatch.has_value());
  EXPECT_EQ(mismatch->fault, BankPairFault::BacnetCount);
  EXPECT_EQ(BankPairMessage(bin, *mismatch),
            "The bank files in " + bin.string() +
                " do not belong together: Bank 1 counts 5 BACnet points, but Bank 2 holds 0. Compile the "
                "configuration again before updating.");
  // A file far larger than any bank image is not read.
  std::filesystem::resize_file(bin / "bank2.bin", kBank2MaxSize + 1);
  // resize_file pads with zeros; the size alone is enough to refuse the file.
  EXPECT_EQ(CheckBankFiles(bin).value().fault, BankPairFault::NotBank2);

  WriteFile(bin / "bank2.bin", std::string(sample2.begin(), sample2.end()));
  // With the sample pair restored, the files belong together again.
  EXPECT_EQ(CheckBankFiles(bin), std::nullopt);
}

}  // namespace
}  // namespace kp::test
