/*
 * Reads and writes the remembered settings as a small XML document whose root holds one group
 * element per value, each with a single child carrying the text. ReadSettings starts from the
 * struct's defaults and overwrites only the values whose element is present. WriteSettings builds
 * the same group and child names from scratch and hands the document to an atomic save, returning
 * that call's error text. The two sides must keep the element names identical, or a written value
 * reads back as its default.
 */
#include "app/Settings.h"

#include <pugixml.hpp>

#include "base/AtomicFile.h"
#include "base/NumberRule.h"
#include "base/XmlFile.h"

namespace kp {
namespace {

// A missing group yields an empty node whose child is empty too, so one test covers both levels.
// An empty element sets the value to an empty string.
void ReadValue(const pugi::xml_node& root, const char* group, const char* name, std::string& value) {
  const pugi::xml_node element = root.child(group).child(name);
  if (element) value = element.text().get();
}

}  // namespace

Settings ReadSettings(const std::filesystem::path& file) {
  Settings settings;
  pugi::xml_document doc;
  // Read as every configuration file is: bounded in size, decoded, whitespace-only values kept as written
  // (so blanks survive a round trip).
  const XmlFileRead read = ReadXmlFile(file, doc);
  // Nothing has been changed yet, so every default comes back whole.
  if (!read.found || read.error) return settings;
  const pugi::xml_node root = doc.document_element();

  ReadValue(root, "lastproj", "projectname", settings.projectName);
  ReadValue(root, "lastipadd", "ipaddress", settings.lastIpAddress);
  ReadValue(root, "lastlang", "language", settings.languageName);
  // A flag is true only for the exact text "1"; "true", " 1" or a missing element all give false.
  std::string flag;
  ReadValue(root, "lastinternet", "enable_internet", flag);
  settings.enableInternet = flag == "1";
  // Cleared so that a missing enable_update does not inherit the enable_internet text.
  flag.clear();
  ReadValue(root, "lastinternet", "enable_update", flag);
  settings.enableUpdate = flag == "1";
  ReadValue(root, "EDE_File_Path", "EDE_File_Path", settings.edeFolder);
  // "   " becomes empty, while " /data " keeps its blanks.
  if (Trim(settings.edeFolder).empty()) settings.edeFolder.clear();
  ReadValue(root, "GA_File_Path", "GA_File_Path", settings.gaFolder);
  if (Trim(settings.gaFolder).empty()) settings.gaFolder.clear();
  return settings;
}

std::optional<std::string> WriteSettings(const std::filesystem::path& file, const Settings& settings) {
  pugi::xml_document doc;
  pugi::xml_node root = doc.append_child("Conf_Settings");
  const auto add = [](pugi::xml_node group, const char* name, const std::string& value) {
    group.append_child(name).text().set(value.c_str());
  };
  add(root.append_child("lastproj"), "projectname", settings.projectName);
  add(root.append_child("lastipadd"), "ipaddress", settings.lastIpAddress);
  add(root.append_child("lastlang"), "language", settings.languageName);
  pugi::xml_node internet = root.append_child("lastinternet");
  // Written as "1" or "0" to match the reader, which takes only "1" as true.
  add(internet, "enable_internet", settings.enableInternet ? "1" : "0");
  add(internet, "enable_update", settings.enableUpdate ? "1" : "0");
  add(root.append_child("EDE_File_Path"), "EDE_File_Path", settings.edeFolder);
  add(root.append_child("GA_File_Path"), "GA_File_Path", settings.gaFolder);
  // The reader never checks the root's name, so it accepts whatever document element it finds.
  return SaveXmlAtomically(doc, file, pugi::format_indent | pugi::format_no_declaration, "  ");
}

}  // namespace kp
