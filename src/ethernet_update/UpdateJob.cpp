/*
 * Turns the text of a job file into an UpdateJob or into the text of the first problem found. The
 * XML is parsed, the root's settings and protection words are read, and then each Operation
 * element becomes a JobOperation. A Reader collects the values and keeps only its first error, so
 * a whole group of elements is read before the group is checked, and the message names the
 * earliest element that failed. The remaining functions work on a parsed job: they locate its
 * files, replace its ports from a text, and name operations and the title for display.
 */
#include "ethernet_update/UpdateJob.h"

#include <fmt/format.h>

#include <algorithm>
#include <pugixml.hpp>

#include "base/AtomicFile.h"
#include "base/NumberRule.h"
#include "base/TextDecoding.h"
#include "base/XmlFile.h"

namespace kp::updater {
namespace {

// The text of a child element, or an error naming it.
struct Reader {
  // Empty until a read fails; Fail sets it only once.
  std::string error;

  std::optional<std::string> Text(pugi::xml_node parent, const char* name) {
    const pugi::xml_node node = parent.child(name);
    if (!node) {
      Fail(fmt::format("the element {} is missing", name));
      return std::nullopt;
    }
    // An empty element gives an empty string, not an error; only a missing element fails.
    return std::string(node.text().get());
  }

  template <typename T>
  std::optional<T> Number(pugi::xml_node parent, const char* name, std::int64_t min, std::int64_t max) {
    const auto text = Text(parent, name);
    if (!text) return std::nullopt;
    // For example, "0xFFFFFFFF" as Ope_Start_Address (max 0xFFFFFFFF) is widened back to
    // 4294967295 and accepted, while the same text as a port (max 65535) stays negative and fails
    // the range check.
    const auto value = ParseNumber(Trim(*text));
    // Addresses up to 0xFFFFFFFF are read as unsigned; the number rule gives them as negative values.
    const std::int64_t wide =
        value
            ? (*value < 0 && max > 0x7FFFFFFF ? static_cast<std::int64_t>(static_cast<std::uint32_t>(*value)) : *value)
            : 0;
    // When the text is no number, wide is set to 0 only as a placeholder; !value still makes the
    // check fail.
    if (!value || wide < min || wide > max) {
      Fail(fmt::format("{} \"{}\" is not a number from {} to {}", name, *text, min, max));
      return std::nullopt;
    }
    return static_cast<T>(wide);
  }

  // "1" true, "0" false; an empty element gives `empty`.
  std::optional<bool> Flag(pugi::xml_node parent, const char* name, std::optional<bool> empty = std::nullopt) {
    const auto text = Text(parent, name);
    if (!text) return std::nullopt;
    const std::string_view trimmed = Trim(*text);
    // Only Ope_Protection_Enabled passes `empty` (true), so an empty element there means
    // protection on; anywhere else an empty element fails as neither 0 nor 1.
    if (trimmed.empty() && empty) return empty;
    const auto value = ParseNumber(trimmed);
    if (value && (*value == 0 || *value == 1)) return *value == 1;
    Fail(fmt::format("{} \"{}\" is neither 0 nor 1", name, *text));
    return std::nullopt;
  }

  void Fail(std::string text) {
    // The first message wins, so the error names the earliest element that failed even though
    // reading goes on past it.
    if (error.empty()) error = std::move(text);
  }
};

std::optional<Ipv4Bytes> Address(Reader& reader, std::string_view name, std::string_view text) {
  Ipv4Bytes bytes{};
  if (ParseIpAddress(Trim(text), bytes)) {
    reader.Fail(fmt::format("{} \"{}\" is not an IPv4 address", name, text));
    return std::nullopt;
  }
  return bytes;
}

// Every field is read before the single error check. The optionals are dereferenced only after
// that check, because each of them holds a value whenever the error is still empty.
std::optional<JobOperation> ReadOperation(Reader& reader, pugi::xml_node node) {
  JobOperation op;
  const auto protection = reader.Flag(node, "Ope_Protection_Enabled", true);
  const auto boot = reader.Flag(node, "Ope_GoToBoot_Before");
  const auto appBefore = reader.Flag(node, "Ope_GoToApp_Before");
  const auto ip = reader.Text(node, "Ope_IP_Address");
  const auto port = reader.Number<std::uint16_t>(node, "Ope_Port", 1, 65535);
  const auto portSec = reader.Number<std::uint16_t>(node, "Ope_Port_Sec", 1, 65535);
  const auto erase = reader.Flag(node, "Ope_Erase_Memory");
  const auto file = reader.Text(node, "Ope_FileName");
  const auto start = reader.Number<std::uint32_t>(node, "Ope_Start_Address", 0, 0xFFFFFFFF);
  const auto memory = reader.Number<std::int32_t>(node, "Ope_Memory_Type", 0, 255);
  const auto bank = reader.Number<std::int32_t>(node, "Ope_Bank_Type", 1, 2);
  const auto readBack = reader.Flag(node, "Ope_Read_Back");
  const auto css = reader.Flag(node, "Ope_Write_CSS");
  const auto cssAddress = reader.Number<std::uint32_t>(node, "Ope_Address_CSS", 0, 0xFFFFFFFF);
  const auto cssCommand = reader.Number<std::uint8_t>(node, "Ope_Command_CSS", 0, 255);
  const auto appAfter = reader.Flag(node, "Ope_GoToApp_After");
  if (!reader.error.empty()) return std::nullopt;
  // Only non-blank text is parsed as an address; a blank or whitespace-only element leaves
  // ipAddress unset.
  if (!Trim(*ip).empty()) {
    op.ipAddress = Address(reader, "Ope_IP_Address", *ip);
    if (!op.ipAddress) return std::nullopt;
  }
  if (Trim(*file).empty()) {
    reader.Fail("Ope_FileName is empty");
    return std::nullopt;
  }
  op.protectionEnabled = *protection;
  op.goToBootBefore = *boot;
  op.goToAppBefore = *appBefore;
  op.port = *port;
  op.portSec = *portSec;
  op.eraseMemory = *erase;
  op.fileName = std::filesystem::path(std::string(Trim(*file)));
  op.startAddress = *start;
  op.memoryType = *memory;
  op.bankType = *bank;
  op.readBack = *readBack;
  op.writeCss = *css;
  op.cssAddress = *cssAddress;
  op.cssCommand = *cssCommand;
  op.goToAppAfter = *appAfter;
  return op;
}

// Blank, unparsable or out-of-range text gives nothing, e.g. "0", "65536", or the "" that ",,"
// leaves between its commas.
std::optional<std::uint16_t> PortPart(std::string_view text) {
  const auto value = ParseNumber(Trim(text));
  if (!value || *value < 1 || *value > 65535) return std::nullopt;
  return static_cast<std::uint16_t>(*value);
}

}  // namespace

std::variant<UpdateJob, std::string> ParseUpdateJob(std::string_view xml) {
  pugi::xml_document doc;
  const XmlFileRead read = ParseXmlText(xml, kJobFileName, doc);
  if (read.error) return read.error->Message();
  // The writer puts the paths into the job byte for byte as the file system gave them, which is not UTF-8
  // where a folder was named in another code page. Such a job (no UTF-16 byte-order mark) is taken byte for
  // byte too, not decoded as Windows-1252, so that its file names still lead to the files.
  const bool utf16 = xml.starts_with("\xFF\xFE") || xml.starts_with("\xFE\xFF");
  // Without a UTF-16 byte-order mark and without valid UTF-8, the document is loaded again with
  // the encoding forced to UTF-8, so its bytes are not re-encoded; only a failure of that second
  // load is an error.
  if (!utf16 && !IsValidUtf8(xml) &&
      !doc.load_buffer(xml.data(), xml.size(), pugi::parse_default | pugi::parse_ws_pcdata_single,
                       pugi::encoding_utf8)) {
    return std::string("the job file cannot be parsed");
  }
  const pugi::xml_node root = RootOf(doc);
  if (std::string_view(root.name()) != "Ethernet_Update") return std::string("the root element is not Ethernet_Update");

  Reader reader;
  UpdateJob job;
  const auto version = reader.Text(root, "Version");
  const auto title = reader.Text(root, "Title");
  const auto ip = reader.Text(root, "IP_Address_Dev");
  const auto app = reader.Number<std::uint16_t>(root, "Application_Port", 1, 65535);
  const auto boot = reader.Number<std::uint16_t>(root, "Boot_Port", 1, 65535);
  const auto bootSec = reader.Number<std::uint16_t>(root, "Boot_Port_Sec", 1, 65535);
  const auto protection = reader.Number<std::uint32_t>(root, "Address_Protection", 0, 0xFFFFFFFF);
  // The header fields are checked together before IP_Address_Dev is parsed, since *ip is
  // dereferenced there.
  if (!reader.error.empty()) return reader.error;
  const auto address = Address(reader, "IP_Address_Dev", *ip);
  if (!address) return reader.error;

  const pugi::xml_node protections = root.child("Protections");
  if (!protections) return std::string("the element Protections is missing");
  // Each Protection's text follows the number rule and is stored as 32 bits. An empty Protections
  // element is accepted; the limit of 8 words is checked after all of them are read.
  for (const pugi::xml_node word : protections.children("Protection")) {
    const auto parsed = ParseNumber(Trim(word.text().get()));
    if (!parsed) return fmt::format("Protection \"{}\" is not a number", word.text().get());
    job.protectionWords.push_back(static_cast<std::uint32_t>(*parsed));
  }
  if (job.protectionWords.size() > 8) return std::string("Protections holds more than 8 words");

  const pugi::xml_node operations = root.child("Operations");
  if (!operations) return std::string("the element Operations is missing");
  std::size_t index = 0;
  // index counts from 1, e.g. "Operation 2: ...". Reaching this loop means reader.error is still
  // empty, so the text reported is the one this operation produced.
  for (const pugi::xml_node node : operations.children("Operation")) {
    ++index;
    const auto op = ReadOperation(reader, node);
    if (!op) return fmt::format("Operation {}: {}", index, reader.error);
    job.operations.push_back(*op);
  }

  job.version = *version;
  job.title = *title;
  job.ipText = *ip;
  job.ipAddress = *address;
  job.applicationPort = *app;
  job.bootPort = *boot;
  job.bootPortSec = *bootSec;
  job.protectionAddress = *protection;
  return job;
}

std::variant<UpdateJob, std::string> ReadUpdateJob(const std::filesystem::path& file) {
  std::error_code error;
  // With an error code, a directory or a path whose status cannot be read is also reported as
  // missing.
  if (!std::filesystem::is_regular_file(file, error)) return fmt::format("The job file {} is missing.", file.string());
  // A job file is a few kilobytes; anything far larger is not one and is not read into memory.
  const auto size = std::filesystem::file_size(file, error);
  // The limit is 1 MiB (1024 × 1024 bytes). When the size cannot be found, error is set, this
  // check is skipped, and ReadWholeFile decides.
  if (!error && size > std::uintmax_t{1024} * 1024)
    return fmt::format("The job file {} is too large to be a job file.", file.string());
  const auto bytes = ReadWholeFile(file);
  if (!bytes) return fmt::format("The job file {} cannot be read.", file.string());
  auto job = ParseUpdateJob(*bytes);
  if (auto* text = std::get_if<std::string>(&job))
    *text = fmt::format("The job file {} is not valid: {}.", file.string(), *text);
  return job;
}

std::filesystem::path ResolveJobPath(const std::filesystem::path& named) {
  std::error_code error;
  // A path that exists is used unchanged, backslashes included. Otherwise, e.g.
  // "C:\jobs\bank1.bin" becomes "C:/jobs/bank1.bin". An error from exists counts as "does not
  // exist".
  if (std::filesystem::exists(named, error)) return named;
  std::string text = named.string();
  if (text.find('\\') == std::string::npos) return named;
  std::replace(text.begin(), text.end(), '\\', '/');
  return {text};
}

std::optional<std::string> OverridePorts(UpdateJob& job, std::string_view text) {
  std::string_view ports = text;
  std::vector<std::uint16_t> values;
  while (true) {
    // Parts are taken up to each comma. The loop stops at the first part that is no port or after
    // the last part: "10000,2008,2007" gives three values, while "10000,,2007" stops after one and
    // "1,2,3,4" gives four, and both of those are refused below.
    const std::size_t comma = ports.find(',');
    const auto value = PortPart(ports.substr(0, comma));
    if (!value) break;
    values.push_back(*value);
    if (comma == std::string_view::npos) break;
    ports.remove_prefix(comma + 1);
  }
  if (values.size() != 3) return fmt::format("\"{}\" is not APP,BOOT,BOOTSEC (three port numbers)", text);
  job.applicationPort = values[0];
  job.bootPort = values[1];
  job.bootPortSec = values[2];
  // Operations carry only boot ports, so they get the second and third values; the application
  // port applies to the job alone.
  for (JobOperation& op : job.operations) {
    op.port = values[1];
    op.portSec = values[2];
  }
  return std::nullopt;
}

std::string OperationName(const JobOperation& operation) {
  // The name depends only on the start address, so an operation at 0x8000 is "Firmware" whatever
  // its bank type; any other address gives e.g. "Image at 0x40000".
  switch (operation.startAddress) {
    case 0x8000:
      return "Firmware";
    case 0x59800:
      return "Bank 2";
    case 0x68000:
      return "Bank 1";
    default:
      return fmt::format("Image at 0x{:X}", operation.startAddress);
  }
}

std::string ShownTitle(const UpdateJob& job) {
  constexpr std::size_t kLongest = 100;
  if (job.title.empty()) return "Ethernet Update";
  // The limit counts bytes, not characters.
  if (job.title.size() <= kLongest) return job.title;
  // Back to the first byte of a character, so that a multi-byte character is not cut in two.
  std::size_t cut = kLongest;
  while (cut > 0 && (static_cast<unsigned char>(job.title[cut]) & 0xC0U) == 0x80U) --cut;
  // A byte of the form 10xxxxxx continues a UTF-8 character. For example, if bytes 99 to 101 hold
  // one three-byte character, byte 100 is a continuation byte, so cut steps back to 99 and the 99
  // bytes kept end before that character.
  return job.title.substr(0, cut) + "...";
}

}  // namespace kp::updater
