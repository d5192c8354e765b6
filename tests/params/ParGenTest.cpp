/*
 * Tests how the communication parameters in ParGen.xml are loaded, serialised, saved, looked up
 * element by element and validated. LoadParGen returns a ParGenLoad, which says whether the file
 * was found, carries any parse error and holds the parameters it read, or the defaults if it read
 * none. ParGenXml builds the one-line document that SaveParGen writes. ParGenElement reads a
 * single element for code outside CommParameters. ValidateCommParameters returns the TextId of the
 * first rule that fails, and a TextTable turns that id into the message the user sees. The tests
 * that touch the disk work inside a TempDir, so each one starts from an empty folder.
 */
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include "lang/TextTable.h"
#include "params/ParGen.h"
#include "support/TempDir.h"

namespace kp::test {
namespace {

// The twenty-seven element names in the order a saved file must hold them under the root. The
// serialisation test compares the root's children with this list name by name, so an element
// added, removed or moved in the writer must be changed here too.
const char* const kOrder[] = {"BACnet_Master_Type",
                              "BACnet_Master_IP1",
                              "BACnet_Master_IP2",
                              "BACnet_Master_IP3",
                              "BACnet_Master_IP4",
                              "BACnet_Master_SM1",
                              "BACnet_Master_SM2",
                              "BACnet_Master_SM3",
                              "BACnet_Master_SM4",
                              "BACnet_Master_EN_GAT",
                              "BACnet_Master_GAT1",
                              "BACnet_Master_GAT2",
                              "BACnet_Master_GAT3",
                              "BACnet_Master_GAT4",
                              "BACnet_Master_Port",
                              "BACnet_Master_IP_Device_Name",
                              "BACnet_Master_Dev_Instance",
                              "BACnet_Master_TimeOut_Polling",
                              "BACnet_Master_Ser_Baud",
                              "BACnet_Master_Ser_Par",
                              "BACnet_Master_Ser_Device_Name",
                              "BACnet_Master_Ser_MAC_Address",
                              "BACnet_Master_Ser_Max_Master",
                              "BACnet_Master_Ser_Max_Info_Frames",
                              "BACnet_Master_Ser_Dev_Instance",
                              "KNX_TYPE",
                              "KNX_ID_DEV"};

// A missing file is not an error: found and error are both empty, and params holds the defaults.
// The last check proves that the defaults pass every validation rule, so a window opened without a
// file can be confirmed unchanged.
TEST(ParGen, AMissingFileGivesTheDefaults) {
  TempDir dir;
  const ParGenLoad load = LoadParGen(dir / "ParGen.xml");
  EXPECT_FALSE(load.found);
  EXPECT_FALSE(load.error);
  const CommParameters& p = load.params;
  EXPECT_EQ(p.bacnetType, kBacnetIp);
  // Each address is four separate strings, one per field, kept exactly as typed; only validation
  // reads them as numbers.
  EXPECT_EQ(p.ip, (std::array<std::string, 4>{"192", "168", "0", "10"}));
  EXPECT_EQ(p.subnetMask, (std::array<std::string, 4>{"255", "255", "255", "0"}));
  EXPECT_FALSE(p.gatewayEnabled);
  EXPECT_EQ(p.gateway, (std::array<std::string, 4>{"192", "168", "0", "1"}));
  EXPECT_EQ(p.port, "47808");
  EXPECT_EQ(p.ipDeviceName, "devicename1");
  EXPECT_EQ(p.deviceInstance, "0");
  EXPECT_EQ(p.pollTimeout, "0");
  // Baud rate, parity and KNX type are stored as integer indexes into their choices, while every
  // other field is text.
  EXPECT_EQ(p.serialBaud, 0);
  EXPECT_EQ(p.serialParity, 0);
  EXPECT_EQ(p.serialDeviceName, "devicename1");
  EXPECT_EQ(p.serialMacAddress, "0");
  EXPECT_EQ(p.serialMaxMaster, "1");
  EXPECT_EQ(p.serialMaxInfoFrames, "1");
  EXPECT_EQ(p.serialDeviceInstance, "0");
  EXPECT_EQ(p.knxType, 0);
  EXPECT_EQ(p.knxDeviceAddress, "1.1.200");
  EXPECT_EQ(ValidateCommParameters(p), std::nullopt);
}

// The writer does not validate, so an octet of "300" and an empty port are written as they stand.
// The gateway flag is written as "1", and MS/TP is written as type 1.
TEST(ParGen, SavesTheTwentySevenElementsInOrderAfterTheRootAndTheCommentLast) {
  CommParameters p;
  p.bacnetType = kBacnetMstp;
  p.gatewayEnabled = true;
  p.port = "";
  p.ip[0] = "300";
  const std::string xml = ParGenXml(p);
  EXPECT_TRUE(xml.starts_with("<Par_Gen><BACnet_Master_Type>1</BACnet_Master_Type><BACnet_Master_IP1>300<")) << xml;
  EXPECT_TRUE(xml.ends_with("<KNX_ID_DEV>1.1.200</KNX_ID_DEV></Par_Gen><!--SW_VERSION = 1.009-->")) << xml;
  // The whole document, comment included, sits on a single line with no line breaks anywhere.
  EXPECT_EQ(xml.find('\n'), std::string::npos);
  pugi::xml_document doc;
  // parse_comments is required; without it pugixml drops the comment, and last_child would be the
  // root rather than the comment node.
  ASSERT_TRUE(doc.load_string(xml.c_str(), pugi::parse_default | pugi::parse_comments));
  ASSERT_EQ(std::string(doc.first_child().name()), "Par_Gen");
  EXPECT_EQ(doc.last_child().type(), pugi::node_comment);
  EXPECT_EQ(std::string(doc.last_child().value()), "SW_VERSION = 1.009");
  std::vector<std::string> names;
  for (const pugi::xml_node child : doc.first_child().children()) {
    names.emplace_back(child.name());
    // Every value is element text; no element carries attributes.
    EXPECT_FALSE(child.first_attribute());
  }
  EXPECT_EQ(names, std::vector<std::string>(std::begin(kOrder), std::end(kOrder)));
  EXPECT_STREQ(doc.first_child().child_value("BACnet_Master_EN_GAT"), "1");
  // An empty port is written as an empty element and must stay distinct from a missing one, which
  // loading turns into the default.
  EXPECT_STREQ(doc.first_child().child_value("BACnet_Master_Port"), "");
  EXPECT_STREQ(doc.first_child().child_value("BACnet_Master_Ser_Baud"), "0");
}

// Round trip with values that no validation would accept: leading and trailing spaces, empty and
// blank strings, the XML special characters & < > " ' and a non-ASCII UTF-8 name. Each one must
// come back byte for byte, so saving has to escape them and loading must neither trim nor convert.
TEST(ParGen, SavingAndLoadingGivesBackEveryField) {
  TempDir dir;
  CommParameters p;
  p.bacnetType = kBacnetMstp;
  p.ip = {" 10", "abc", "", " "};
  p.subnetMask = {"255 ", "x", "0", "1"};
  p.gatewayEnabled = true;
  p.gateway = {"a&b", "<c>", "\"", "'"};
  p.port = "";
  p.ipDeviceName = "Name With Spaces ";
  p.deviceInstance = "-5";
  p.pollTimeout = "  ";
  p.serialBaud = 7;
  p.serialParity = 2;
  p.serialDeviceName = "\xC3\xA4name";
  p.serialMacAddress = "127";
  p.serialMaxMaster = "x";
  p.serialMaxInfoFrames = "100";
  p.serialDeviceInstance = "4194303";
  p.knxType = 1;
  p.knxDeviceAddress = " 1.1.1 ";
  ASSERT_EQ(SaveParGen(dir / "ParGen.xml", p), std::nullopt);
  const ParGenLoad load = LoadParGen(dir / "ParGen.xml");
  ASSERT_FALSE(load.error);
  EXPECT_TRUE(load.found);
  // Depends on CommParameters comparing every field, including the three integer indexes.
  EXPECT_EQ(load.params, p);
}

// The reader finds elements by name wherever they sit under the root. It ignores the root's own
// name, the declaration, comments, unknown elements and the order of elements. Numeric fields
// follow their own rule: "$1" and " 1" both read as 1, while an empty text or "abc" falls back to
// 0.
TEST(ParGen, LoadingTakesElementsByNameWithTheirDefaultsAndTheNumberRule) {
  TempDir dir;
  const auto file = WriteFile(dir / "ParGen.xml",
                              "<?xml version=\"1.0\"?>\n<!-- hand edited -->\n<Anything>\n"
                              "  <KNX_ID_DEV>2.2.2</KNX_ID_DEV>\n  <Unknown>x</Unknown>\n"
                              "  <BACnet_Master_Type>$1</BACnet_Master_Type>\n"
                              "  <BACnet_Master_IP1>10</BACnet_Master_IP1><BACnet_Master_IP1>11</BACnet_Master_IP1>\n"
                              "  <BACnet_Master_EN_GAT>true</BACnet_Master_EN_GAT>\n"
                              "  <BACnet_Master_Ser_Baud></BACnet_Master_Ser_Baud>\n"
                              "  <BACnet_Master_Ser_Par>abc</BACnet_Master_Ser_Par>\n"
                              "  <KNX_TYPE> 1</KNX_TYPE>\n"
                              "  <BACnet_Master_IP_Device_Name> </BACnet_Master_IP_Device_Name>\n"
                              "</Anything>\n");
  const ParGenLoad load = LoadParGen(file);
  ASSERT_FALSE(load.error) << load.error->Message();
  CommParameters expected;
  expected.knxDeviceAddress = "2.2.2";
  expected.bacnetType = 1;
  expected.ip[0] = "10";  // the first element of that name counts
  expected.knxType = 1;
  expected.ipDeviceName = " ";
  EXPECT_EQ(load.params, expected);  // the port, missing, is 47808; "true" is not "1"; empty or junk index: 0

  // The gateway flag is true only for the exact text "1": "Y", "1" with a trailing space, an empty
  // text and "0" all leave it false.
  for (const char* flag : {"Y", "1 ", "", "0"}) {
    WriteFile(file, std::string("<Par_Gen><BACnet_Master_EN_GAT>") + flag + "</BACnet_Master_EN_GAT></Par_Gen>");
    EXPECT_FALSE(LoadParGen(file).params.gatewayEnabled) << flag;
  }
  // A self-closing port element gives an empty port, not 47808. An element that is present but
  // empty is not treated as missing.
  WriteFile(file, "<Par_Gen><BACnet_Master_EN_GAT>1</BACnet_Master_EN_GAT><BACnet_Master_Port/></Par_Gen>");
  EXPECT_TRUE(LoadParGen(file).params.gatewayEnabled);
  EXPECT_EQ(LoadParGen(file).params.port, "");
}

// A parse failure sets error with a message naming the file and the parser's line, column and
// description.
TEST(ParGen, AFileThatCannotBeParsedIsAnErrorNamingTheFile) {
  TempDir dir;
  const auto file = WriteFile(dir / "ParGen.xml", "<Par_Gen>\n<KNX_ID_DEV>1.1.1</KNX_ID>\n</Par_Gen>");
  const ParGenLoad load = LoadParGen(file);
  ASSERT_TRUE(load.error);
  EXPECT_EQ(load.error->Message(), "Cannot load " + file.string() + ": line 2, column 20: Start-end tags mismatch");
  // Nothing from the broken file leaks into params; they stay a default-constructed
  // CommParameters, which equals the defaults a missing file gives.
  EXPECT_EQ(load.params, CommParameters{});
}

// ParGenElement returns the text of the first matching element, even for names outside
// CommParameters. A present but empty element gives "". It gives nullopt when the element is
// absent, the file is missing or the file cannot be parsed, as with an unclosed root.
TEST(ParGen, ElementLookupForOtherReaders) {
  TempDir dir;
  const auto file =
      WriteFile(dir / "ParGen.xml", "<Par_Gen><SNMP_MapType>1</SNMP_MapType><BACnet_Master_Port/></Par_Gen>");
  EXPECT_EQ(ParGenElement(file, "SNMP_MapType"), "1");
  EXPECT_EQ(ParGenElement(file, "BACnet_Master_Port"), "");
  EXPECT_EQ(ParGenElement(file, "BACnet_Master_Type"), std::nullopt);
  EXPECT_EQ(ParGenElement(dir / "none.xml", "SNMP_MapType"), std::nullopt);
  WriteFile(file, "<Par_Gen>");
  EXPECT_EQ(ParGenElement(file, "SNMP_MapType"), std::nullopt);
}

// Each case starts from the defaults, which validate cleanly, and changes only what the case
// needs. So the message expected is the first rule that the change breaks, and an empty message
// means validation passes.
TEST(ParGen, ValidationGivesTheFirstFailingRuleInOrder) {
  TextTable texts;
  texts.LoadDefaultTexts();
  struct Case {
    std::function<void(CommParameters&)> change;
    std::string message;
  };
  // The cases show where each limit lies. A trailing space makes an IP octet invalid. A bad
  // gateway is ignored while the gateway is off. Port 10000 is refused even though it is in range,
  // and 65535 and a timeout of 1000000000 are accepted as the upper bounds.
  const Case cases[] = {
      {[](CommParameters& p) { p.ip[0] = "256"; }, "Error BACnet!! IP Address 1 must be between 0 and 255"},
      {[](CommParameters& p) { p.ip[3] = "-1"; }, "Error BACnet!! IP Address 4 must be between 0 and 255"},
      {[](CommParameters& p) { p.ip[1] = "1 "; }, "Error BACnet!! IP Address 2 must be between 0 and 255"},
      {[](CommParameters& p) { p.subnetMask[2] = ""; }, "Error BACnet!! SUBNET Mask 3 must be between 0 and 255"},
      {[](CommParameters& p) { p.gateway[0] = "abc"; }, ""},
      {[](CommParameters& p) {
         // The same gateway text that passed above fails once the gateway is enabled, because
         // gateway octets are checked only then.
         p.gatewayEnabled = true;
         p.gateway[0] = "abc";
       },
       "Error BACnet!! GATEWAY IP 1 must be between 0 and 255"},
      {[](CommParameters& p) { p.port = "10000"; },
       "Error BACnet!! PORT must be between 0 and 65535 and different from 10000"},
      {[](CommParameters& p) { p.port = "65536"; },
       "Error BACnet!! PORT must be between 0 and 65535 and different from 10000"},
      {[](CommParameters& p) { p.port = ""; },
       "Error BACnet!! PORT must be between 0 and 65535 and different from 10000"},
      {[](CommParameters& p) { p.port = "65535"; }, ""},
      {[](CommParameters& p) { p.deviceInstance = "4194304"; },
       "Error BACnet!! Device Instance must be between 0 and 4194303"},
      {[](CommParameters& p) { p.pollTimeout = "1000000001"; },
       "Error BACnet!! TimeOut must be between 0 and 1000000000 ms"},
      {[](CommParameters& p) { p.pollTimeout = "1000000000"; }, ""},
      {[](CommParameters& p) {
         // With both the IP and the mask wrong, only the IP message comes back, so the IP rule is
         // checked before the mask rule.
         p.ip[0] = "999";
         p.subnetMask[0] = "999";
       },
       "Error BACnet!! IP Address 1 must be between 0 and 255"},
      {[](CommParameters& p) {
         // Under MS/TP the BACnet/IP address and the port are skipped: an octet of 300 and an
         // empty port raise nothing, so the first failure is the MAC address limit at 128.
         p.bacnetType = kBacnetMstp;
         p.ip[0] = "300";
         p.port = "";
         p.serialMacAddress = "128";
       },
       "Error BACnet!! MAC Address must be between 0 and 127"},
      {[](CommParameters& p) {
         // Without the MAC change the same MS/TP parameters pass, which proves that the skipped IP
         // and port checks produced nothing.
         p.bacnetType = kBacnetMstp;
         p.ip[0] = "300";
         p.port = "";
       },
       ""},
      {[](CommParameters& p) {
         p.bacnetType = kBacnetMstp;
         p.serialMaxMaster = "0";
       },
       "Error BACnet!! Max Master must be between 1 and 127"},
      {[](CommParameters& p) {
         p.bacnetType = kBacnetMstp;
         p.serialMaxInfoFrames = "101";
       },
       "Error BACnet!! Max Info Frames must be between 1 and 100"},
      {[](CommParameters& p) {
         // Text that is not a number fails the range rule in the same way as an out-of-range
         // value, and the serial device instance shares its message with the IP device instance.
         p.bacnetType = kBacnetMstp;
         p.serialDeviceInstance = "x";
       },
       "Error BACnet!! Device Instance must be between 0 and 4194303"},
      {[](CommParameters& p) { p.knxDeviceAddress = " 15.15.255 "; }, ""},
      {[](CommParameters& p) { p.knxDeviceAddress = "4660"; }, ""},
  };
  // error->index picks the English text that LoadDefaultTexts put into the table, and the case
  // index is added to the output of a failing expectation.
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    CommParameters p;
    cases[i].change(p);
    const std::optional<TextId> error = ValidateCommParameters(p);
    EXPECT_EQ(error ? texts.Text(error->index) : std::string(), cases[i].message) << "case " << i;
  }
  // KNX addresses accepted above include one with spaces around it and a bare number. These are
  // refused: a first part of 0 or 16 (15 passes), two or four parts, slashes as separators, a lone
  // 0 and the empty string.
  for (const char* bad : {"0.0.0", "16.1.1", "1.1", "1.1.1.1", "1/2/3", "0", ""}) {
    CommParameters p;
    p.knxDeviceAddress = bad;
    const std::optional<TextId> error = ValidateCommParameters(p);
    ASSERT_TRUE(error) << bad;
    EXPECT_EQ(texts.Text(error->index), "Error KNX!! ID Device must be a valid KNX Address (Ex. 1.1.20)") << bad;
  }
}

}  // namespace
}  // namespace kp::test
