/*
 * Generates the largest configuration the editors write and saves it as the three project files:
 * ParGen.xml with fixed general settings, BACnet_Master_Access.xml with 512 read and 512 write
 * rows, and KNX_SetAccess.xml with 512 KNX write rows. Each writer builds a pugixml document in
 * memory, adds rows as attribute lists through SetAll, and ends with SaveMaximal, which appends
 * the version comment and writes the file. WriteMaximalProject calls the three writers one after
 * another into a folder that must already exist. The row values are varied by row number so that
 * addresses, positions and flags differ between rows.
 */
#pragma once

// The largest configuration the editors write: 512 KNX rows, 512 BACnet read rows and 512 write rows, every
// row enabled, in the files' own layout. Shared by the compiler benchmark and the whole-process comparison
// (bench_maximal_project, bench/compile-vs-parse.sh).

#include <filesystem>
#include <initializer_list>
#include <pugixml.hpp>
#include <string>
#include <utility>

namespace kp::bench {

inline void SaveMaximal(pugi::xml_document& doc, const std::filesystem::path& path) {
  // The comment is appended to the document after the root element, so it ends up as the last node
  // of the file.
  doc.append_child(pugi::node_comment).set_value("SW_VERSION = 1.009");
  // Raw formatting with an empty indent writes the document without newlines or indentation, and
  // no XML declaration is written, only the UTF-8 text.
  doc.save_file(path.c_str(), "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
}

// Adds one attribute per pair, in the order the list gives, so the attribute order in the file
// follows the order of each call's list.
inline void SetAll(pugi::xml_node row, std::initializer_list<std::pair<const char*, std::string>> values) {
  for (const auto& [name, value] : values) row.append_attribute(name).set_value(value.c_str());
}

// The general settings file: one child element per setting under Par_Gen, each holding its value
// as text.
inline void WriteMaximalParGen(const std::filesystem::path& dir) {
  pugi::xml_document doc;
  pugi::xml_node root = doc.append_child("Par_Gen");
  const std::pair<const char*, const char*> elements[] = {{"BACnet_Master_Type", "0"},
                                                          {"BACnet_Master_IP1", "10"},
                                                          {"BACnet_Master_IP2", "1"},
                                                          {"BACnet_Master_IP3", "2"},
                                                          {"BACnet_Master_IP4", "3"},
                                                          {"BACnet_Master_SM1", "255"},
                                                          {"BACnet_Master_SM2", "255"},
                                                          {"BACnet_Master_SM3", "255"},
                                                          {"BACnet_Master_SM4", "0"},
                                                          {"BACnet_Master_EN_GAT", "1"},
                                                          {"BACnet_Master_GAT1", "10"},
                                                          {"BACnet_Master_GAT2", "1"},
                                                          {"BACnet_Master_GAT3", "2"},
                                                          {"BACnet_Master_GAT4", "254"},
                                                          {"BACnet_Master_Port", "47808"},
                                                          {"BACnet_Master_IP_Device_Name", "benchmark"},
                                                          {"BACnet_Master_Dev_Instance", "4711"},
                                                          {"BACnet_Master_TimeOut_Polling", "3000"},
                                                          {"BACnet_Master_Ser_Baud", "3"},
                                                          {"BACnet_Master_Ser_Par", "0"},
                                                          {"BACnet_Master_Ser_Device_Name", "devicename1"},
                                                          {"BACnet_Master_Ser_MAC_Address", "0"},
                                                          {"BACnet_Master_Ser_Max_Master", "1"},
                                                          {"BACnet_Master_Ser_Max_Info_Frames", "1"},
                                                          {"BACnet_Master_Ser_Dev_Instance", "0"},
                                                          {"KNX_TYPE", "0"},
                                                          {"KNX_ID_DEV", "1.1.200"}};
  // Each name becomes an element and each value becomes that element's text content, in the order
  // the array lists them.
  for (const auto& [name, value] : elements) root.append_child(name).text().set(value);
  SaveMaximal(doc, dir / "ParGen.xml");
}

// Both tables go under one root, and row i of the read table and row i of the write table share
// the same device address.
inline void WriteMaximalBacnetAccess(const std::filesystem::path& dir) {
  pugi::xml_document doc;
  pugi::xml_node root = doc.append_child("BACnet_Master_Access");
  pugi::xml_node read = root.append_child("BACnet_Read");
  pugi::xml_node write = root.append_child("BACnet_Write");
  // Exactly 512 rows per table; the position formulas below stay under the modulo bound for every
  // i in this range.
  for (int i = 0; i < 512; ++i) {
    const std::string n = std::to_string(i);
    const std::string device = "192.168." + std::to_string(1 + i / 200) + "." + std::to_string(1 + i % 200);
    // Read rows use even positions (i * 2), from 0 up to 1022 for i = 511, so the % 1440 never
    // wraps here. Every eighth row (i = 0, 8, 16, …, 64 rows in all) enables the destination
    // fields.
    SetAll(read.append_child("row"), {{"Enable", "Y"},
                                      {"IP_Address_Slave_ID", device},
                                      {"Object_Type", "Analog Input"},
                                      {"Instance", n},
                                      {"Property", "Present Value (85)"},
                                      {"NumByte", "4"},
                                      {"Enable_Destination", i % 8 == 0 ? "Y" : "N"},
                                      {"Destination_Network", "5"},
                                      {"Destination_Length", "6"},
                                      {"Destination_Address", "10.0.0.5:47808"},
                                      {"PollTime", "1000"},
                                      {"MaxError", "3"},
                                      {"Position", std::to_string((i * 2) % 1440)},
                                      {"StartBit", "0"},
                                      {"Mnemonic", "Room temperature " + n}});
    // Write rows take the odd positions i * 2 + 1, from 1 up to 1023, so they interleave with the
    // read rows without sharing a position value.
    SetAll(write.append_child("row"), {{"Enable", "Y"},
                                       {"IP_Address_Slave_ID", device},
                                       {"Object_Type", "Analog Value"},
                                       {"Data_Type", "Real"},
                                       {"Instance", n},
                                       {"Property", "Present Value (85)"},
                                       {"Priority", "8"},
                                       {"NumByte", "4"},
                                       {"Enable_Destination", "N"},
                                       {"Destination_Network", ""},
                                       {"Destination_Length", "M3"},
                                       {"Destination_Address", "1, 2, 3"},
                                       {"OnChange", "Y"},
                                       {"OnTimer", "Y"},
                                       {"PollTime", "60000"},
                                       {"MaxError", "3"},
                                       {"Position", std::to_string((i * 2 + 1) % 1440)},
                                       {"StartBit", "0"},
                                       {"Mnemonic", "Set point " + n}});
  }
  SaveMaximal(doc, dir / "BACnet_Master_Access.xml");
}

// Only the KNX_in_Write table is filled. KNX_in_Read is created but left without rows.
inline void WriteMaximalKnxAccess(const std::filesystem::path& dir) {
  pugi::xml_document doc;
  pugi::xml_node root = doc.append_child("BACnet_to_KNX");
  root.append_child("KNX_in_Read");
  pugi::xml_node write = root.append_child("KNX_in_Write");
  for (int i = 0; i < 512; ++i) {
    // Main group i / 256, middle group (i / 32) % 8, subgroup i % 256. For i = 300 that gives 1, 9
    // % 8 = 1 and 44, so "1/1/44". Over 0..511 the main group is only 0 or 1.
    const std::string group =
        std::to_string(i / 256) + "/" + std::to_string((i / 32) % 8) + "/" + std::to_string(i % 256);
    // The flags cycle by row number: odd rows read and even rows write, every fourth row polls on
    // a timer, and every third row has bit mode "2". The source address runs 1.1.1 to 1.1.250, and
    // the position equals i because i % 1400 never wraps below 512.
    SetAll(write.append_child("row"), {{"Enable", "Y"},
                                       {"Source_Address", "1.1." + std::to_string(1 + i % 250)},
                                       {"Destination_Address", group},
                                       {"APCI", i % 2 ? "Read" : "Write"},
                                       {"Priority", "Low"},
                                       {"Format", "Float to Int"},
                                       {"Extended", "N"},
                                       {"ReTest", "N"},
                                       {"On_Command", "N"},
                                       {"On_Change", "Y"},
                                       {"On_Timer", i % 4 == 0 ? "Y" : "N"},
                                       {"Poll_Time", "5000"},
                                       {"Position", std::to_string(i % 1400)},
                                       {"Bit_Mode", i % 3 == 0 ? "2" : "No"},
                                       {"Length", "2"},
                                       {"Mnemonic", "Actuator " + std::to_string(i)}});
  }
  SaveMaximal(doc, dir / "KNX_SetAccess.xml");
}

// Writes ParGen.xml, BACnet_Master_Access.xml and KNX_SetAccess.xml into `dir` (which must exist).
inline void WriteMaximalProject(const std::filesystem::path& dir) {
  // Each writer saves its own file independently, so the call order only decides the order in
  // which the files appear.
  WriteMaximalParGen(dir);
  WriteMaximalBacnetAccess(dir);
  WriteMaximalKnxAccess(dir);
}

}  // namespace kp::bench
