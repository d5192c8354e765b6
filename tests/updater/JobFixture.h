/*
 * Builds, with pugixml, the job file text that tests of the updater expect the update window to
 * write. JobXml appends a root holding fixed header values, the device address and two Protection
 * entries. It then appends an Operations list whose entries depend on the ticked JobBoxes.
 * AddOperation appends each entry's sixteen child elements in a fixed order. The document is saved
 * raw and without a declaration, so the result can be compared with a written job file byte for
 * byte.
 */
#pragma once

// Job files as the update window writes them: no declaration, no whitespace, the elements and values in
// their fixed order. Tests of the updater write their jobs with this.

#include <filesystem>
#include <pugixml.hpp>
#include <sstream>
#include <string>

namespace kp::test {

// All four default to ticked, the same state the update window's check boxes have on their first
// opening.
struct JobBoxes {
  bool firmware = true;
  bool readFirmware = true;
  bool configuration = true;
  bool readConfiguration = true;
};

inline void AddOperation(pugi::xml_node operations, const std::string& file, const char* start, const char* bank,
                         bool readBack, bool css, const char* cssAddress, bool appAfter) {
  pugi::xml_node op = operations.append_child("Operation");
  // An empty value leaves the element without text, so it is written as an empty element rather
  // than with an empty string inside.
  const auto add = [&](const char* name, const std::string& text) {
    pugi::xml_node node = op.append_child(name);
    if (!text.empty()) node.text().set(text.c_str());
  };
  add("Ope_Protection_Enabled", "");
  add("Ope_GoToBoot_Before", "0");
  add("Ope_GoToApp_Before", "0");
  add("Ope_IP_Address", "");
  add("Ope_Port", "2008");
  add("Ope_Port_Sec", "2007");
  add("Ope_Erase_Memory", "0");
  add("Ope_FileName", file);
  add("Ope_Start_Address", start);
  add("Ope_Memory_Type", "0");
  add("Ope_Bank_Type", bank);
  add("Ope_Read_Back", readBack ? "1" : "0");
  add("Ope_Write_CSS", css ? "1" : "0");
  add("Ope_Address_CSS", cssAddress);
  add("Ope_Command_CSS", "0x0B");
  add("Ope_GoToApp_After", appAfter ? "1" : "0");
}

// The job for the converter at `ip`, the firmware in `masterDir` and the banks in `projectDir`/bin.
inline std::string JobXml(const std::string& ip, const std::filesystem::path& masterDir,
                          const std::filesystem::path& projectDir, const JobBoxes& boxes = {}) {
  pugi::xml_document doc;
  pugi::xml_node root = doc.append_child("Ethernet_Update");
  const auto add = [&](const char* name, const char* text) { root.append_child(name).text().set(text); };
  add("Version", "1000");
  add("Title", "Quorvane - KP40318 Ethernet Update");
  add("IP_Address_Dev", ip.c_str());
  add("Application_Port", "10000");
  add("Boot_Port", "2008");
  add("Boot_Port_Sec", "2007");
  add("Address_Protection", "0x78000");
  pugi::xml_node protections = root.append_child("Protections");
  protections.append_child("Protection").text().set("0x108");
  protections.append_child("Protection").text().set("0x109");
  pugi::xml_node operations = root.append_child("Operations");
  // GoToApp_After is 1 on the firmware operation only when no configuration operations follow it,
  // so whenever any operation exists only the last one ends with the jump to the application. For
  // example, with all boxes ticked the flags are firmware 0, bank2 0, bank1 1; with only the
  // firmware ticked it is 1.
  if (boxes.firmware) {
    AddOperation(operations, (masterDir / "sim40318.sim").string(), "0x8000", "1", boxes.readFirmware, true, "0x78100",
                 !boxes.configuration);
  }
  // Bank 2 is added before Bank 1. Both use bank type 2 and the same CSS address, and both read
  // back only when readConfiguration is ticked.
  if (boxes.configuration) {
    AddOperation(operations, (projectDir / "bin" / "bank2.bin").string(), "0x59800", "2", boxes.readConfiguration,
                 false, "0x50100", false);
    AddOperation(operations, (projectDir / "bin" / "bank1.bin").string(), "0x68000", "2", boxes.readConfiguration,
                 false, "0x50100", true);
  }
  std::ostringstream out;
  // format_raw adds no indentation or newlines, and format_no_declaration drops the XML header;
  // both are needed to match the window's output exactly.
  doc.save(out, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
  return out.str();
}

}  // namespace kp::test
