// The updater's job file: the exact text, the operations for every combination of the four boxes, the
// atomic write.
#include "update_device/JobFile.h"

#include <gtest/gtest.h>

#include <pugixml.hpp>
#include <vector>

#include "support/TempDir.h"

namespace kp::test {
namespace {

// A job with the address and both folders set. The four boxes keep their defaults, which the first
// test shows give three operations.
UpdateJob SampleJob() {
  UpdateJob job;
  job.ipAddress = "192.168.2.205";
  job.masterDir = "/opt/kp/MASTER";
  job.projectDir = "/opt/kp/PROJECTS/Plant";
  return job;
}

// Builds one Operation element in the exact order and spelling the writer must produce. Only the
// file, start address, bank, read-back, write flag, address and go-to-app values vary; every other
// child is fixed.
std::string Operation(const std::string& file, const char* start, const char* bank, const char* readBack,
                      const char* writeCss, const char* addressCss, const char* goToApp) {
  return std::string("<Operation><Ope_Protection_Enabled/><Ope_GoToBoot_Before>0</Ope_GoToBoot_Before>") +
         "<Ope_GoToApp_Before>0</Ope_GoToApp_Before><Ope_IP_Address/><Ope_Port>2008</Ope_Port>" +
         "<Ope_Port_Sec>2007</Ope_Port_Sec><Ope_Erase_Memory>0</Ope_Erase_Memory><Ope_FileName>" + file +
         "</Ope_FileName><Ope_Start_Address>" + start + "</Ope_Start_Address><Ope_Memory_Type>0</Ope_Memory_Type>" +
         "<Ope_Bank_Type>" + bank + "</Ope_Bank_Type><Ope_Read_Back>" + readBack + "</Ope_Read_Back>" +
         "<Ope_Write_CSS>" + writeCss + "</Ope_Write_CSS><Ope_Address_CSS>" + addressCss + "</Ope_Address_CSS>" +
         "<Ope_Command_CSS>0x0B</Ope_Command_CSS><Ope_GoToApp_After>" + goToApp + "</Ope_GoToApp_After></Operation>";
}

TEST(JobFile, InitialBoxesGiveTheExactTextWithThreeOperations) {
  // The firmware from the master folder comes first, then bank2 and bank1 from the project's bin
  // folder. Only the last operation returns to the application.
  const std::string expected =
      "<Ethernet_Update><Version>1000</Version><Title>Quorvane - KP40318 Ethernet Update</Title>"
      "<IP_Address_Dev>192.168.2.205</IP_Address_Dev><Application_Port>10000</Application_Port>"
      "<Boot_Port>2008</Boot_Port><Boot_Port_Sec>2007</Boot_Port_Sec><Address_Protection>0x78000"
      "</Address_Protection><Protections><Protection>0x108</Protection><Protection>0x109</Protection>"
      "</Protections><Operations>" +
      Operation("/opt/kp/MASTER/sim40318.sim", "0x8000", "1", "1", "1", "0x78100", "0") +
      Operation("/opt/kp/PROJECTS/Plant/bin/bank2.bin", "0x59800", "2", "1", "0", "0x50100", "0") +
      Operation("/opt/kp/PROJECTS/Plant/bin/bank1.bin", "0x68000", "2", "1", "0", "0x50100", "1") +
      "</Operations></Ethernet_Update>";
  EXPECT_EQ(JobFileText(SampleJob()), expected);
}

// One Operation as read back: the file it writes, whether it reads back, whether the converter returns to
// its application afterwards.
struct Op {
  std::string file;
  std::string readBack;
  std::string goToAppAfter;
  bool operator==(const Op&) const = default;
};

// Parses the text and checks that each child of Operations is an Operation with sixteen children,
// then reads three of those children.
std::vector<Op> OperationsOf(const std::string& text) {
  pugi::xml_document doc;
  EXPECT_TRUE(doc.load_string(text.c_str()));
  std::vector<Op> ops;
  for (const pugi::xml_node op : doc.child("Ethernet_Update").child("Operations").children()) {
    EXPECT_STREQ(op.name(), "Operation");
    EXPECT_EQ(std::distance(op.children().begin(), op.children().end()), 16);
    ops.push_back({op.child("Ope_FileName").text().get(), op.child("Ope_Read_Back").text().get(),
                   op.child("Ope_GoToApp_After").text().get()});
  }
  return ops;
}

TEST(JobFile, OperationsFollowTheFourBoxes) {
  const std::string firmware = "/opt/kp/MASTER/sim40318.sim";
  const std::string bank2 = "/opt/kp/PROJECTS/Plant/bin/bank2.bin";
  const std::string bank1 = "/opt/kp/PROJECTS/Plant/bin/bank1.bin";
  struct Case {
    bool firmware, readFirmware, configuration, readConfiguration;
    std::vector<Op> expected;
  };
  // The go-to-app flag lands on whichever operation comes last: bank1 when the configuration is
  // written, otherwise the firmware. Each read-back box sets only its own operations, and the
  // configuration box adds both banks, bank2 before bank1. With neither firmware nor configuration
  // ticked, the list is empty whatever the read-back boxes say.
  const std::vector<Case> cases = {
      {true, true, true, true, {{firmware, "1", "0"}, {bank2, "1", "0"}, {bank1, "1", "1"}}},
      {true, false, true, true, {{firmware, "0", "0"}, {bank2, "1", "0"}, {bank1, "1", "1"}}},
      {true, true, true, false, {{firmware, "1", "0"}, {bank2, "0", "0"}, {bank1, "0", "1"}}},
      {true, false, true, false, {{firmware, "0", "0"}, {bank2, "0", "0"}, {bank1, "0", "1"}}},
      {true, true, false, true, {{firmware, "1", "1"}}},
      {true, false, false, true, {{firmware, "0", "1"}}},
      {false, true, true, true, {{bank2, "1", "0"}, {bank1, "1", "1"}}},
      {false, true, true, false, {{bank2, "0", "0"}, {bank1, "0", "1"}}},
      {false, true, false, true, {}},
      {false, false, false, false, {}},
  };
  for (const Case& c : cases) {
    UpdateJob job = SampleJob();
    job.firmware = c.firmware;
    job.readBackFirmware = c.readFirmware;
    job.configuration = c.configuration;
    job.readBackConfiguration = c.readConfiguration;
    const std::string text = JobFileText(job);
    SCOPED_TRACE(text);
    EXPECT_EQ(OperationsOf(text), c.expected);
    // Whatever is ticked: both protection words, the fixed head.
    EXPECT_NE(text.find("<Protections><Protection>0x108</Protection><Protection>0x109</Protection></Protections>"),
              std::string::npos);
    // rfind from position 0 checks that the text starts with the fixed head.
    EXPECT_EQ(text.rfind("<Ethernet_Update><Version>1000</Version>", 0), 0U);
    if (c.expected.empty()) {
      // An empty list is written as a self-closed element.
      EXPECT_NE(text.find("<Operations/>"), std::string::npos);
    }
  }
}

TEST(JobFile, AddressIsWrittenAsTypedAndPathsInUtf8) {
  UpdateJob job = SampleJob();
  // The address goes into the text as typed, leading zeros included, rather than normalised.
  job.ipAddress = "192.168.002.205";
  job.configuration = false;
  // A non-ASCII letter and an ampersand: the path must come out as UTF-8 bytes, with the ampersand
  // escaped as &amp;.
  job.masterDir = std::filesystem::path(u8"/opt/k\u00e4p & co/MASTER");
  const std::string text = JobFileText(job);
  EXPECT_NE(text.find("<IP_Address_Dev>192.168.002.205</IP_Address_Dev>"), std::string::npos) << text;
  EXPECT_NE(text.find("<Ope_FileName>/opt/k\xC3\xA4p &amp; co/MASTER/sim40318.sim</Ope_FileName>"), std::string::npos)
      << text;
}

TEST(JobFile, WriteReplacesTheFileInTheProgramFolder) {
  TempDir dir;
  // An older file longer than the new text shows that the write replaces it whole and leaves no
  // tail of the old content.
  WriteFile(dir / "Ethernet_Update.xml", "an older job that is much longer than the new one ...........");
  UpdateJob job = SampleJob();
  job.firmware = false;
  // nullopt means the write succeeded; a failure comes back as a message.
  ASSERT_EQ(WriteJobFile(job, dir.Path()), std::nullopt);
  EXPECT_EQ(JobFilePath(dir.Path()), dir / "Ethernet_Update.xml");
  EXPECT_EQ(ReadFile(dir / "Ethernet_Update.xml"), JobFileText(job));
}

TEST(JobFile, AMissingProgramFolderIsAnError) {
  TempDir dir;
  // The missing folder is not created, and the error message names the job file.
  const auto error = WriteJobFile(SampleJob(), dir / "missing");
  ASSERT_TRUE(error.has_value());
  EXPECT_NE(error->find("Ethernet_Update.xml"), std::string::npos) << *error;
}

}  // namespace
}  // namespace kp::test
