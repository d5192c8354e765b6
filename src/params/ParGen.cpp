/*
 * Reads, writes and checks the communication parameters of ParGen.xml. LoadParGen and ParGenXml
 * both walk ForEachParGenElement, so the elements read and the elements written are the same set
 * in the same order. A value written reads back unchanged: text as it stands, a number as its
 * decimal text, the gateway flag as "1" or "0". ParGenElement gives the raw text of one element
 * for readers that apply their own fall-backs, and ValidateCommParameters gives the first failing
 * check of the window's OK.
 */
#include "params/ParGen.h"

#include <pugixml.hpp>

#include "base/AtomicFile.h"
#include "base/NumberRule.h"
#include "knx/KnxAddress.h"

namespace kp {
namespace {}  // namespace

ParGenLoad LoadParGen(const std::filesystem::path& file) {
  ParGenLoad load;
  pugi::xml_document doc;
  XmlFileRead read = ReadXmlFile(file, doc);
  // Found is kept even when the file fails to parse, so a caller can tell a broken file from a
  // missing one.
  load.found = read.found;
  if (read.error) {
    load.error = std::move(read.error);
    return load;
  }
  // A missing file leaves every default in params.
  if (!read.found) return load;
  const pugi::xml_node root = RootOf(doc);
  // root.child gives the first child of that name, or a null node that tests false.
  const auto element = [&root](const char* name) { return root.child(name); };
  ForEachParGenElement(
      load.params,
      [&](const char* name, std::string& value) {
        // An element that is present but empty gives an empty text, not the default.
        if (const pugi::xml_node node = element(name)) value = node.text().get();
      },
      [&](const char* name, int& value) {
        const pugi::xml_node node = element(name);
        if (!node) return;
        const std::string_view text = node.text().get();
        // Only BACnet_Master_Type falls back to BACnet/IP through BacnetTypeOf; every other index
        // falls back to 0 when its text is not a number.
        value = std::string_view(name) == kBacnetTypeElement ? BacnetTypeOf(text) : NumberOr(text, 0);
      },
      [&](const char* name, bool& value) { value = std::string_view(element(name).text().get()) == "1"; });
  return load;
}

std::string ParGenXml(const CommParameters& params) {
  pugi::xml_document doc;
  pugi::xml_node root = StartDocument(doc, kParGenRoot);
  const auto add = [&root](const char* name, const std::string& value) {
    root.append_child(name).text().set(value.c_str());
  };
  ForEachParGenElement(
      params, add, [&](const char* name, int value) { add(name, std::to_string(value)); },
      [&](const char* name, bool value) { add(name, value ? "1" : "0"); });
  return DocumentText(doc);
}

std::optional<std::string> SaveParGen(const std::filesystem::path& file, const CommParameters& params) {
  return WriteFileAtomically(file, ParGenXml(params));
}

std::optional<std::string> ParGenElement(const std::filesystem::path& file, std::string_view element) {
  pugi::xml_document doc;
  const XmlFileRead read = ReadXmlFile(file, doc);
  // A parse error counts as no element, just like a missing file.
  if (!read.found || read.error) return std::nullopt;
  const pugi::xml_node node = RootOf(doc).child(std::string(element).c_str());
  if (!node) return std::nullopt;
  return std::string(node.text().get());
}

int BacnetTypeOf(std::string_view text) { return NumberOr(text, kBacnetIp); }

std::optional<TextId> ValidateCommParameters(const CommParameters& p) {
  // Any type but MS/TP, a hand-edited 2 included, is checked as BACnet/IP.
  if (p.bacnetType != kBacnetMstp) {
    for (int i = 0; i < 4; ++i) {
      // Each octet has its own message: octet i of the address gives 425 + i, so a bad third octet
      // gives 427. The mask uses 429 to 432 and the gateway 433 to 436.
      if (!NumberInRange(p.ip[i], 0, 255)) return TextId{425 + i};
    }
    for (int i = 0; i < 4; ++i) {
      if (!NumberInRange(p.subnetMask[i], 0, 255)) return TextId{429 + i};
    }
    // Gateway octets are checked only while the gateway is on.
    if (p.gatewayEnabled) {
      for (int i = 0; i < 4; ++i) {
        if (!NumberInRange(p.gateway[i], 0, 255)) return TextId{433 + i};
      }
    }
    // Port 10000 is refused although it lies within 0..65535; a non-number reads as -1 and is
    // already refused by the range.
    if (!NumberInRange(p.port, 0, 65535) || NumberOr(p.port, -1) == 10000) return TextId{437};
    if (!NumberInRange(p.deviceInstance, 0, 4194303)) return TextId{438};
    if (!NumberInRange(p.pollTimeout, 0, 1000000000)) return TextId{586};
  } else {
    if (!NumberInRange(p.serialMacAddress, 0, 127)) return TextId{439};
    if (!NumberInRange(p.serialMaxMaster, 1, 127)) return TextId{440};
    if (!NumberInRange(p.serialMaxInfoFrames, 1, 100)) return TextId{441};
    if (!NumberInRange(p.serialDeviceInstance, 0, 4194303)) return TextId{557};
  }
  // Checked under both types, without surrounding blanks; any non-zero result fails.
  if (CheckKnxAddress(Trim(p.knxDeviceAddress), false, false) != 0) return TextId{555};
  return std::nullopt;
}

}  // namespace kp
