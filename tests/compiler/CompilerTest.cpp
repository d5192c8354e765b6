// A whole compile: both images, the bank files, repeated compiles.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <csignal>

#include "compiler/BankImages.h"
#include "compiler/BankInspect.h"
#include "compiler/CompilerFixture.h"

namespace kp::test {
namespace {

using Compiling = CompilerFixture;

TEST_F(Compiling, FolderWithoutFilesGivesTheResetImagesWithTheLoaderConstants) {
  // An empty folder still compiles: bank type 0, and Bank 1 filled with its constant values.
  const CompileResult result = CompileProject(ProjectFiles::InFolder(dir.Path()), *state);
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(result->bankType, 0);
  const Bytes bank1 = Bank1();
  ASSERT_EQ(bank1.size(), 2048U);
  EXPECT_EQ(Bank1Bytes(96, 4), (Bytes{0x00, 0x00, 0x10, 0x00}));
  EXPECT_EQ(Bank1Bytes(252, 4), (Bytes{0x00, 0xC0, 0x05, 0x00}));
  EXPECT_EQ(Bank1Bytes(444, 8), (Bytes{0x00, 0x98, 0x05, 0x00, 0x00, 0x98, 0x05, 0x00}));
  EXPECT_EQ(Bank1Bytes(256, 8), Bytes(8, 0));
  EXPECT_EQ(Bank1Bytes(456, 4), Bytes(4, 0));
  EXPECT_EQ(Bank1Bytes(1904, 8), Bytes(8, 0));
  // The last four bytes hold the stored checksum, 0x127A, low byte first.
  EXPECT_EQ(Bank1Bytes(2044, 4), (Bytes{0x7A, 0x12, 0x00, 0x00}));
  // 10240 zeros: an all-empty KNX table and no BACnet entries.
  EXPECT_EQ(Bank2(), Bytes(10240, 0));
}

TEST_F(Compiling, SampleProjectGivesTheKnxTableThenItsBacnetEntries) {
  WriteSampleProject(dir.Path());
  CompileOk();
  EXPECT_EQ(state->config.KnxPointCount, 3U);
  EXPECT_EQ(state->config.BacnetPointCount, 5U);
  const Bytes bank2 = Bank2();
  // 10240 + 5 × 48 = 10480.
  ASSERT_EQ(bank2.size(), 10480U);
  // Three 20-byte KNX entries fill the first 60 bytes; the rest of the KNX area stays zero.
  EXPECT_EQ(Bytes(bank2.begin() + 60, bank2.begin() + 10240), Bytes(10240 - 60, 0));
  // The first BACnet entry starts with 14 01 A8 C0, the device that decodes as 192.168.1.20.
  EXPECT_EQ(Slice(bank2, 10240, 9), (Bytes{0x14, 0x01, 0xA8, 0xC0, 0, 0, 0, 0, 0x0C}));
  EXPECT_EQ(Slice(bank2, 10240 + 3 * 48 + 8, 1), (Bytes{0x0F})) << "write entries follow the read entries";
  EXPECT_EQ(Slice(bank2, 10480 - 4, 4), (Bytes{0x00, 0x00, 0x80, 0x3F}));
  // Bytes 40 to 43 hold the IP address 10.1.2.3.
  EXPECT_EQ(Bank1Bytes(40, 12), (Bytes{10, 1, 2, 3, 255, 255, 0, 0, 10, 1, 0, 254}));
  EXPECT_EQ(StoredBank1Checksum(Bank1()), Bank1Checksum(Bank1()));
}

TEST_F(Compiling, CompilingTwiceGivesIdenticalFiles) {
  WriteSampleProject(dir.Path());
  CompileOk();
  ASSERT_EQ(WriteBankFiles(*state, dir / "bin"), std::nullopt);
  const std::string bank1 = ReadFile(dir / "bin" / "bank1.bin");
  const std::string bank2 = ReadFile(dir / "bin" / "bank2.bin");
  EXPECT_EQ(bank1.size(), 2048U);
  EXPECT_EQ(bank2.size(), 10480U);

  auto fresh = std::make_unique<CompilerState>();
  // A fresh state gives identical files, so the output depends only on the configuration files.
  ASSERT_TRUE(CompileProject(ProjectFiles::InFolder(dir.Path()), *fresh).has_value());
  ASSERT_EQ(WriteBankFiles(*fresh, dir / "bin"), std::nullopt);
  EXPECT_EQ(ReadFile(dir / "bin" / "bank1.bin"), bank1);
  EXPECT_EQ(ReadFile(dir / "bin" / "bank2.bin"), bank2);
}

TEST_F(Compiling, ASmallerProjectLeavesNoTraceOfAnEarlierOne) {
  WriteSampleProject(dir.Path());
  // 600 KNX rows against a table of 512 leaves 600 - 512 = 88 rows out.
  WriteKnxAccess(dir.Path(), std::vector<Attributes>(600, KnxRow()));
  CompileOk();
  EXPECT_EQ(state->leftOut.knxRows, 88U);

  TempDir other;
  WriteKnxAccess(other.Path(), {KnxRow({{"Length", "9"}})});
  // The state that held the sample project must end up equal to a fresh one, including its
  // left-out counts.
  ASSERT_TRUE(CompileProject(ProjectFiles::InFolder(other.Path()), *state).has_value());
  auto fresh = std::make_unique<CompilerState>();
  ASSERT_TRUE(CompileProject(ProjectFiles::InFolder(other.Path()), *fresh).has_value());
  EXPECT_EQ(Bank1(), Bytes(Bank1Image(*fresh).begin(), Bank1Image(*fresh).end()));
  EXPECT_EQ(Bank2(), Bytes(Bank2Image(*fresh).begin(), Bank2Image(*fresh).end()));
  EXPECT_EQ(state->config.KnxPointCount, 1U);
  EXPECT_EQ(state->config.BacnetPointCount, 0U);
  EXPECT_FALSE(state->leftOut.Any());
}

TEST_F(Compiling, BankTypeOutsideTheAcceptedOnesStillBuildsAndWritesBothImages) {
  // Type 3 is not an accepted bank type, yet both images are still built and written.
  WriteParGen(dir.Path(), {{"BACnet_Master_Type", "3"}});
  WriteBacnetAccess(dir.Path(), {BacnetReadRow()}, {});
  const CompileResult result = Compile();
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(result->bankType, 3);
  EXPECT_FALSE(IsValidBankType(result->bankType));
  EXPECT_EQ(state->bacnet[0].BacnetFlags, 0) << "no type flag for an unknown type";
  ASSERT_EQ(WriteBankFiles(*state, dir / "bin"), std::nullopt);
  EXPECT_EQ(ReadFile(dir / "bin" / "bank1.bin").size(), 2048U);
  // One BACnet entry: 10240 + 48.
  EXPECT_EQ(ReadFile(dir / "bin" / "bank2.bin").size(), 10240U + 48);
}

TEST_F(Compiling, AnAbandonedCompileLeavesNothingToWrite) {
  CompileOk();
  ASSERT_EQ(WriteBankFiles(*state, dir / "bin"), std::nullopt);
  const std::string before = ReadFile(dir / "bin" / "bank1.bin");

  WriteParGen(dir.Path(), {{"BACnet_Master_Type", "1"}});
  // A row without APCI makes the load fail; the error carries the file, the section, the 1-based
  // row and the attribute.
  WriteKnxAccess(dir.Path(), {Without(KnxRow(), "APCI")});
  const CompileResult result = Compile();
  ASSERT_FALSE(result.has_value());
  const LoadError& error = result.error();
  EXPECT_EQ(error.kind, LoadFault::MissingAttribute);
  EXPECT_EQ(error.file, dir / "KNX_SetAccess.xml");
  EXPECT_EQ(error.section, "KNX_in_Write");
  EXPECT_EQ(error.row, 1U);
  EXPECT_EQ(error.attribute, "APCI");
  EXPECT_EQ(CompileErrorMessage(error), "The configuration cannot be compiled: Cannot load " +
                                            (dir / "KNX_SetAccess.xml").string() +
                                            ": row 1 of KNX_in_Write: the attribute \"APCI\" is missing. No bank "
                                            "file was written.");
  // After the failed compile, writing reports an error and leaves the earlier bank1.bin as it was.
  EXPECT_TRUE(WriteBankFiles(*state, dir / "bin").has_value());
  EXPECT_EQ(ReadFile(dir / "bin" / "bank1.bin"), before);
}

TEST_F(Compiling, BankFilesThatCannotBeWrittenAreReported) {
  CompileOk();
  // A file named bin blocks the folder, and the error names both bank files.
  WriteFile(dir / "bin", "a file where the folder should be");
  const auto error = WriteBankFiles(*state, dir / "bin");
  ASSERT_TRUE(error.has_value());
  EXPECT_NE(error->find("bank1.bin"), std::string::npos) << *error;
  EXPECT_NE(error->find("bank2.bin"), std::string::npos) << *error;
}

// Files may grow to `bytes` at most while it lives: a larger write fails (EFBIG) as on a full disk.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &old_);
    // The signal is ignored before the limit is lowered.
    previous_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = old_;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &old_);
    std::signal(SIGXFSZ, previous_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit old_{};
  void (*previous_)(int) = nullptr;
};

// Sorted file names of a folder, for an order-independent comparison.
std::vector<std::string> Names(const std::filesystem::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST_F(Compiling, ABankThatCannotBeWrittenLeavesTheEarlierPairAsItWas) {
  CompileOk();  // no points
  ASSERT_EQ(WriteBankFiles(*state, dir / "bin"), std::nullopt);
  const std::string oldBank1 = ReadFile(dir / "bin" / "bank1.bin");
  const std::string oldBank2 = ReadFile(dir / "bin" / "bank2.bin");

  WriteSampleProject(dir.Path());  // 5 BACnet points: a Bank 1 that counts them, a longer Bank 2
  CompileOk();
  {
    const FileSizeLimit limit(4096);  // room for Bank 1 (2048 bytes), not for Bank 2 (10480)
    const auto error = WriteBankFiles(*state, dir / "bin");
    ASSERT_TRUE(error.has_value());
    EXPECT_NE(error->find("bank2.bin"), std::string::npos) << *error;
  }
  // Writing is all or nothing: neither file is replaced, no other file remains, and the old pair
  // still belongs together.
  EXPECT_EQ(ReadFile(dir / "bin" / "bank1.bin"), oldBank1) << "Bank 1 changed although Bank 2 could not be written";
  EXPECT_EQ(ReadFile(dir / "bin" / "bank2.bin"), oldBank2);
  EXPECT_EQ(Names(dir / "bin"), (std::vector<std::string>{"bank1.bin", "bank2.bin"}));
  EXPECT_EQ(CheckBankFiles(dir / "bin"), std::nullopt);

  // Once the limit is gone, the new pair is written.
  ASSERT_EQ(WriteBankFiles(*state, dir / "bin"), std::nullopt);  // room again: the new pair
  EXPECT_EQ(ReadFile(dir / "bin" / "bank2.bin").size(), 10480U);
  EXPECT_EQ(CheckBankFiles(dir / "bin"), std::nullopt);
}

TEST_F(Compiling, WritingCreatesTheBinFolderWhenItIsMissing) {
  CompileOk();
  ASSERT_EQ(WriteBankFiles(*state, dir / "bin"), std::nullopt);
  // No points: Bank 2 is the 10240-byte zero KNX table.
  EXPECT_EQ(ReadFile(dir / "bin" / "bank2.bin"), std::string(10240, '\0'));
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir / "bin")) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"bank1.bin", "bank2.bin"})) << "no temporary file stays behind";
}

TEST_F(Compiling, TruncatedFilesAreRefusedOrCompiledButNeverWrittenOutsideTheImages) {
  WriteSampleProject(dir.Path());
  for (const char* name : {"ParGen.xml", "BACnet_Master_Access.xml", "KNX_SetAccess.xml"}) {
    const std::string whole = ReadFile(dir / name);
    // Every prefix in steps of 37 bytes, starting from an empty file: each either fails, naming
    // that file and leaving no Bank 1 image, or compiles to images within their sizes.
    for (std::size_t length = 0; length < whole.size(); length += 37) {
      WriteFile(dir / name, whole.substr(0, length));
      const CompileResult result = Compile();
      if (!result) {
        EXPECT_EQ(result.error().file, dir / name);
        EXPECT_TRUE(Bank1Image(*state).empty());
      } else {
        EXPECT_EQ(Bank1Image(*state).size(), 2048U);
        EXPECT_LE(Bank2Image(*state).size(), kBank2MaxSize);
      }
    }
    // The whole file is restored before the next one is cut.
    WriteFile(dir / name, whole);
  }
}

TEST(LeftOutMessage, NamesWhatWasLeftOut) {
  EXPECT_EQ(LeftOutMessage({}), "");
  // The counts are KNX rows, BACnet rows, and rows with too many destination values; a count of 1
  // uses "row" in the singular.
  const std::string message = LeftOutMessage({88, 1, 2});
  EXPECT_NE(message.find("KNX point table: 88 rows left out"), std::string::npos) << message;
  EXPECT_NE(message.find("BACnet point table: 1 row left out"), std::string::npos) << message;
  EXPECT_NE(message.find("2 rows with more than eight destination address values"), std::string::npos) << message;
}

}  // namespace
}  // namespace kp::test
