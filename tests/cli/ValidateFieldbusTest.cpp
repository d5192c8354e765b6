/*
 * Runs `validate` on the files of the NMEA 2000, J1939, CANopen and DeviceNet editors in a
 * temporary folder, and compares the printed messages and exit codes. Write replaces one file in
 * place, so a test can change one file while the others from earlier steps stay and are checked
 * again. A failing check gives exit 1 with one message line per file on standard output. A file
 * that cannot be read gives exit 2, with the fault on standard error. The DeviceNet offset file is
 * checked against the slaves listed in the network file.
 */
#include <gtest/gtest.h>

#include "support/CliRun.h"
#include "support/TempDir.h"

namespace kp {
namespace {

// `kp40318 validate` on the files of the fieldbus editors: NMEA 2000, J1939, CANopen and DeviceNet.
class CliValidateFieldbus : public testing::Test {
 protected:
  test::CliResult Validate() { return test::RunKp({"validate", dir.Path().string()}); }
  // Overwrites any earlier file of the same name.
  void Write(const char* name, const std::string& xml) { test::WriteFile(dir / name, xml); }

  test::TempDir dir;
};

TEST_F(CliValidateFieldbus, ParameterGroupTablesPrintTheWindowsMessages) {
  // 0x1FFFF is the top of the PGN range, so this row passes; 0x20000 below is one past it.
  Write("NMEA_2000_Receive.xml", "<Receive_NMEA_2000><row PGN=\"0x1FFFF\" SA=\"0\"/></Receive_NMEA_2000>");
  // TP_NByte 1440 is exactly the maximum total of data bytes.
  Write("NMEA_2000_Transmit.xml",
        "<Transmit_NMEA_2000><row Priority=\"1\" PGN=\"1\" SA=\"1\" TP_NByte=\"1440\"/></Transmit_NMEA_2000>");
  // The J1939 PGN is also accepted with a "$" hex prefix.
  Write("J1939_Receive.xml", "<Receive_J1939><row DP=\"0\" PGN=\"$FFFF\" SA=\"239\"/></Receive_J1939>");
  // A missing Num Byte reads 8.
  Write("J1939_Transmit.xml", "<Transmit_J1939><row Priority=\"1\" DP=\"1\" PGN=\"1\" SA=\"255\"/></Transmit_J1939>");
  test::CliResult run = Validate();
  EXPECT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(run.out, "");

  Write("NMEA_2000_Receive.xml", "<Receive_NMEA_2000><row PGN=\"0x20000\" SA=\"0\"/></Receive_NMEA_2000>");
  // Each row alone is in range, but together they hold 1440 + 1 = 1441 bytes, one past the total
  // of 1440; this gives a message for the whole table, without a row number.
  Write("NMEA_2000_Transmit.xml",
        "<Transmit_NMEA_2000><row Priority=\"1\" PGN=\"1\" SA=\"1\" TP_NByte=\"1440\"/>"
        "<row Priority=\"1\" PGN=\"2\" SA=\"1\" TP_NByte=\"1\"/></Transmit_NMEA_2000>");
  // An explicit 0 is below the minimum of 1, unlike a missing value, which reads 8.
  Write("J1939_Transmit.xml",
        "<Transmit_J1939><row Priority=\"1\" DP=\"1\" PGN=\"1\" SA=\"255\" TP_NByte=\"0\"/></Transmit_J1939>");
  run = Validate();
  EXPECT_EQ(run.code, 1);
  // J1939_Receive.xml still passes and prints nothing; the other messages follow in the order the
  // files are checked.
  EXPECT_EQ(run.out,
            "NMEA_2000_Receive.xml: Error in row 1!! PGN must be between 0x00000 and 0x1FFFF\n"
            "NMEA_2000_Transmit.xml: Error!! Too many bytes of data, the max number is 1440\n"
            "J1939_Transmit.xml: Error in row 1!! Num Byte must be between 1 and 1440\n");
  EXPECT_EQ(run.err, "");

  // Cut off inside a tag: the file cannot be loaded, so exit 2, and standard error names it.
  Write("J1939_Receive.xml", "<Receive_J1939><row");
  run = Validate();
  EXPECT_EQ(run.code, 2);
  EXPECT_NE(run.err.find("J1939_Receive.xml"), std::string::npos) << run.err;
}

TEST_F(CliValidateFieldbus, CanopenFilesAreCheckedTableByTableInHexadecimalToo) {
  // Index 0x2000 and SubIndex $FF pass in both hex spellings; with NByte 2, the text in Address_B3
  // draws no message, and this file is absent from the output.
  Write("CANopen_SDO_Server.xml",
        "<BACnet_Master_to_CANopen_SDO_Server><SDO_Read><row Index=\"0x2000\" SubIndex=\"$FF\" NByte=\"2\" "
        "Address_B1=\"0\" Address_B2=\"1439\" Address_B3=\"abc\"/></SDO_Read><SDO_Write/>"
        "</BACnet_Master_to_CANopen_SDO_Server>");
  // Index 0x0FFF is one below the minimum of 0x1000.
  Write("CANopen_SDO_Client.xml",
        "<BACnet_Master_to_CANopen_SDO_Client><SDO_Read/><SDO_Write><row Device_ID=\"1\" Index=\"0x0FFF\"/>"
        "</SDO_Write></BACnet_Master_to_CANopen_SDO_Client>");
  // Dimension 3 with only Address_B1 and Address_B2 given: the absent Address_B3 fails the 0 to
  // 1439 range check.
  Write("CANopen_PDO_Access.xml",
        "<BACnet_Master_to_CANopen_PDO_Access><Receive_PDO><row COB-ID=\"0x181\" Dimension=\"3\" "
        "Address_B1=\"0\" Address_B2=\"1\" TimeOut=\"0\"/></Receive_PDO><Transmit_PDO/>"
        "</BACnet_Master_to_CANopen_PDO_Access>");
  const test::CliResult run = Validate();
  EXPECT_EQ(run.code, 1);
  EXPECT_EQ(run.out,
            "CANopen_SDO_Client.xml: Error row 1!! [SDO Write] Index must be between 0x1000 and 0xFFFF\n"
            "CANopen_PDO_Access.xml: Error row 1!! [Receive PDO] Address Byte3 must be between 0 and 1439\n");
  EXPECT_EQ(run.err, "");
}

TEST_F(CliValidateFieldbus, DeviceNetOffsetsAreCheckedForOutputClashesOverTheNetworksSlaves) {
  // Slave ID 3 has one output byte and slave ID 4 has two.
  Write("DeviceNet_Master_Network.xml",
        "<DeviceNet_Master_Net><row ID=\"3\" NB_IN=\"1\" NB_OUT=\"1\" Mnemonic=\"\"/>"
        "<row ID=\"4\" NB_IN=\"0\" NB_OUT=\"2\" Mnemonic=\"\"/></DeviceNet_Master_Net>");
  // Each Nodo_DNET matches, in order, a slave of the network: the first node's output byte 0 and
  // the second node's output byte 1 both use offset 5, which gives the clash named below; "None"
  // uses no offset.
  Write("DeviceNet_Master_Define_Offset.xml",
        "<Define_Offset><Nodo_DNET><ByteIN><row Offset=\"5\" Mnemonic=\"\"/></ByteIN>"
        "<ByteOUT><row Offset=\"5\" Mnemonic=\"\"/></ByteOUT></Nodo_DNET>"
        "<Nodo_DNET><ByteIN/><ByteOUT><row Offset=\"None\" Mnemonic=\"\"/><row Offset=\"5\" Mnemonic=\"\"/>"
        "</ByteOUT></Nodo_DNET></Define_Offset>");
  test::CliResult run = Validate();
  EXPECT_EQ(run.code, 1);
  // The message's line break prints as one blank.
  EXPECT_EQ(run.out,
            "DeviceNet_Master_Define_Offset.xml: Error in ByteOUT! The same byte of BACnet Master is used in two "
            "bytes DeviceNet (First ID = 3 Byte = 0, Second ID = 4 Byte = 1)\n");

  // The network shrank to one slave: the second node is dropped and nothing clashes.
  Write("DeviceNet_Master_Network.xml",
        "<DeviceNet_Master_Net><row ID=\"3\" NB_IN=\"1\" NB_OUT=\"1\" Mnemonic=\"\"/></DeviceNet_Master_Net>");
  run = Validate();
  // The offset file is unchanged and still holds two nodes, yet nothing is reported once the
  // network lists only one slave.
  EXPECT_EQ(run.code, 0) << run.out << run.err;

  // ID 64 is out of range; the message wording is the window's own.
  Write("DeviceNet_Master_Network.xml",
        "<DeviceNet_Master_Net><row ID=\"64\" NB_IN=\"1\" NB_OUT=\"1\" Mnemonic=\"\"/></DeviceNet_Master_Net>");
  run = Validate();
  EXPECT_EQ(run.code, 1);
  EXPECT_EQ(run.out, "DeviceNet_Master_Network.xml: Error in row 1!! ID must be 0 or 63\n");

  // An ID that is not a number: the offsets cannot be checked; a clear message, exit 2.
  Write("DeviceNet_Master_Network.xml",
        "<DeviceNet_Master_Net><row ID=\"three\" NB_IN=\"1\" NB_OUT=\"1\" Mnemonic=\"\"/></DeviceNet_Master_Net>");
  // Both checks report: the row check prints on standard output, the offset check on standard
  // error, and the exit is 2 rather than 1.
  run = Validate();
  EXPECT_EQ(run.code, 2);
  EXPECT_EQ(run.out, "DeviceNet_Master_Network.xml: Error in row 1!! ID must be 0 or 63\n");
  EXPECT_NE(run.err.find("the ID \"three\" is not a number"), std::string::npos) << run.err;
}

}  // namespace
}  // namespace kp
