// The working state after a reset and the byte layout of both images.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "compiler/BankImages.h"
#include "compiler/DeviceConfig.h"

namespace kp {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Copies `count` bytes starting at `from` into a new vector, with no bounds check, so `from +
// count` must not pass the end of `image`; Slice(image, 12, 8) gives bytes 12 to 19.
Bytes Slice(std::span<const std::uint8_t> image, std::size_t from, std::size_t count) {
  return Bytes(image.begin() + static_cast<std::ptrdiff_t>(from),
               image.begin() + static_cast<std::ptrdiff_t>(from + count));
}

// The 48-byte BACnet entry that a reset leaves behind. Bytes 0 to 45 are zero and only the top two
// bytes of the float are set. The bank 2 test compares every one of the 1024 entries with it.
const Bytes kResetBacnetEntry = [] {
  Bytes entry(48, 0);
  entry[46] = 0x80;  // the last field is the float 1.0, little-endian
  entry[47] = 0x3F;
  return entry;
}();

// Builds bank 1 into a buffer of exactly kBank1Size. The size check is an EXPECT rather than an
// ASSERT, so a build that comes up short still returns its buffer and the byte comparisons that
// follow show what differs.
Bytes Bank1Of(const DeviceConfig& config) {
  Bytes image(kBank1Size);
  EXPECT_EQ(BuildBank1Image(config, image), kBank1Size);
  return image;
}

// Each test starts from a state that was first made dirty and then reset. The CompilerState lives
// on the heap through a unique_ptr and holds tables that reach index 511 for KNX and 1023 for
// BACnet.
class ResetState : public testing::Test {
 protected:
  void SetUp() override {
    // Dirty every part of the state first: the reset must bring back every value.
    state->config.IpAddress = {1, 2, 3, 4};
    state->config.Fixed1896 = 1;
    state->config.KnxPointCount = 7;
    // knx[511] and bacnet[1023] are the last entries of their tables, so these changes show that
    // the reset covers each whole table and not only a first part.
    state->knx[511].KnxFlags = 0xFFFF;
    state->bacnet[1023].FixedOne = 0;
    state->bacnet[5].BacnetInstance = 9;
    // bankType is dirtied as well, so that ConfigurationRecordHoldsTheResetValues can show that
    // ResetDeviceConfig leaves it at 2.
    state->bankType = 2;
    ResetDeviceConfig(*state);
  }
  std::unique_ptr<CompilerState> state = std::make_unique<CompilerState>();
};

TEST_F(ResetState, ConfigurationRecordHoldsTheResetValues) {
  const Bytes image = Bank1Of(state->config);
  // Multi-byte fields are little-endian: the lowest byte comes first, as 0x80, 0x25 at offset 12
  // is 0x2580.
  EXPECT_EQ(Slice(image, 0, 4), (Bytes{0x48, 0xE8, 0x01, 0x00}));
  EXPECT_EQ(Slice(image, 12, 8), (Bytes{0x80, 0x25, 0, 0, 8, 0, 0, 0}));  // 9600 baud, the fixed 8, parity 0
  EXPECT_EQ(Slice(image, 40, 12), (Bytes{0xC0, 0xA8, 0x00, 0x0A, 0xFF, 0xFF, 0xFF, 0x00, 0xFF, 0xFF, 0xFF, 0xFF}));
  EXPECT_EQ(Slice(image, 52, 16), (Bytes{0x10, 0x27, 0x11, 0x27, 0x11, 0x27, 0, 0, 0x80, 0x25, 0, 0, 8, 0, 0, 0}));
  EXPECT_EQ(Slice(image, 460, 2), (Bytes{0x57, 0x0E}));
  EXPECT_EQ(Slice(image, 468, 12), (Bytes{0x50, 0xC3, 0x51, 0xC3, 0x52, 0xC3, 0, 0, 0, 0, 0x00, 0x02}));
  // Fixed1896 was set to 1 in SetUp, so these bytes show that the reset wrote back its own value.
  EXPECT_EQ(Slice(image, 1896, 8), (Bytes{0x70, 0x17, 0x00, 0x00, 0x64, 0x00, 0x00, 0x00}));
  // Bytes 436 to 443 each hold 8 after a reset, which is why the zero check below skips them.
  EXPECT_EQ(Slice(image, 436, 8), Bytes(8, 8));
  // This range takes in the device name at 80 to 95, the BACnet point count at 260 and the KNX
  // point count at 456. SetUp dirtied that last one to 7, so each must be back to zero.
  for (std::size_t i = 80; i < 460; ++i) {
    if (i < 436 || i >= 444) {
      EXPECT_EQ(image[i], 0) << "offset " << i;
    }
  }
  EXPECT_EQ(state->bankType, 2) << "the reset leaves the bank type alone";
}

TEST_F(ResetState, EveryBacnetEntryEndsInOneAndEveryKnxEntryIsZero) {
  Bytes image(kBank2MaxSize);
  // With 1024 entries asked for, the builder fills the whole kBank2MaxSize buffer: the KNX part
  // comes first, then 1024 BACnet entries of 48 bytes each.
  ASSERT_EQ(BuildBank2Image(state->knx, state->bacnet, 1024, image), kBank2MaxSize);
  for (std::size_t i = 0; i < kBank2KnxPartSize; ++i) ASSERT_EQ(image[i], 0) << "offset " << i;
  for (std::size_t entry = 0; entry < 1024; ++entry) {
    // Entry n starts 48·n bytes past the KNX part; entry 2, for example, starts at
    // kBank2KnxPartSize + 96.
    const std::size_t at = kBank2KnxPartSize + 48 * entry;
    ASSERT_EQ(Slice(image, at, 48), kResetBacnetEntry) << "entry " << entry;
  }
}

TEST_F(ResetState, ChecksumOfTheResetRecordIs0x106BAndEachLoaderConstantAddsItsBytes) {
  Bytes image = Bank1Of(state->config);
  // The checksum is stored little-endian in the last four bytes, 2044 to 2047.
  EXPECT_EQ(Slice(image, 2044, 4), (Bytes{0x6B, 0x10, 0x00, 0x00}));
  EXPECT_EQ(Bank1Checksum(image), 0x106BU);

  // The checksum is a plain sum of bytes, so raising one byte from 0 to 16 raises it by exactly
  // 16.
  state->config.Fixed96[2] = 16;
  EXPECT_EQ(Bank1Checksum(Bank1Of(state->config)), 0x106BU + 16);
  // The bytes of kBank2FlashAddress add up to 157, and it is stored twice, so the sum grows by 2 ·
  // 157.
  state->config.Bank2Address = kBank2FlashAddress;
  state->config.Bank2AddressCopy = kBank2FlashAddress;
  EXPECT_EQ(Bank1Checksum(Bank1Of(state->config)), 0x106BU + 16 + 2 * 157);
  state->config.BacnetTableAddress = kBacnetTableFlashAddress;
  // The bytes of kBacnetTableFlashAddress add up to 197.
  EXPECT_EQ(Bank1Checksum(Bank1Of(state->config)), 0x106BU + 16 + 2 * 157 + 197);
  state->config.MstpMaxMaster = 1;  // one more in any byte is one more in the sum
  // 0x106B + 16 + 314 + 197 = 4730 = 0x127A, and MstpMaxMaster adds one more.
  EXPECT_EQ(Bank1Checksum(Bank1Of(state->config)), 0x127AU + 1);
}

// Reserved1904[0] lands at 1912, not at 1904, so its 128 bytes fill 1912 to 2039. Bytes 1904 to
// 1911 stay zero, Reserved2032 takes 2040 to 2043, and the checksum follows at 2044.
TEST(Bank1Image, EightZeroBytesSeparateTheLastRecordFieldsFromTheRest) {
  DeviceConfig config;
  config.Fixed1900 = 0xA1A2A3A4;
  config.Reserved1904[0] = 0xB1;
  config.Reserved1904[127] = 0xB2;
  config.Reserved2032 = 0xC1C2C3C4;
  const Bytes image = Bank1Of(config);
  EXPECT_EQ(Slice(image, 1900, 4), (Bytes{0xA4, 0xA3, 0xA2, 0xA1}));
  EXPECT_EQ(Slice(image, 1904, 8), Bytes(8, 0));
  EXPECT_EQ(image[1912], 0xB1);
  EXPECT_EQ(image[2039], 0xB2);
  EXPECT_EQ(Slice(image, 2040, 4), (Bytes{0xC4, 0xC3, 0xC2, 0xC1}));
  std::uint32_t sum = 0;
  for (std::size_t i = 0; i < 2044; ++i) sum += image[i];
  // The stored checksum is the sum of every byte before it, from 0 to 2043.
  EXPECT_EQ(StoredBank1Checksum(image), sum);
}

// Round trip: read an image, build it again, and expect the same bytes back.
TEST(Bank1Image, ReadingAndBuildingAgainGivesTheSameBytes) {
  Bytes image(kBank1Size);
  // The pattern i·7+3 (kept to its low 8 bits) gives nearly every field a value that is neither
  // zero nor uniform.
  for (std::size_t i = 0; i < image.size(); ++i) image[i] = static_cast<std::uint8_t>(i * 7 + 3);
  // The builder always writes zeros at 1904 to 1911, so the source image must hold zeros there
  // too, or the rebuilt image could not match.
  std::fill_n(image.begin() + 1904, 8, 0);
  const std::uint32_t sum = Bank1Checksum(image);
  // The correct sum is stored at 2044, because the rebuilt image carries the builder's own sum
  // there and must equal `image`.
  for (std::size_t i = 0; i < 4; ++i) image[2044 + i] = static_cast<std::uint8_t>(sum >> (8 * i));
  const auto read = ReadBank1Image(image);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->KnxIndividualAddress, image[462] | (image[463] << 8));
  EXPECT_EQ(read->Reserved2032,
            image[2040] | (image[2041] << 8) | (image[2042] << 16) | (static_cast<std::uint32_t>(image[2043]) << 24));
  EXPECT_EQ(Bank1Of(*read), image);
  // An image one byte short of 2048 gives no result.
  EXPECT_FALSE(ReadBank1Image(Slice(image, 0, 2047)));
}

// The builders return 0 when the buffer is too small, and otherwise return the number of bytes
// they wrote.
TEST(BankImages, RefuseBuffersThatAreTooShort) {
  auto state = std::make_unique<CompilerState>();
  Bytes small(2047);
  EXPECT_EQ(BuildBank1Image(state->config, small), 0U);
  Bytes knxOnly(kBank2KnxPartSize);
  // With zero BACnet entries, only the KNX part is needed, so a buffer of exactly that size is
  // enough.
  EXPECT_EQ(BuildBank2Image(state->knx, state->bacnet, 0, knxOnly), kBank2KnxPartSize);
  // One entry needs 48 more bytes than this buffer has, so nothing is built.
  EXPECT_EQ(BuildBank2Image(state->knx, state->bacnet, 1, knxOnly), 0U);
  Bytes full(kBank2MaxSize + 100);
  // The entry count is capped at 1024: 5000 builds the same kBank2MaxSize bytes, and the 100 extra
  // bytes of the buffer stay unused.
  EXPECT_EQ(BuildBank2Image(state->knx, state->bacnet, 5000, full), kBank2MaxSize) << "never more than 1024";
}

}  // namespace
}  // namespace kp
