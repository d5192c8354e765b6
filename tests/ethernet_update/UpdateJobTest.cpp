// Reading the job file, and checking the files it names before anything is sent.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <string>
#include <vector>

#include "ethernet_update/JobFixture.h"
#include "ethernet_update/UpdateJob.h"
#include "ethernet_update/Updater.h"
#include "support/TempDir.h"

namespace kp::updater {
namespace {

using test::JobBoxes;
using test::JobXml;

// Parses the text and records a non-fatal failure carrying the parser's message when it returns an
// error string. The test then goes on with a default-constructed job, so later expectations fail
// on its empty fields instead of the test stopping here.
UpdateJob Parse(const std::string& xml) {
  auto parsed = ParseUpdateJob(xml);
  if (auto* error = std::get_if<std::string>(&parsed)) ADD_FAILURE() << *error;
  return std::holds_alternative<UpdateJob>(parsed) ? std::get<UpdateJob>(parsed) : UpdateJob{};
}

// Returns the parser's error text, or the marker "(parsed)" when parsing succeeded. A substring
// search for an expected fault then fails visibly instead of matching by chance.
std::string ErrorOf(const std::string& xml) {
  auto parsed = ParseUpdateJob(xml);
  return std::holds_alternative<std::string>(parsed) ? std::get<std::string>(parsed) : "(parsed)";
}

// Replaces only the first occurrence of from. If the snippet is absent, the expectation fails and
// the text comes back unchanged, so a fixture that no longer holds it shows up as a failure rather
// than quietly testing the unmodified job.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
  const auto at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// With the fixture's default boxes the job holds three operations in the order firmware, Bank 2,
// Bank 1. The first is checked field by field; the other two only where they differ from it.
TEST(UpdateJob, TheWindowsFullJobIsReadValueForValue) {
  const UpdateJob job = Parse(JobXml("192.168.2.205", "/opt/kp/MASTER", "/opt/kp/PROJECTS/Plant"));
  EXPECT_EQ(job.version, "1000");
  EXPECT_EQ(job.title, "Quorvane - KP40318 Ethernet Update");
  EXPECT_EQ(job.ipText, "192.168.2.205");
  EXPECT_EQ(job.ipAddress, (Ipv4Bytes{192, 168, 2, 205}));
  EXPECT_EQ(job.applicationPort, 10000);
  EXPECT_EQ(job.bootPort, 2008);
  EXPECT_EQ(job.bootPortSec, 2007);
  EXPECT_EQ(job.protectionAddress, 0x78000U);
  EXPECT_EQ(job.protectionWords, (std::vector<std::uint32_t>{0x108, 0x109}));
  ASSERT_EQ(job.operations.size(), 3U);

  const JobOperation& firmware = job.operations[0];
  EXPECT_TRUE(firmware.protectionEnabled);  // the empty element
  EXPECT_FALSE(firmware.goToBootBefore);
  EXPECT_FALSE(firmware.goToAppBefore);
  // The fixture's Ope_IP_Address is an empty element, which leaves the operation's optional
  // address unset.
  EXPECT_FALSE(firmware.ipAddress);
  EXPECT_EQ(firmware.port, 2008);
  EXPECT_EQ(firmware.portSec, 2007);
  EXPECT_FALSE(firmware.eraseMemory);
  EXPECT_EQ(firmware.fileName, std::filesystem::path("/opt/kp/MASTER/sim40318.sim"));
  EXPECT_EQ(firmware.startAddress, 0x8000U);
  EXPECT_EQ(firmware.memoryType, 0);
  EXPECT_EQ(firmware.bankType, 1);
  EXPECT_TRUE(firmware.readBack);
  EXPECT_TRUE(firmware.writeCss);
  EXPECT_EQ(firmware.cssAddress, 0x78100U);
  EXPECT_EQ(firmware.cssCommand, 0x0B);
  EXPECT_FALSE(firmware.goToAppAfter);

  // The names come from OperationName, the same names that LoadImages puts into its error
  // messages.
  EXPECT_EQ(OperationName(job.operations[1]), "Bank 2");
  EXPECT_EQ(job.operations[1].startAddress, 0x59800U);
  EXPECT_EQ(job.operations[1].bankType, 2);
  EXPECT_FALSE(job.operations[1].writeCss);
  EXPECT_FALSE(job.operations[1].goToAppAfter);
  EXPECT_EQ(OperationName(job.operations[2]), "Bank 1");
  EXPECT_EQ(job.operations[2].startAddress, 0x68000U);
  EXPECT_TRUE(job.operations[2].goToAppAfter);
}

TEST(UpdateJob, EveryAddressAndFolderTheWriterTakesIsReadBack) {
  // The window writes the address as typed once the ping accepted it, and the folders' paths byte for byte
  // as the file system gave them (not UTF-8 when a folder was named in another code page).
  struct Case {
    std::string ip;
    Ipv4Bytes address;
    std::filesystem::path masterDir;
    std::filesystem::path projectDir;
  };
  // ipText must keep the address exactly as written, while ipAddress holds the decoded bytes. For
  // example, " 10. 0.0x0A.$FF" gives 10, 0, 10, 255, because 0x0A and $FF are read as hex. The
  // last two cases use folder paths in UTF-8 and in single non-UTF-8 bytes.
  const Case cases[] = {
      {"192.168.2.205", {192, 168, 2, 205}, "/opt/kp/MASTER", "/opt/kp/PROJECTS/Plant"},
      {"192.168.002.205", {192, 168, 2, 205}, "/opt/kp/MASTER", "/opt/kp/PROJECTS/Plant"},
      {"010.000.000.009", {10, 0, 0, 9}, "/opt/kp/MASTER", "/opt/kp/PROJECTS/Plant"},
      {" 10. 0.0x0A.$FF", {10, 0, 10, 255}, "/opt/kp/MASTER", "/opt/kp/PROJECTS/Plant"},
      {"127.0.0.1",
       {127, 0, 0, 1},
       std::filesystem::path(u8"/opt/k\u00e4p & \u00f6l <1>/MASTER"),
       std::filesystem::path(u8"/home/\u00e9l\u00e8ve/PROJECTS/\u00c9cole \u5de5\u5834")},
      {"127.0.0.1",
       {127, 0, 0, 1},
       "/opt/k\xE4p/MASTER",
       "/home/\xE9l\xE8ve/PROJECTS/\xC9"
       "cole"},
  };
  // The firmware file is expected under the master folder, and both bank files under the project
  // folder's bin.
  for (const Case& c : cases) {
    const UpdateJob job = Parse(JobXml(c.ip, c.masterDir, c.projectDir));
    EXPECT_EQ(job.ipText, c.ip);
    EXPECT_EQ(job.ipAddress, c.address) << c.ip;
    ASSERT_EQ(job.operations.size(), 3U) << c.ip;
    EXPECT_EQ(job.operations[0].fileName, c.masterDir / "sim40318.sim");
    EXPECT_EQ(job.operations[1].fileName, c.projectDir / "bin" / "bank2.bin");
    EXPECT_EQ(job.operations[2].fileName, c.projectDir / "bin" / "bank1.bin");
  }
}

TEST(UpdateJob, BoxCombinationsGiveTheirOperations) {
  struct Case {
    JobBoxes boxes;
    std::vector<std::uint32_t> starts;
    std::vector<bool> readBack;
    std::vector<bool> appAfter;
  };
  // Each case lists the expected start address, read-back flag and start-after flag for every
  // operation, in order. In every case goToAppAfter is set only on the last operation, and
  // all-false boxes give no operations at all.
  const Case cases[] = {
      {{true, false, false, false}, {0x8000}, {false}, {true}},
      {{false, false, true, true}, {0x59800, 0x68000}, {true, true}, {false, true}},
      {{true, true, true, false}, {0x8000, 0x59800, 0x68000}, {true, false, false}, {false, false, true}},
      {{false, false, false, false}, {}, {}, {}},
  };
  for (const Case& c : cases) {
    const UpdateJob job = Parse(JobXml("10.0.0.1", "/m", "/p", c.boxes));
    std::vector<std::uint32_t> starts;
    std::vector<bool> readBack;
    std::vector<bool> appAfter;
    for (const JobOperation& op : job.operations) {
      starts.push_back(op.startAddress);
      readBack.push_back(op.readBack);
      appAfter.push_back(op.goToAppAfter);
    }
    EXPECT_EQ(starts, c.starts);
    EXPECT_EQ(readBack, c.readBack);
    EXPECT_EQ(appAfter, c.appAfter);
  }
}

TEST(UpdateJob, FaultsNameTheElement) {
  const std::string good = JobXml("10.0.0.1", "/m", "/p");
  struct Case {
    std::string xml;
    std::string expected;
  };
  // Each case edits one element of a valid job, so exactly one fault is reported. The expected
  // text only has to appear inside the error. For example, 70000 does not fit a port and is
  // reported as "not a number".
  const Case cases[] = {
      {"", "Cannot load"},
      {"<Other/>", "the root element is not Ethernet_Update"},
      {Replace(good, "<Boot_Port>2008</Boot_Port>", ""), "the element Boot_Port is missing"},
      {Replace(good, "<IP_Address_Dev>10.0.0.1", "<IP_Address_Dev>10.0.0"), "IP_Address_Dev \"10.0.0\" is not an IPv4"},
      {Replace(good, "<IP_Address_Dev>10.0.0.1", "<IP_Address_Dev>host.example"), "is not an IPv4 address"},
      {Replace(good, "<Application_Port>10000", "<Application_Port>70000"),
       "Application_Port \"70000\" is not a number"},
      {Replace(good, "<Ope_Start_Address>0x8000", "<Ope_Start_Address>eight"), "Operation 1: Ope_Start_Address"},
      {Replace(good, "<Ope_Read_Back>1", "<Ope_Read_Back>2"), "Operation 1: Ope_Read_Back \"2\" is neither 0 nor 1"},
      {Replace(good, "<Ope_Bank_Type>1", "<Ope_Bank_Type>3"), "Operation 1: Ope_Bank_Type"},
      {Replace(good, "<Protection>0x109", "<Protection>x"), "Protection \"x\" is not a number"},
      {Replace(Replace(good, "<Operations>", "<Operationen>"), "</Operations>", "</Operationen>"),
       "Operations is missing"},
  };
  // ErrorOf is called a second time only to print the full message when the substring is missing.
  for (const Case& c : cases) EXPECT_NE(ErrorOf(c.xml).find(c.expected), std::string::npos) << ErrorOf(c.xml);
}

TEST(UpdateJob, NumbersFollowTheNumberRule) {
  // These boxes yield a single firmware operation. Its start address is given with a $ hex prefix
  // and its CSS command in decimal: $8000 reads as 0x8000, and 11 matches the fixture's 0x0B.
  std::string xml = JobXml("10.0.0.1", "/m", "/p", {true, true, false, false});
  xml = Replace(xml, "<Ope_Start_Address>0x8000", "<Ope_Start_Address>$8000");
  xml = Replace(xml, "<Ope_Command_CSS>0x0B", "<Ope_Command_CSS>11");
  xml = Replace(xml, "<Ope_IP_Address/>", "<Ope_IP_Address>127.0.0.2</Ope_IP_Address>");
  const UpdateJob job = Parse(xml);
  ASSERT_EQ(job.operations.size(), 1U);
  EXPECT_EQ(job.operations[0].startAddress, 0x8000U);
  EXPECT_EQ(job.operations[0].cssCommand, 11);
  EXPECT_EQ(job.operations[0].ipAddress, (Ipv4Bytes{127, 0, 0, 2}));
}

TEST(UpdateJob, ReadingAFile) {
  test::TempDir dir;
  // std::get<std::string> throws if a job came back instead of an error, so an unexpected success
  // ends the test with an exception. A missing file reports "is missing", and a truncated document
  // reports "is not valid".
  EXPECT_NE(std::get<std::string>(ReadUpdateJob(dir / "Ethernet_Update.xml")).find("is missing"), std::string::npos);
  test::WriteFile(dir / "Ethernet_Update.xml", JobXml("127.0.0.1", "/m", "/p"));
  const auto job = ReadUpdateJob(dir / "Ethernet_Update.xml");
  ASSERT_TRUE(std::holds_alternative<UpdateJob>(job));
  EXPECT_EQ(std::get<UpdateJob>(job).operations.size(), 3U);
  test::WriteFile(dir / "broken.xml", "<Ethernet_Update><Version>");
  EXPECT_NE(std::get<std::string>(ReadUpdateJob(dir / "broken.xml")).find("is not valid"), std::string::npos);
}

TEST(UpdateJob, WindowsPathsAreFoundWithForwardSlashes) {
  test::TempDir dir;
  test::WriteFile(dir / "MASTER" / "sim40318.sim", "x");
  // The path is written with backslashes after the temp folder; ResolveJobPath must map it to the
  // file that exists with forward slashes.
  const std::string windowsStyle = dir.Path().string() + "\\MASTER\\sim40318.sim";
  EXPECT_EQ(ResolveJobPath(windowsStyle), dir / "MASTER" / "sim40318.sim");
  // A path that exists as written is taken as written.
  EXPECT_EQ(ResolveJobPath(dir / "MASTER" / "sim40318.sim"), dir / "MASTER" / "sim40318.sim");
}

TEST(UpdateJob, PortsCanBeReplacedForTests) {
  UpdateJob job = Parse(JobXml("127.0.0.1", "/m", "/p"));
  // OverridePorts returns false when it accepts the text and true when it refuses it. Three
  // comma-separated ports replace the application, boot and secondary boot ports, and the last two
  // are copied into every operation.
  EXPECT_FALSE(OverridePorts(job, "20000,20001,20002"));
  EXPECT_EQ(job.applicationPort, 20000);
  EXPECT_EQ(job.bootPort, 20001);
  EXPECT_EQ(job.bootPortSec, 20002);
  for (const JobOperation& op : job.operations) {
    EXPECT_EQ(op.port, 20001);
    EXPECT_EQ(op.portSec, 20002);
  }
  // Refused inputs include empty text, two or four fields, a non-number, port 0, and 70000.
  for (const char* bad : {"", "1,2", "1,2,3,4", "1,x,3", "0,1,2", "1,2,70000"}) {
    EXPECT_TRUE(OverridePorts(job, bad)) << bad;
  }
}

class LoadImagesTest : public ::testing::Test {
 protected:
  // Every test starts from a 100000-byte firmware and a bank pair written with matching counts.
  // The job points at these files through real temp paths.
  void SetUp() override {
    test::WriteFile(dir_ / "MASTER" / "sim40318.sim", std::string(100000, 'f'));
    WriteBanks(5, 5);
  }
  void WriteBanks(std::uint32_t counted, std::uint32_t held) { test::WriteBankPair(dir_ / "P" / "bin", counted, held); }
  UpdateJob Job() { return Parse(JobXml("127.0.0.1", dir_ / "MASTER", dir_ / "P")); }
  // Returns "(loaded)" on success, so EXPECT_EQ against it checks that no error occurred.
  std::string Error(const UpdateJob& job) {
    auto loaded = LoadImages(job);
    return std::holds_alternative<std::string>(loaded) ? std::get<std::string>(loaded) : "(loaded)";
  }
  test::TempDir dir_;
};

TEST_F(LoadImagesTest, EveryFileIsReadBeforeAnythingIsSent) {
  const auto loaded = LoadImages(Job());
  ASSERT_TRUE(std::holds_alternative<std::vector<std::vector<std::uint8_t>>>(loaded));
  const auto& images = std::get<std::vector<std::vector<std::uint8_t>>>(loaded);
  // The images come back in operation order, one for each operation.
  ASSERT_EQ(images.size(), 3U);
  EXPECT_EQ(images[0].size(), 100000U);
  EXPECT_EQ(images[1].size(), 10480U);
  EXPECT_EQ(images[2].size(), 2048U);
}

TEST_F(LoadImagesTest, UnusableFilesAreRefusedClearly) {
  std::filesystem::remove(dir_ / "P" / "bin" / "bank1.bin");
  EXPECT_NE(Error(Job()).find("Bank 1: the file"), std::string::npos) << Error(Job());
  EXPECT_NE(Error(Job()).find("bank1.bin is missing"), std::string::npos) << Error(Job());

  test::WriteFile(dir_ / "P" / "bin" / "bank1.bin", "");
  EXPECT_NE(Error(Job()).find("bank1.bin is empty"), std::string::npos);
  WriteBanks(5, 5);

  // A firmware running into Bank 2's sectors would be erased by the next operation.
  test::WriteFile(dir_ / "MASTER" / "sim40318.sim", std::string(0x59800 - 0x8000 + 1, 'f'));
  // This firmware ends one byte past 0x59800. Bank 2's range end is its start plus its 10480-byte
  // image: 0x59800 + 0x28F0 = 0x5C0F0.
  EXPECT_NE(Error(Job()).find("Operation 2 (Bank 2, 0x59800 to 0x5C0F0) shares flash sectors with operation 1 "
                              "(Firmware)"),
            std::string::npos)
      << Error(Job());
  // Exactly 0x59800 - 0x8000 bytes end right where Bank 2 begins, so the job loads.
  test::WriteFile(dir_ / "MASTER" / "sim40318.sim", std::string(0x59800 - 0x8000, 'f'));
  EXPECT_EQ(Error(Job()), "(loaded)");

  // Moving Bank 1's 2048 bytes to 0x77C00 makes them run to 0x78400, past the protection address
  // 0x78000. From 0x7FC00 they would run past the last flash byte 0x7FFFF. A start of 0x4000 gets
  // the same "do not fit" refusal.
  UpdateJob job = Job();
  job.operations[2].startAddress = 0x77C00;
  EXPECT_NE(Error(job).find("protection sector"), std::string::npos) << Error(job);
  job.operations[2].startAddress = 0x7FC00;
  EXPECT_NE(Error(job).find("do not fit the flash"), std::string::npos) << Error(job);
  job.operations[2].startAddress = 0x4000;
  EXPECT_NE(Error(job).find("do not fit the flash"), std::string::npos) << Error(job);
  job.operations[2].startAddress = 0x68000;
  job.operations[2].memoryType = 1;
  EXPECT_NE(Error(job).find("memory type 1 is not supported"), std::string::npos) << Error(job);
}

// Two operations of the same name are told apart by their numbers (both used to be called "Bank 2").
TEST_F(LoadImagesTest, OverlappingImagesOfTheSameNameAreToldApart) {
  UpdateJob job = Job();
  // Bank 1's operation is given Bank 2's file and start address, so both ranges are equal. The
  // names also match, and the message tells the operations apart by their numbers 3 and 2.
  job.operations[2].startAddress = 0x59800;
  job.operations[2].fileName = job.operations[1].fileName;
  EXPECT_NE(Error(job).find("Operation 3 (Bank 2, 0x59800 to 0x5C0F0) shares flash sectors with operation 2 (Bank 2)"),
            std::string::npos)
      << Error(job);
}

// A Bank 1 that counts other BACnet points than Bank 2 holds (one file of an earlier compile) is refused
// before anything is sent.
TEST_F(LoadImagesTest, BanksOfDifferentCompilesAreRefused) {
  // Bank 1 counts 40 points while Bank 2 holds 5. The refusal quotes the counted number.
  WriteBanks(40, 5);
  EXPECT_NE(Error(Job()).find("do not belong together"), std::string::npos) << Error(Job());
  EXPECT_NE(Error(Job()).find("40"), std::string::npos) << Error(Job());
  WriteBanks(5, 5);
  EXPECT_EQ(Error(Job()), "(loaded)");
  // A job with only one of the two banks has no pair to check.
  UpdateJob onlyBank1 = Job();
  // Erasing index 1 removes Bank 2, leaving the firmware and Bank 1.
  onlyBank1.operations.erase(onlyBank1.operations.begin() + 1);
  WriteBanks(40, 5);
  EXPECT_EQ(Error(onlyBank1), "(loaded)");
}

TEST(UpdateJob, ALongTitleIsCutForShowing) {
  UpdateJob job;
  // An empty title is shown as "Ethernet Update". A title longer than 100 bytes is cut to its
  // first 100 bytes followed by "...".
  EXPECT_EQ(ShownTitle(job), "Ethernet Update");
  job.title = "Quorvane - KP40318 Ethernet Update";
  EXPECT_EQ(ShownTitle(job), job.title);
  job.title = std::string(900 * 1024, 'x');
  EXPECT_EQ(ShownTitle(job), std::string(100, 'x') + "...");
  // A two-byte character across the cut is left out whole.
  job.title = std::string(99, 'x') + "\xC3\xBC" + "tail";
  // Ninety-nine bytes plus the two-byte character would come to 101, so the character is dropped
  // whole and only the 99 x's are kept.
  EXPECT_EQ(ShownTitle(job), std::string(99, 'x') + "...");
}

}  // namespace
}  // namespace kp::updater
