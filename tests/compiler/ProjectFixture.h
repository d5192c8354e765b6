/*
 * Builds the three XML configuration files that the compiler reads, from ordered lists of
 * name/value pairs. KnxRow, BacnetReadRow and BacnetWriteRow each give a complete enabled row, and
 * With and Without make variants by replacing, appending or dropping attributes. The *Xml
 * functions turn elements and rows into a pugixml document through AddRows and SaveDocument, while
 * the Write* functions store that text under a fixed file name in a folder through WriteFile.
 * WriteSampleProject writes all three files at once.
 */
#pragma once

// Configuration files for compiler tests, written the way the editors write them: root element, then the
// version comment; one element per parameter, one `row` element per table row with its attributes in order.

#include <filesystem>
#include <pugixml.hpp>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "support/TempDir.h"

namespace kp::test {

using Attributes = std::vector<std::pair<std::string, std::string>>;

// `row` with the values of `changes` replacing those of the same name (or appended).
inline Attributes With(Attributes row, const Attributes& changes) {
  // Every attribute already in `row` with a matching name takes the new value, duplicates
  // included. A name that is not found is appended at the end, and the order of the others is
  // kept.
  for (const auto& [name, value] : changes) {
    bool found = false;
    for (auto& attribute : row) {
      if (attribute.first == name) {
        attribute.second = value;
        found = true;
      }
    }
    if (!found) row.emplace_back(name, value);
  }
  return row;
}

// `row` without the attribute `name`.
inline Attributes Without(Attributes row, const std::string& name) {
  // Removes every attribute of that name, not only the first.
  std::erase_if(row, [&](const auto& attribute) { return attribute.first == name; });
  return row;
}

// Enabled KNX row: Write, Low, 1.1.10 to 1/0/1, on change, byte 5, length 2.
inline Attributes KnxRow(const Attributes& changes = {}) {
  // Poll_Time and Mnemonic are present but empty, and Bit_Mode is "NO", so the position is a byte
  // position.
  return With({{"Enable", "Y"},
               {"Source_Address", "1.1.10"},
               {"Destination_Address", "1/0/1"},
               {"APCI", "Write"},
               {"Priority", "Low"},
               {"Format", "None"},
               {"Extended", "N"},
               {"ReTest", "N"},
               {"On_Command", "N"},
               {"On_Change", "Y"},
               {"On_Timer", "N"},
               {"Poll_Time", ""},
               {"Position", "5"},
               {"Bit_Mode", "NO"},
               {"Length", "2"},
               {"Mnemonic", ""}},
              changes);
}

// Enabled BACnet read row: 192.168.1.20, Analog Input 3, Present Value, 4 bytes at 0, empty poll time.
inline Attributes BacnetReadRow(const Attributes& changes = {}) {
  // An empty PollTime in a read row compiles to 1000 (see PollTimeOfReadAndWriteRows).
  return With({{"Enable", "Y"},
               {"IP_Address_Slave_ID", "192.168.1.20"},
               {"Object_Type", "Analog Input"},
               {"Instance", "3"},
               {"Property", "Present Value (85)"},
               {"NumByte", "4"},
               {"Enable_Destination", "N"},
               {"Destination_Network", ""},
               {"Destination_Length", ""},
               {"Destination_Address", ""},
               {"PollTime", ""},
               {"MaxError", ""},
               {"Position", "0"},
               {"StartBit", "0"},
               {"Mnemonic", ""}},
              changes);
}

// Enabled BACnet write row: 192.168.1.21, Analog Value 7, Real, priority 8, on change, 4 bytes at 4.
inline Attributes BacnetWriteRow(const Attributes& changes = {}) {
  // OnTimer is "N", so the entry's poll time is 0 whatever PollTime holds.
  return With({{"Enable", "Y"},
               {"IP_Address_Slave_ID", "192.168.1.21"},
               {"Object_Type", "Analog Value"},
               {"Data_Type", "Real"},
               {"Instance", "7"},
               {"Property", "Present Value (85)"},
               {"Priority", "8"},
               {"NumByte", "4"},
               {"Enable_Destination", "N"},
               {"Destination_Network", ""},
               {"Destination_Length", ""},
               {"Destination_Address", ""},
               {"OnChange", "Y"},
               {"OnTimer", "N"},
               {"PollTime", ""},
               {"MaxError", ""},
               {"Position", "4"},
               {"StartBit", "0"},
               {"Mnemonic", ""}},
              changes);
}

// Appends the version comment after the root element, then saves with no indentation, no line
// breaks and no XML declaration. It changes `doc` and returns the text.
inline std::string SaveDocument(pugi::xml_document& doc) {
  doc.append_child(pugi::node_comment).set_value("SW_VERSION = 1.009");
  std::ostringstream out;
  doc.save(out, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
  return out.str();
}

// Each row becomes one `row` element with its attributes in list order. A name that appears twice
// in the list is written twice.
inline void AddRows(pugi::xml_node section, const std::vector<Attributes>& rows) {
  for (const auto& row : rows) {
    pugi::xml_node node = section.append_child("row");
    for (const auto& [name, value] : row) node.append_attribute(name.c_str()).set_value(value.c_str());
  }
}

// Each pair becomes a child element of Par_Gen holding the value as text; an empty value gives an
// empty element.
inline std::string ParGenXml(const Attributes& elements) {
  pugi::xml_document doc;
  pugi::xml_node root = doc.append_child("Par_Gen");
  for (const auto& [name, value] : elements) root.append_child(name.c_str()).text().set(value.c_str());
  return SaveDocument(doc);
}

// Both sections are always written, even with no rows, because a file without one of them is
// rejected with LoadFault::MissingSection.
inline std::string BacnetAccessXml(const std::vector<Attributes>& read, const std::vector<Attributes>& write) {
  pugi::xml_document doc;
  pugi::xml_node root = doc.append_child("BACnet_Master_Access");
  AddRows(root.append_child("BACnet_Read"), read);
  AddRows(root.append_child("BACnet_Write"), write);
  return SaveDocument(doc);
}

// KNX_in_Read is written empty; only KNX_in_Write is compiled (see OnlyTheWriteSectionIsCompiled).
inline std::string KnxAccessXml(const std::vector<Attributes>& rows) {
  pugi::xml_document doc;
  pugi::xml_node root = doc.append_child("BACnet_to_KNX");
  root.append_child("KNX_in_Read");
  AddRows(root.append_child("KNX_in_Write"), rows);
  return SaveDocument(doc);
}

inline std::filesystem::path WriteParGen(const std::filesystem::path& dir, const Attributes& elements) {
  return WriteFile(dir / "ParGen.xml", ParGenXml(elements));
}
inline std::filesystem::path WriteBacnetAccess(const std::filesystem::path& dir, const std::vector<Attributes>& read,
                                               const std::vector<Attributes>& write) {
  return WriteFile(dir / "BACnet_Master_Access.xml", BacnetAccessXml(read, write));
}
inline std::filesystem::path WriteKnxAccess(const std::filesystem::path& dir, const std::vector<Attributes>& rows) {
  return WriteFile(dir / "KNX_SetAccess.xml", KnxAccessXml(rows));
}

// A small complete configuration: BACnet/IP at 10.1.2.3 named "plant-7", three KNX rows, three read and two
// write BACnet rows (the first read row is the one of KnxRow/BacnetReadRow defaults).
inline void WriteSampleProject(const std::filesystem::path& dir) {
  // Type "0" selects BACnet/IP, so the serial elements are present but do not reach the device
  // name or device instance.
  WriteParGen(dir, {{"BACnet_Master_Type", "0"},
                    {"BACnet_Master_IP1", "10"},
                    {"BACnet_Master_IP2", "1"},
                    {"BACnet_Master_IP3", "2"},
                    {"BACnet_Master_IP4", "3"},
                    {"BACnet_Master_SM1", "255"},
                    {"BACnet_Master_SM2", "255"},
                    {"BACnet_Master_SM3", "0"},
                    {"BACnet_Master_SM4", "0"},
                    {"BACnet_Master_EN_GAT", "1"},
                    {"BACnet_Master_GAT1", "10"},
                    {"BACnet_Master_GAT2", "1"},
                    {"BACnet_Master_GAT3", "0"},
                    {"BACnet_Master_GAT4", "254"},
                    {"BACnet_Master_Port", "47808"},
                    {"BACnet_Master_IP_Device_Name", "plant-7"},
                    {"BACnet_Master_Dev_Instance", "4711"},
                    {"BACnet_Master_TimeOut_Polling", "3000"},
                    {"BACnet_Master_Ser_Baud", "4"},
                    {"BACnet_Master_Ser_Par", "0"},
                    {"BACnet_Master_Ser_Device_Name", "serial"},
                    {"BACnet_Master_Ser_MAC_Address", "0"},
                    {"BACnet_Master_Ser_Max_Master", "127"},
                    {"BACnet_Master_Ser_Max_Info_Frames", "1"},
                    {"BACnet_Master_Ser_Dev_Instance", "0"},
                    {"KNX_TYPE", "0"},
                    {"KNX_ID_DEV", "1.1.200"}});
  // The second row uses the three-part form "1.1.5" as its destination, which does not set the
  // group flag. The third row uses the two-part group form "2/300".
  WriteKnxAccess(dir, {KnxRow(),
                       KnxRow({{"Destination_Address", "1.1.5"},
                               {"APCI", "Read"},
                               {"Priority", "System"},
                               {"On_Change", "N"},
                               {"ReTest", "Y"},
                               {"Position", "10"},
                               {"Bit_Mode", "3"},
                               {"Length", "1"}}),
                       KnxRow({{"Destination_Address", "2/300"},
                               {"On_Timer", "Y"},
                               {"Poll_Time", "5000"},
                               {"Format", "Float to Int"},
                               {"Extended", "Y"},
                               {"Position", "20"}})});
  // The third read row gives its object type as a plain number and is routed, with its destination
  // address in address:port form.
  WriteBacnetAccess(dir,
                    {BacnetReadRow(),
                     BacnetReadRow({{"Object_Type", "Binary Input"},
                                    {"Instance", "12"},
                                    {"NumByte", "1"},
                                    {"Position", "4"},
                                    {"StartBit", "3"},
                                    {"PollTime", "2000"}}),
                     BacnetReadRow({{"Object_Type", "200"},
                                    {"Property", "Units (117)"},
                                    {"Position", "8"},
                                    {"Enable_Destination", "Y"},
                                    {"Destination_Network", "5"},
                                    {"Destination_Length", "6"},
                                    {"Destination_Address", "10.0.0.5:47808"}})},
                    {BacnetWriteRow(), BacnetWriteRow({{"OnTimer", "Y"},
                                                       {"PollTime", "60000"},
                                                       {"OnChange", "N"},
                                                       {"Data_Type", "Enumerated"},
                                                       {"Object_Type", "Binary Value"},
                                                       {"Position", "12"}})});
}

}  // namespace kp::test
