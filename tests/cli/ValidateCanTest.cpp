/*
 * Runs the validate command on a temporary folder of CAN files and checks its stdout, stderr and
 * exit codes. The root element of each frame file picks its rules: the Transmit_Frames and
 * Receive_Frames access layout, or the BACnet_Master_to_CAN_Send and BACnet_Master_to_CAN_Receive
 * frame-list layout. Info files are matched row by row with the frames of their list and checked
 * for exchange-memory clashes. Rule errors go to stdout with exit 1, load failures go to stderr
 * with exit 2, and notes about dropped rows go to stderr without failing.
 */
#include <gtest/gtest.h>

#include "family/can/CanAccess.h"
#include "family/can/CanFrames.h"
#include "support/CliRun.h"
#include "support/TempDir.h"

namespace kp {
namespace {

// Marks bytes 3 to 8 of an info row as -1. The clash tests show that such bytes take no
// exchange-memory position.
const std::string kNone6 = "B3=\"-1\" B4=\"-1\" B5=\"-1\" B6=\"-1\" B7=\"-1\" B8=\"-1\"";

class CliValidateCan : public testing::Test {
 protected:
  test::CliResult Validate() { return test::RunKp({"validate", dir.Path().string()}); }
  void Write(const char* name, const std::string& text) { test::WriteFile(dir / name, text); }
  // A receive frame list of frames with Dimension 2.
  void WriteReceiveFrames(const std::vector<std::string>& cobIds) {
    std::string rows;
    for (const std::string& cobId : cobIds) {
      // Every frame is 11-bit with Dimension 2, so only B1 and B2 of its info row count.
      rows += "<row Cob_Id=\"" + cobId + "\" Type=\"2.0A (11 bits)\" Dimension=\"2\" TimeOut=\"0\" Mnemonic=\"\"/>";
    }
    Write("CAN_Receive_Frames.xml",
          "<BACnet_Master_to_CAN_Receive><Receive_Frames>" + rows + "</Receive_Frames></BACnet_Master_to_CAN_Receive>");
  }

  test::TempDir dir;
};

TEST_F(CliValidateCan, TheRootElementDecidesWhichRulesApply) {
  // The same CobID passes in a 29-bit access row and fails in an 11-bit frame-list row.
  Write("CAN_Send_Frames.xml",
        "<Transmit_Frames><row Enable=\"Y\" COBID=\"536870911\" CAN_Type=\"2.0B (29 bits)\" Dim=\"1\" OnChange=\"Y\" "
        "OnTimer=\"N\" Time=\"\" Byte1=\"None\" Byte2=\"\" Byte3=\"\" Byte4=\"\" Byte5=\"\" Byte6=\"\" Byte7=\"\" "
        "Byte8=\"\" Mnemonic=\"\"/></Transmit_Frames>");
  Write("CAN_Receive_Frames.xml",
        "<Receive_Frames><row Enable=\"Y\" COBID=\"7\" CAN_Type=\"2.0A (11 bits)\" Dim=\"3\" TimeOut=\"0\" Byte1=\"1\" "
        "Byte2=\"2\" Byte3=\"5000\" Byte4=\"\" Byte5=\"\" Byte6=\"\" Byte7=\"\" Byte8=\"\" Mnemonic=\"\"/>"
        "</Receive_Frames>");
  test::CliResult run = Validate();
  EXPECT_EQ(run.code, 1) << run.err;
  EXPECT_EQ(run.out, "CAN_Receive_Frames.xml: Error row 1!! Byte3 must be between 0 and 1439 or None\n");

  // The same CobID in the frame-list layout with an 11-bit type fails against 0 to 2047. The valid
  // receive list keeps that file silent.
  Write("CAN_Send_Frames.xml",
        "<BACnet_Master_to_CAN_Send><Send_Frames><row Cob_Id=\"536870911\" Type=\"2.0A (11 bits)\" Dimension=\"1\" "
        "Send_Type=\"On Timer\" Timer_Send=\"10\" Mnemonic=\"\"/></Send_Frames></BACnet_Master_to_CAN_Send>");
  WriteReceiveFrames({"1", "2"});
  run = Validate();
  EXPECT_EQ(run.code, 1) << run.err;
  EXPECT_EQ(run.out, "CAN_Send_Frames.xml: Error row 1!! CobID must be between 0 and 2047\n");
  EXPECT_EQ(run.err, "");
}

TEST_F(CliValidateCan, AFileOfNeitherLayoutIsUnreadable) {
  Write("CAN_Receive_Frames.xml", "<Something/>");
  const test::CliResult run = Validate();
  EXPECT_EQ(run.code, 2);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "kp40318: Cannot load " + (dir / "CAN_Receive_Frames.xml").string() +
                         ": the root element is Something, not BACnet_Master_to_CAN_Receive: the file holds another "
                         "layout\n");
}

TEST_F(CliValidateCan, InfoFilesAreCheckedForClashesWithTheFramesOfTheirList) {
  // Info rows pair with frames in list order: row 1 goes with CobID 100 and row 2 with CobID 200.
  WriteReceiveFrames({"100", "200"});
  // Byte 3 of the first frame is beyond its Dimension: its position is not taken, so no clash there.
  Write("CAN_Receive_Info.xml",
        "<CAN_Receive_Frames_Info><row B1=\"-1\" B2=\"10\" B3=\"11\" B4=\"-1\" B5=\"-1\" "
        "B6=\"-1\" B7=\"-1\" B8=\"-1\"/><row B1=\"11\" B2=\"-1\" " +
            kNone6 + "/></CAN_Receive_Frames_Info>");
  // Frame 100 takes byte 10 through B2, its B3 lies beyond Dimension 2, and frame 200 takes byte
  // 11, so nothing clashes.
  test::CliResult run = Validate();
  EXPECT_EQ(run.code, 0) << run.out << run.err;

  // Now frame 200's B1 also points at byte 10, which frame 100's B2 already holds, giving exit 1
  // and one clash line.
  Write("CAN_Receive_Info.xml", "<CAN_Receive_Frames_Info><row B1=\"-1\" B2=\"10\" " + kNone6 +
                                    "/><row B1=\"10\" B2=\"-1\" " + kNone6 + "/></CAN_Receive_Frames_Info>");
  run = Validate();
  EXPECT_EQ(run.code, 1);
  EXPECT_EQ(run.out,
            "CAN_Receive_Info.xml: Error!! Exchange memory byte 10 of CobID 200, Byte 1 is already used by CobID 100, "
            "Byte 2\n");

  // A line break in a message (here inside a Cob-ID) is printed as one blank.
  WriteReceiveFrames({"100", "2&#13;&#10;00"});
  run = Validate();
  EXPECT_EQ(run.out,
            "CAN_Receive_Frames.xml: Error row 2!! CobID must be an integer\n"
            "CAN_Receive_Info.xml: Error!! Exchange memory byte 10 of CobID 2 00, Byte 1 is already used by CobID "
            "100, Byte 2\n");
}

TEST_F(CliValidateCan, AnInfoFileWithoutItsFrameListLayoutIsUnreadableAndNotesAreReported) {
  // The send list is in the access layout while its info file exists, so loading fails with exit
  // 2.
  Write("CAN_Send_Frames.xml", "<Transmit_Frames/>");
  Write("CAN_Send_Info.xml", "<CAN_Send_Frames_Info/>");
  test::CliResult run = Validate();
  EXPECT_EQ(run.code, 2);
  EXPECT_EQ(run.err, "kp40318: Cannot load " + (dir / "CAN_Send_Frames.xml").string() +
                         ": the root element is Transmit_Frames, not BACnet_Master_to_CAN_Send: the file holds "
                         "another layout\n");

  // With no frame list, the info row belongs to no frame. It is only noted on stderr, and validate
  // still exits 0.
  std::filesystem::remove(dir / "CAN_Send_Frames.xml");
  Write("CAN_Send_Info.xml", "<CAN_Send_Frames_Info><row B1=\"-1\" B2=\"-1\" " + kNone6 + "/></CAN_Send_Frames_Info>");
  run = Validate();
  EXPECT_EQ(run.code, 0);
  EXPECT_EQ(run.err, "kp40318: CAN_Send_Info.xml: " + (dir / "CAN_Send_Info.xml").string() +
                         ": row 1 and the rows after it belong to no frame of the list and were not loaded; saving "
                         "drops them\n");
}

}  // namespace
}  // namespace kp
