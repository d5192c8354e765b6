/*
 * Builds the updater's job file as XML with pugixml and writes it atomically. JobFileText adds the
 * fixed header elements and the protection words. It then adds one Operation per file from
 * OperationFiles and consumes those files in the same order, so the two functions must agree on
 * which files a job writes. WriteJobFile places the text at JobFilePath in the data folder.
 */
#include "update_device/JobFile.h"

#include <pugixml.hpp>

#include "base/AtomicFile.h"
#include "base/XmlFile.h"
#include "compiler/Compiler.h"
#include "compiler/DeviceConfig.h"

namespace kp {
namespace {

// Goes through u8string so the path comes out in UTF-8 whatever the native encoding; the char8_t
// units are copied byte for byte into a std::string.
std::string Utf8(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return {text.begin(), text.end()};
}

// An empty text still appends the element, only without content, so every child is present, e.g.
// Ope_IP_Address.
void AddText(pugi::xml_node parent, const char* name, const std::string& text) {
  pugi::xml_node element = parent.append_child(name);
  if (!text.empty()) element.text().set(text.c_str());
}

// One write operation; every Operation carries all sixteen children in this order.
struct Operation {
  std::string fileName;
  const char* startAddress;
  const char* bankType;
  bool readBack;
  const char* writeCss;
  const char* addressCss;
  bool goToAppAfter;
};

// The per-operation address stays empty and the ports and command are fixed; only the file name,
// start address, bank type, read-back, CSS fields and return flag vary.
void AddOperation(pugi::xml_node operations, const Operation& op) {
  pugi::xml_node node = operations.append_child("Operation");
  AddText(node, "Ope_Protection_Enabled", "");
  AddText(node, "Ope_GoToBoot_Before", "0");
  AddText(node, "Ope_GoToApp_Before", "0");
  AddText(node, "Ope_IP_Address", "");
  AddText(node, "Ope_Port", std::to_string(kBootPort));
  AddText(node, "Ope_Port_Sec", std::to_string(kBootPortSecondary));
  AddText(node, "Ope_Erase_Memory", "0");
  AddText(node, "Ope_FileName", op.fileName);
  AddText(node, "Ope_Start_Address", op.startAddress);
  AddText(node, "Ope_Memory_Type", "0");
  AddText(node, "Ope_Bank_Type", op.bankType);
  AddText(node, "Ope_Read_Back", op.readBack ? "1" : "0");
  AddText(node, "Ope_Write_CSS", op.writeCss);
  AddText(node, "Ope_Address_CSS", op.addressCss);
  AddText(node, "Ope_Command_CSS", "0x0B");
  AddText(node, "Ope_GoToApp_After", op.goToAppAfter ? "1" : "0");
}

}  // namespace

std::string JobFileText(const UpdateJob& job) {
  pugi::xml_document doc;
  pugi::xml_node root = doc.append_child("Ethernet_Update");
  AddText(root, "Version", kJobVersion);
  AddText(root, "Title", kJobTitle);
  AddText(root, "IP_Address_Dev", job.ipAddress);
  AddText(root, "Application_Port", std::to_string(kApplicationPort));
  AddText(root, "Boot_Port", std::to_string(kBootPort));
  AddText(root, "Boot_Port_Sec", std::to_string(kBootPortSecondary));
  AddText(root, "Address_Protection", kAddressProtection);
  pugi::xml_node protections = root.append_child("Protections");
  for (const char* word : kProtectionWords) AddText(protections, "Protection", word);
  pugi::xml_node operations = root.append_child("Operations");
  // The converter returns to its application after the last operation only: after the firmware when no
  // configuration follows, after bank 1 otherwise.
  const std::vector<std::filesystem::path> files = OperationFiles(job);
  // next walks files in step with the operations. With firmware off and configuration on, files
  // holds bank 2 and bank 1, and the two operations take files[0] and files[1].
  std::size_t next = 0;
  if (job.firmware) {
    AddOperation(operations, {Utf8(files[next++]), kFirmwareStartAddress, "1", job.readBackFirmware, "1", "0x78100",
                              !job.configuration});
  }
  if (job.configuration) {
    // Bank 2 is written before bank 1, both with bank type 2; only the bank 1 operation returns to
    // the application.
    AddOperation(operations,
                 {Utf8(files[next++]), kBank2StartAddress, "2", job.readBackConfiguration, "0", "0x50100", false});
    AddOperation(operations,
                 {Utf8(files[next++]), kBank1StartAddress, "2", job.readBackConfiguration, "0", "0x50100", true});
  }
  return DocumentText(doc);
}

std::vector<std::filesystem::path> OperationFiles(const UpdateJob& job) {
  std::vector<std::filesystem::path> files;
  if (job.firmware) files.push_back(job.masterDir / kFirmwareFileName);
  if (job.configuration) {
    files.push_back(job.projectDir / "bin" / kBank2FileName);
    files.push_back(job.projectDir / "bin" / kBank1FileName);
  }
  return files;
}

// The path is appended as it is, without quoting.
std::string UpdaterJobArgument(const std::filesystem::path& jobFile) { return "--job=" + jobFile.string(); }

std::filesystem::path JobFilePath(const std::filesystem::path& dataDir) { return dataDir / kJobFileName; }

std::optional<std::string> WriteJobFile(const UpdateJob& job, const std::filesystem::path& dataDir) {
  return WriteFileAtomically(JobFilePath(dataDir), JobFileText(job));
}

}  // namespace kp
