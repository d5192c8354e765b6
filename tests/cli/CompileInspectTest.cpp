// kp40318 compile and kp40318 inspect: output, exit codes, files written, and the round trip between them.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "compiler/ProjectFixture.h"
#include "support/CliRun.h"
#include "support/TempDir.h"

namespace kp::test {
namespace {

bool Exists(const std::filesystem::path& path) { return std::filesystem::exists(path); }

TEST(CliCompile, FolderWithoutFilesPrintsTheSummaryAndCreatesTheBinFolder) {
  TempDir dir;
  // An empty temporary folder compiles with the defaults. The bin folder does not exist
  // beforehand, so compile must create it.
  const CliResult run = RunKp({"compile", dir.Path().string()});
  ASSERT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(run.err, "");
  const std::string bin = (dir / "bin").string();
  // The summary is compared exactly, so any change to the default bank 1 contents changes the
  // checksum line and fails this test.
  EXPECT_EQ(run.out,
            "Bank type: 0 (BACnet/IP)\n"
            "KNX points: 0\n"
            "BACnet points: 0\n"
            "Bank 1 checksum: 0x0000127A\n" +
                bin + "/bank1.bin: 2048 bytes\n" + bin + "/bank2.bin: 10240 bytes\n");
  EXPECT_EQ(ReadFile(dir / "bin" / "bank1.bin").size(), 2048U);
  // With no points at all, bank 2 is 10240 zero bytes.
  EXPECT_EQ(ReadFile(dir / "bin" / "bank2.bin"), std::string(10240, '\0'));
}

TEST(CliCompile, ReportsPointsAndRowsLeftOut) {
  TempDir dir;
  WriteSampleProject(dir.Path());
  WriteKnxAccess(dir.Path(), std::vector<Attributes>(514, KnxRow()));
  WriteBacnetAccess(dir.Path(),
                    {BacnetReadRow({{"Destination_Length", "M8"}, {"Destination_Address", "1,2,3,4,5,6,7,8,9"}})}, {});
  const CliResult run = RunKp({"compile", dir.Path().string()});
  ASSERT_EQ(run.code, 0) << run.err;
  EXPECT_NE(run.out.find("KNX points: 512\nBACnet points: 1\n"), std::string::npos) << run.out;
  // 10288 = 10240 + 48 for the single BACnet entry. Bank 2 in the sample project is 10480 = 10240
  // + 5 × 48 for five entries.
  EXPECT_NE(run.out.find("/bank2.bin: 10288 bytes\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("KNX point table: 2 rows left out; the converter holds 512 KNX points.\n"), std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("BACnet point table: 1 row with more than eight destination address values"),
            std::string::npos)
      << run.out;
}

TEST(CliCompile, BankTypeOutside0To2WritesBothFilesAndEndsWith3) {
  TempDir dir;
  // BACnet_Master_Type 3 is outside 0 to 2. Compile still writes both bank files, then reports the
  // error on stderr and exits with 3.
  WriteParGen(dir.Path(), {{"BACnet_Master_Type", "3"}});
  const CliResult run = RunKp({"compile", dir.Path().string()});
  EXPECT_EQ(run.code, 3);
  EXPECT_NE(run.out.find("Bank type: 3 (not a valid bank type)\n"), std::string::npos) << run.out;
  EXPECT_EQ(run.err, "kp40318: Error with banks created! (bank type 3 is not 0, 1 or 2)\n");
  EXPECT_TRUE(Exists(dir / "bin" / "bank1.bin"));
  EXPECT_TRUE(Exists(dir / "bin" / "bank2.bin"));
}

TEST(CliCompile, AbandonedCompileWritesNothingAndEndsWith1) {
  TempDir dir;
  WriteBacnetAccess(dir.Path(), {BacnetReadRow()}, {});
  // Overwrites the access file that WriteBacnetAccess just wrote with one lacking the BACnet_Write
  // element, so loading fails.
  WriteFile(dir / "BACnet_Master_Access.xml", "<BACnet_Master_Access><BACnet_Read/></BACnet_Master_Access>");
  const CliResult run = RunKp({"compile", dir.Path().string()});
  EXPECT_EQ(run.code, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "kp40318: The configuration cannot be compiled: Cannot load " +
                         (dir / "BACnet_Master_Access.xml").string() +
                         ": the element BACnet_Write is missing. No bank file was written.\n");
  // An abandoned compile does not even create bin, unlike the empty-folder case, where bin
  // appears.
  EXPECT_FALSE(Exists(dir / "bin"));
}

// A configuration file that is a link leading nowhere is not taken for a missing file (which would compile
// the defaults): compile and validate give one answer, and nothing is written.
TEST(CliCompile, LinksThatLeadNowhereAreRefusedByCompileAndValidateAlike) {
  // Each case has a label for failure messages, a function that builds the links inside the test
  // folder, and a substring both commands must print.
  struct Case {
    const char* what;
    void (*make)(const std::filesystem::path& dir);
    const char* says;
  };
  const std::vector<Case> cases = {
      {"dangling link",
       [](const std::filesystem::path& dir) { std::filesystem::create_symlink(dir / "gone.xml", dir / "ParGen.xml"); },
       "ParGen.xml: the file is missing: it is a symbolic link to "},
      {"loop of links",
       [](const std::filesystem::path& dir) {
         // Two relative links pointing at each other form a loop. Their targets resolve inside the
         // folder that holds them.
         std::filesystem::create_symlink("KNX_SetAccess.xml", dir / "ParGen.xml");
         std::filesystem::create_symlink("ParGen.xml", dir / "KNX_SetAccess.xml");
       },
       "ParGen.xml: the file cannot be read (it is a loop of symbolic links)"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    c.make(dir.Path());
    const CliResult compile = RunKp({"compile", dir.Path().string()});
    // Compile refuses with 1 and writes no bank file. Validate on the same folder gives 2, and
    // both must carry the same message.
    EXPECT_EQ(compile.code, 1) << c.what << compile.out;
    EXPECT_NE(compile.err.find(c.says), std::string::npos) << c.what << ": " << compile.err;
    EXPECT_FALSE(Exists(dir / "bin" / "bank1.bin")) << c.what;
    const CliResult validate = RunKp({"validate", dir.Path().string()});
    EXPECT_EQ(validate.code, 2) << c.what << validate.out;
    EXPECT_NE(validate.err.find(c.says), std::string::npos) << c.what << ": " << validate.err;
  }
}

TEST(CliCompile, BadArgumentsEndWith2) {
  TempDir dir;
  // Missing folder argument, a folder that does not exist, and an extra argument, in that order.
  // args.size() in the failure output tells the three apart.
  for (const std::vector<std::string>& args : {std::vector<std::string>{"compile"},
                                               {"compile", (dir / "missing").string()},
                                               {"compile", dir.Path().string(), "extra"}}) {
    const CliResult run = RunKp(args);
    EXPECT_EQ(run.code, 2) << args.size();
    EXPECT_EQ(run.out, "");
  }
  // ParGen.xml is written first, so the path exists but is a file, and compile still wants a
  // folder.
  const CliResult file = RunKp({"compile", WriteFile(dir / "ParGen.xml", "<Par_Gen/>").string()});
  EXPECT_EQ(file.code, 2) << "a file is not a configuration folder";
}

// Each test gets a fresh TempDir holding the sample project, compiled once in SetUp. The ASSERT
// there stops the test when that compile fails, so no test inspects missing bank files.
class CliInspect : public testing::Test {
 protected:
  void SetUp() override {
    WriteSampleProject(dir.Path());
    const CliResult run = RunKp({"compile", dir.Path().string()});
    ASSERT_EQ(run.code, 0) << run.err;
  }
  std::string Bank(const char* name) const { return (dir / "bin" / name).string(); }
  TempDir dir;
};

TEST_F(CliInspect, Bank1InAnEngineersTerms) {
  const CliResult run = RunKp({"inspect", Bank("bank1.bin")});
  ASSERT_EQ(run.code, 0) << run.err;
  // Compiling the same folder again gives the summary holding the checksum. The comparison below
  // relies on compile producing the same image each time.
  const auto checksum = RunKp({"compile", dir.Path().string()}).out;
  // Everything before the checksum line must be exactly these two header lines, with the file path
  // as given on the command line.
  EXPECT_EQ(run.out.substr(0, run.out.find("Checksum: ")),
            "File: " + Bank("bank1.bin") + "\nImage: Bank 1, 2048 bytes\n");
  for (const char* line :
       {"IP address: 10.1.2.3\n", "Subnet mask: 255.255.0.0\n", "Gateway: 10.1.0.254\n", "BACnet/IP UDP port: 47808\n",
        "Application port: 10000\n", "Device name: \"plant-7\"\n", "Device instance: 4711\n",
        "Polling time-out: 3000 ms\n", "Serial baud rate: 19200 bit/s (copy 19200 bit/s)\n",
        "Serial parity: 0 (none) (copy 0)\n", "MS/TP MAC address: 0\n", "MS/TP max master: 127\n",
        "KNX individual address: 1.1.200 (0x11C8)\n", "KNX points: 3\n", "BACnet points: 5\n",
        "BACnet table address: 0x5C000\n", "Bank 2 address: 0x59800 (copy 0x59800)\n", "Fixed values: as expected\n"}) {
    EXPECT_NE(run.out.find(line), std::string::npos) << line << run.out;
  }
  // The first "0x" in the compile summary is on its checksum line, and 10 characters take "0x"
  // plus eight hex digits.
  const std::string printed = checksum.substr(checksum.find("0x"), 10);
  EXPECT_NE(run.out.find("Checksum: " + printed + " (matches the image)\n"), std::string::npos) << run.out;
}

TEST_F(CliInspect, Bank2ListsEveryEntryInUse) {
  const CliResult run = RunKp({"inspect", Bank("bank2.bin")});
  ASSERT_EQ(run.code, 0) << run.err;
  // The exact listing shows only the three KNX entries in use out of 512. The 10480-byte size is
  // 10240 plus 48 bytes for each of the five BACnet entries.
  EXPECT_EQ(run.out,
            "File: " + Bank("bank2.bin") +
                "\n"
                "Image: Bank 2, 10480 bytes\n"
                "KNX entries in use: 3 of 512\n"
                "BACnet entries: 5\n"
                "KNX 1: APCI Write (128), priority Low (3), source 1.1.10, destination 1/0/1 (group), position byte "
                "5, length 2 bytes, no timer, format None, flags on change, group destination\n"
                "KNX 2: APCI Read (0), priority System (0), source 1.1.10, destination 1.1.5 (individual), position "
                "byte 10 bit 3, length 1 bit, no timer, format None, flags retest, bit mode\n"
                "KNX 3: APCI Write (128), priority Low (3), source 1.1.10, destination 2/1/44 (group), position byte "
                "20, length 2 bytes, poll time 5000 ms, format Float to Int, flags on change, extended frame, "
                "group destination\n"
                "BACnet 1: ReadProperty (12), device 192.168.1.20, object Analog Input (0) instance 3, property "
                "Present Value (85), 4 bytes at position byte 0 bit 0, poll time 1000 ms, max error 0, flags "
                "BACnet/IP, destination not routed (network 1, length 1, address 0)\n"
                "BACnet 2: ReadProperty (12), device 192.168.1.20, object Binary Input (3) instance 12, property "
                "Present Value (85), 1 byte at position byte 4 bit 3, poll time 2000 ms, max error 0, flags "
                "BACnet/IP, destination not routed (network 1, length 1, address 0)\n"
                "BACnet 3: ReadProperty (12), device 192.168.1.20, object 200 instance 3, property Units (117), 4 "
                "bytes at position byte 8 bit 0, poll time 1000 ms, max error 0, flags BACnet/IP, destination routed "
                "(network 5, length 6, address 0A 00 00 05 BA C0 (10.0.0.5:47808))\n"
                "BACnet 4: WriteProperty (15), device 192.168.1.21, object Analog Value (2) instance 7, property "
                "Present Value (85), data type Real (4), priority 8, 4 bytes at position byte 4 bit 0, no timer, max "
                "error 0, flags BACnet/IP, write on change, destination not routed (network 1, length 1, address "
                "0)\n"
                "BACnet 5: WriteProperty (15), device 192.168.1.21, object Binary Value (5) instance 7, property "
                "Present Value (85), data type Enumerated (9), priority 8, 4 bytes at position byte 12 bit 0, poll "
                "time 60000 ms, max error 0, flags BACnet/IP, destination not routed (network 1, length 1, address "
                "0)\n");
}

// The JSON output holds the same fields as the text output. Names the output does not give come
// out as null: object type 200 has no name, and read entries have no data type.
TEST_F(CliInspect, JsonCarriesTheSameContent) {
  const CliResult one = RunKp({"inspect", Bank("bank1.bin"), "--json"});
  ASSERT_EQ(one.code, 0) << one.err;
  const auto bank1 = nlohmann::json::parse(one.out);
  EXPECT_EQ(bank1["image"], "bank1");
  EXPECT_EQ(bank1["size"], 2048);
  EXPECT_EQ(bank1["checksum"]["matches"], true);
  EXPECT_EQ(bank1["checksum"]["stored"], bank1["checksum"]["computed"]);
  EXPECT_EQ(bank1["ipAddress"], "10.1.2.3");
  EXPECT_EQ(bank1["gateway"], "10.1.0.254");
  EXPECT_EQ(bank1["gatewayUsed"], true);
  EXPECT_EQ(bank1["deviceName"], "plant-7");
  EXPECT_EQ(bank1["serialBaudRate"], 19200);
  EXPECT_EQ(bank1["knxIndividualAddress"], "1.1.200");
  EXPECT_EQ(bank1["knxPointCount"], 3);
  EXPECT_EQ(bank1["bacnetPointCount"], 5);
  EXPECT_EQ(bank1["bank2Address"], 0x59800);
  // An empty array, not null, means every fixed value was as expected.
  EXPECT_EQ(bank1["unexpectedFixedOffsets"], nlohmann::json::array());

  const CliResult two = RunKp({"inspect", Bank("bank2.bin"), "--json"});
  ASSERT_EQ(two.code, 0) << two.err;
  const auto bank2 = nlohmann::json::parse(two.out);
  EXPECT_EQ(bank2["image"], "bank2");
  EXPECT_EQ(bank2["knxEntriesInUse"], 3);
  ASSERT_EQ(bank2["knx"].size(), 3U);
  EXPECT_EQ(bank2["knx"][0]["source"], "1.1.10");
  EXPECT_EQ(bank2["knx"][0]["destination"], "1/0/1");
  EXPECT_EQ(bank2["knx"][0]["apciName"], "Write");
  EXPECT_EQ(bank2["knx"][1]["bitMode"], true);
  EXPECT_EQ(bank2["knx"][1]["positionByte"], 10);
  EXPECT_EQ(bank2["knx"][1]["positionBit"], 3);
  EXPECT_EQ(bank2["knx"][1]["destinationIsGroup"], false);
  EXPECT_EQ(bank2["knx"][2]["pollTimeMs"], 5000);
  EXPECT_EQ(bank2["knx"][2]["format"], "Float to Int");
  ASSERT_EQ(bank2["bacnet"].size(), 5U);
  EXPECT_EQ(bank2["bacnet"][0]["device"], "192.168.1.20");
  EXPECT_EQ(bank2["bacnet"][0]["objectTypeName"], "Analog Input");
  EXPECT_EQ(bank2["bacnet"][0]["propertyName"], "Present Value (85)");
  EXPECT_EQ(bank2["bacnet"][0]["dataTypeName"], nullptr);
  EXPECT_EQ(bank2["bacnet"][2]["objectTypeName"], nullptr);
  EXPECT_EQ(bank2["bacnet"][2]["routed"], true);
  EXPECT_EQ(bank2["bacnet"][2]["destinationAddress"], "0A 00 00 05 BA C0 (10.0.0.5:47808)");
  EXPECT_EQ(bank2["bacnet"][3]["dataTypeName"], "Real");
  EXPECT_EQ(bank2["bacnet"][3]["flagNames"], (nlohmann::json{"BACnet/IP", "write on change"}));
}

TEST_F(CliInspect, FilesThatAreNoBankImagesEndWith1) {
  std::string bank1 = ReadFile(Bank("bank1.bin"));
  // Byte 100 holds a fixed value, so one change triggers both the checksum mismatch and the
  // fixed-value report. Exit is 1, but the report is still printed to stdout, in both text and
  // JSON mode.
  bank1[100] = 1;
  const auto tampered = WriteFile(dir / "tampered.bin", bank1);
  const CliResult run = RunKp({"inspect", tampered.string()});
  EXPECT_EQ(run.code, 1);
  EXPECT_NE(run.out.find("MISMATCH"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("Fixed values: unexpected values at record offsets 100\n"), std::string::npos) << run.out;
  EXPECT_NE(run.err.find("the checksum does not match"), std::string::npos) << run.err;
  EXPECT_EQ(RunKp({"inspect", tampered.string(), "--json"}).code, 1);

  // 4000 bytes matches no bank size. This is rejected before any report, so stdout stays empty.
  const auto odd = WriteFile(dir / "odd.bin", std::string(4000, 'x'));
  const CliResult wrongSize = RunKp({"inspect", odd.string()});
  EXPECT_EQ(wrongSize.code, 1);
  EXPECT_EQ(wrongSize.out, "");
  EXPECT_NE(wrongSize.err.find("is not a bank file: 4000 bytes"), std::string::npos) << wrongSize.err;

  // Zeros sized for 1025 BACnet entries after the 10240-byte base exceed every bank image size the
  // reader accepts.
  const auto large = WriteFile(dir / "large.bin", std::string(10240 + 48 * 1025, '\0'));
  const CliResult tooLarge = RunKp({"inspect", large.string()});
  EXPECT_EQ(tooLarge.code, 1);
  EXPECT_NE(tooLarge.err.find("larger than any bank image"), std::string::npos) << tooLarge.err;

  // A path that cannot be read as a file, or a missing argument, is exit 2, while readable files
  // that are not valid images are exit 1.
  EXPECT_EQ(RunKp({"inspect", (dir / "none.bin").string()}).code, 2);
  EXPECT_EQ(RunKp({"inspect", dir.Path().string()}).code, 2) << "a folder cannot be read as a file";
  EXPECT_EQ(RunKp({"inspect"}).code, 2);
}

TEST_F(CliInspect, TheInstalledProgramCompilesAndInspects) {
  const std::string kp = std::string(KP_BIN_DIR) + "/kp40318";
  // RunProcess takes a shell command line, so the folder is single-quoted to keep spaces in
  // temporary paths together.
  const CliResult compiled = RunProcess(kp + " compile '" + dir.Path().string() + "'");
  EXPECT_EQ(compiled.code, 0);
  EXPECT_NE(compiled.out.find("KNX points: 3\n"), std::string::npos);
  const CliResult inspected = RunProcess(kp + " inspect '" + Bank("bank2.bin") + "' --json");
  EXPECT_EQ(inspected.code, 0);
  EXPECT_EQ(nlohmann::json::parse(inspected.out)["bacnetEntries"], 5);
  // stderr is discarded by the shell, and only the exit code of a missing folder is checked.
  EXPECT_EQ(RunProcess(kp + " compile '" + (dir / "missing").string() + "' 2>/dev/null").code, 2);
}

}  // namespace
}  // namespace kp::test
