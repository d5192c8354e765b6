#include <gtest/gtest.h>

#include "support/CliRun.h"
#include "support/TempDir.h"

namespace kp {
namespace {

// `kp40318 validate` on the files of the fieldbus editors: NMEA 2000, J1939, CANopen and DeviceNet.
class CliValidateFieldbus : public testing::Test {
 protected:
  test::CliResult Validate() { return test::RunKp({"validate", dir.Path().string()}); }
  void Write(const char* name, const std::string& xml) { test::WriteFile(dir / name, xml); }

  test::TempDir dir;
};

TEST_F(CliValidateFieldbus, ParameterGroupTablesPrintTheWindowsMessages) {
  Write("NMEA_2000_Receive.xml", "<Receive_NMEA_2000><row PGN=\"0x1FFFF\" SA=\"0\"/></Receive_NMEA_2000>");
  Write("NMEA_2000_Transmit.xml",
        "<Transmit_NMEA_2000><row Priority=\"1\" PGN=\"1\" SA=\"1\" TP_NByte=\"1440\"/></Transmit_NMEA_2000>");
  Write("J1939_Receive.xml", "<Receive_J1939><row DP=\"0\" PGN=\"$FFFF\" SA=\"239\"/></Receive_J1939>");
  // A missing Num Byte reads 8.
  Write("J1939_Transmit.xml", "<Transmit_J1939><row Priority=\"1\" DP=\"1\" PGN=\"1\" SA=\"255\"/></Transmit_J1939>");
  test::CliResult run = Validate();
  EXPECT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(run.out, "");

  Write("NMEA_2000_Receive.xml", "<Receive_NMEA_2000><row PGN=\"0x20000\" SA=\"0\"/></Receive_NMEA_2000>");
  Write("NMEA_2000_Transmit.xml",
        "<Transmit_NMEA_2000><row Priority=\"1\" PGN=\"1\" SA=\"1\" TP_NByte=\"1440\"/>"
        "<row Priority=\"1\" PGN=\"2\" SA=\"1\" TP_NByte=\"1\"/></Transmit_NMEA_2000>");
  Write("J1939_Transmit.xml",
        "<Transmit_J1939><row Priority=\"1\" DP=\"1\" PGN=\"1\" SA=\"255\" TP_NByte=\"0\"/></Transmit_J1939>");
  run = Validate();
  EXPECT_EQ(run.code, 1);
  EXPECT_EQ(run.out,
            "NMEA_2000_Receive.xml: Error in row 1!! PGN must be between 0x00000 and 0x1FFFF\n"
            "NMEA_2000_Transmit.xml: Error!! Too many bytes of data, the max number is 1440\n"
            "J1939_Transmit.xml: Error in row 1!! Num Byte must be between 1 and 1440\n");
  EXPECT_EQ(run.err, "");

  Write("J1939_Receive.xml", "<Receive_J1939><row");
  run = Validate();
  EXPECT_EQ(run.code, 2);
  EXPECT_NE(run.err.find("J1939_Receive.xml"), std::string::npos) << run.err;
}

}  // namespace
}  // namespace kp
