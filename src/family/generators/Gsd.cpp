/*
 * Builds the text of a PROFIBUS GSD file from two data lengths read out of the project's
 * ParGen.xml. ReadGsdLengths loads the file and caps the lengths. GsdText then writes a fixed
 * boxed header, fixed parameter, baud-rate and slave sections, and a module list sized from the
 * lengths, all through a Lines accumulator that ends every line with CR LF. Input and output
 * modules share one running number, so the slot list afterwards counts both. GsdFileName settles
 * the extension of the chosen name.
 */
#include "family/generators/Gsd.h"

#include <fmt/format.h>

#include <pugixml.hpp>
#include <system_error>

#include "base/NumberRule.h"
#include "base/Text.h"
#include "base/XmlFile.h"
#include "family/generators/MakerData.h"

namespace kp {
namespace {

// Each boxed line is exactly this many characters before CR LF: Box pads to 84 and adds the
// closing "*", and the "=" and "*" rules are built to the same width.
constexpr std::size_t kBoxWidth = 85;  // every line of the boxed header
// The largest module: lengths are cut into runs of this size, and the last run takes the
// remainder.
constexpr std::int32_t kModuleBytes = 64;

// Accumulates the file text; each call appends one line with its CR LF, and Take hands the whole
// text out.
class Lines {
 public:
  void operator()(std::string_view line) {
    text_ += line;
    text_ += "\r\n";
  }
  // Formats first, then appends through the string_view overload, so a formatted line gets the
  // same CR LF ending.
  template <typename... Args>
  void operator()(fmt::format_string<Args...> format, Args&&... args) {
    (*this)(std::string_view(fmt::format(format, std::forward<Args>(args)...)));
  }
  // ";* " + text, padded with blanks and closed with "*" at the box width.
  void Box(std::string_view text) {
    std::string line = fmt::format(";* {}", text);
    // resize both pads and truncates: text longer than 81 characters after ";* " is cut, so the
    // "*" still lands at position 85.
    line.resize(kBoxWidth - 1, ' ');
    (*this)(line + "*");
  }
  // The three comment lines around a title, the rules `width` "=" wide.
  void Title(std::string_view title, std::size_t width) {
    const std::string rule = ";" + std::string(width, '=');
    std::string middle = fmt::format(";==== {} ", title);
    // A title too long for the rule is left whole rather than cut; otherwise "=" characters fill
    // the middle line to the rule's width.
    if (middle.size() < width + 1) middle.resize(width + 1, '=');
    (*this)(rule), (*this)(middle), (*this)(rule);
  }
  // Moves the text out, so call it only after the last line has been added.
  std::string Take() { return std::move(text_); }

 private:
  std::string text_;
};

// Rounds up: 130 bytes give (130 + 63) / 64 = 3 modules, 64 bytes give 1, and zero or a negative
// length gives none.
std::int32_t Modules(std::int32_t length) { return length <= 0 ? 0 : (length + kModuleBytes - 1) / kModuleBytes; }

void Header(Lines& line) {
  const std::string equals = ";* " + std::string(kBoxWidth - 5, '=') + " *";
  line(";");
  line(";******************* BACnet Master / PROFIBUS Slave - Converter *********************");
  line(equals);
  line.Box("");
  line.Box(fmt::format("Vendor:   {}", maker::kName));
  for (const char* contact : maker::kGsdContactLines) line.Box(contact);
  line.Box("");
  line(equals);
  line.Box("");
  line.Box("Function:       BACnet Master / PROFIBUS Slave - Converter");
  line.Box(""), line.Box("");
  line.Box("Order Number : GT40217-A1");
  line.Box(""), line.Box("");
  line(";" + std::string(kBoxWidth - 1, '*'));
}

// A textRef of 0 leaves out Prm_Text_Ref; a positive value points at one of the PrmText lists that
// GsdText writes before these entries.
void ExtUserPrmData(Lines& line, int number, std::string_view name, std::string_view type, int textRef) {
  line("ExtUserPrmData={} \"{}\"", number, name);
  line(type);
  if (textRef > 0) line("Prm_Text_Ref={}", textRef);
  line("EndExtUserPrmData"), line("");
}

// `m` is the running module number, shared with the next call so that output modules continue
// after the input ones.
void ModuleLines(Lines& line, std::int32_t& m, std::int32_t length, std::string_view kind, std::string_view code) {
  const std::int32_t modules = Modules(length);
  for (std::int32_t i = 1; i <= modules; ++i, ++m) {
    // Every module but the last is full: a length of 130 gives 64, 64 and 2 bytes, written as
    // bytes - 1, that is 0x3F, 0x3F and 0x01.
    const std::int32_t bytes = i < modules ? kModuleBytes : length - kModuleBytes * (modules - 1);
    line("Module=\"{}  (PORT{})    \" {},0x{:02X},0x00,0x{:02X}", kind, m, code, bytes - 1, m);
    line("{}", m);
    line("EndModule");
  }
}

}  // namespace

Expected<GsdLengths, GsdReadError> ReadGsdLengths(const std::filesystem::path& projectDir) {
  const std::filesystem::path file = projectDir / "ParGen.xml";
  pugi::xml_document doc;
  const XmlFileRead read = ReadXmlFile(file, doc);
  // A missing file is told apart from one that fails to load, so the caller can show its own text
  // for the first case.
  if (!read.found) return Unexpected(GsdReadError{GsdReadFault::NoParGen, {}});
  if (read.error) return Unexpected(GsdReadError{GsdReadFault::Unreadable, read.error->Message()});
  const pugi::xml_node root = doc.first_child();
  // An absent element or a non-number gives 0, which later yields no modules for that direction.
  const auto length = [&root](const char* element) { return NumberOr(root.child(element).text().as_string(), 0); };
  // Aggregate order matters here: input, the first member, comes from NB_OUT and output from
  // NB_IN.
  const GsdLengths lengths{length("PROFIBUS_Slave_NB_OUT"), length("PROFIBUS_Slave_NB_IN")};
  // Checked after both lengths are read, so the message reports both; a negative length passes
  // this check.
  if (lengths.input > kGsdMaxLength || lengths.output > kGsdMaxLength) {
    return Unexpected(GsdReadError{GsdReadFault::TooLong, GsdTooLongMessage(lengths.input, lengths.output)});
  }
  return lengths;
}

std::string GsdTooLongMessage(std::int32_t input, std::int32_t output) {
  return fmt::format(
      "The PROFIBUS data lengths of ParGen.xml ({} bytes in, {} bytes out) exceed {} bytes: no GSD file written.",
      input, output, kGsdMaxLength);
}

std::string GsdText(const GsdLengths& lengths) {
  const std::int32_t i = lengths.input;
  const std::int32_t o = lengths.output;
  const std::int32_t ni = Modules(i);
  const std::int32_t no = Modules(o);
  Lines line;
  Header(line);
  line(""), line(""), line("#Profibus_DP"), line(""), line("");

  line.Title("Prm-Text-Def-List", 84);
  line(""), line("PrmText=1"), line("Text(0)=\"disable\""), line("Text(1)=\"enable\""), line("EndPrmText"), line("");
  line("PrmText  = 2"), line("Text(0)  = \"clock up\""), line("Text(1)  = \"clock down\""), line("EndPrmText");
  line(""), line("PrmText  = 3");
  // Texts 1 .. 5 read 10, 20, 30, 40 and 50, matching the 1-5 range of parameter 5 below.
  for (int k = 1; k <= 5; ++k) line("Text({})  = \"{}\"", k, 10 * k);
  line("EndPrmText"), line(""), line("");

  line.Title("Ext-User-Prm-Data-Def-List", 85);
  line("");
  ExtUserPrmData(line, 1, "[SlotNumber]", "Unsigned8 0 0-32", 0);
  ExtUserPrmData(line, 2, "Diagnostic Alarm", "Bit(0) 0 0-1", 1);
  ExtUserPrmData(line, 3, "Process Alarm", "Bit(1) 0 0-1", 1);
  ExtUserPrmData(line, 4, "Counter mode", "Unsigned8 0 0-1", 2);
  ExtUserPrmData(line, 5, "Counter timebase (ms)", "Unsigned8 1 1-5", 3);
  ExtUserPrmData(line, 6, "Counter high-limit", "Unsigned16 65535 0-65535", 0);
  ExtUserPrmData(line, 7, "Counter low-limit", "Unsigned16 0 0-65535", 0);
  line("");

  line.Title("General DP Keywords", 85);
  line(""), line("GSD_Revision = 5"), line("Vendor_Name = \"{}\"", maker::kName), line("Model_Name = \"GT40217\"");
  line("Revision = \"1.00\""), line("Ident_Number = 0x{:04X}", maker::kProfibusIdentNumber);
  line("Protocol_Ident = 0"), line("Station_Type = 0"), line("FMS_supp = 0"), line("Hardware_Release = \"V1.00\"");
  line("Software_Release = \"V1.00\""), line("Redundancy = 0"), line("Repeater_Ctrl_Sig = 2"), line("24V_Pins = 0");
  line(""), line("");

  // rates and tsdr are parallel arrays: tsdr[k] is the MaxTsdr of rates[k], so both must keep the
  // same length and order.
  const char* rates[] = {"9.6", "19.2", "45.45", "93.75", "187.5", "500", "1.5M", "3M", "6M", "12M"};
  const int tsdr[] = {15, 15, 15, 15, 15, 15, 20, 35, 50, 95};
  line.Title("Supported baudrates", 78);
  line("");
  for (const char* rate : rates) line("{}_supp = 1", rate);
  line("");
  for (std::size_t k = 0; k < std::size(rates); ++k) line("MaxTsdr_{}={}", rates[k], tsdr[k]);
  line(""), line("");

  line.Title("Slave specific values", 78);
  line(""), line("OrderNumber=\"GT40217\""), line("Slave_Family = 9@{}@GT40217", maker::kName);
  line("Implementation_Type = \"VPC3+\""),
      line("Info_Text=\"{}: BACnet Master / PROFIBUS Slave - Converter\"", maker::kName);
  line("Bitmap_Device = \"DPV0_1N\""), line("Bitmap_SF=\"DPV0_1S\""), line("");
  line("Freeze_Mode_supp=1"), line("Sync_Mode_supp=1"), line("Fail_Safe=1"), line("Auto_Baud_supp=1");
  line("Set_Slave_Add_supp=0"), line(""), line("Min_Slave_Intervall=6"), line(""), line("Modular_Station=1");
  // Max_Module equals the number of module entries written below: ni input modules plus no output
  // modules.
  line("Max_Module={}", ni + no), line("Modul_Offset=1"), line("Max_Input_Len={}", i), line("Max_Output_Len={}", o);
  line("Max_Data_Len={}", static_cast<std::int64_t>(i) + o), line("Max_Diag_Data_Len=15"), line("");
  line("WD_Base_1ms_supp = 1"), line("Publisher_supp = 1"), line("");

  line.Title("User-Prm-Data", 78);
  line(""), line("Max_User_Prm_Data_Len = 12"), line("Ext_User_Prm_Data_Const(0)= 0x00,0x00,0x00"), line("");

  line.Title("Modulstatus", 78);
  line("");
  for (int slot = 1; slot <= 2; ++slot) {
    // Slot 1 gives the area 24 - 25 and slot 2 gives 26 - 27.
    line("Unit_Diag_Area = {} - {}", 22 + 2 * slot, 23 + 2 * slot);
    line("Value(1)= \"Slot {}: Module error\"", slot), line("Value(2)= \"Slot {}: Wrong module\"", slot);
    line("Value(3)= \"Slot {}: No module\"", slot), line("Unit_Diag_Area_End");
  }
  line(""), line("");

  line.Title("Module-Definition-List", 78);
  line("");
  // Starts at 1 and is advanced by both calls: with 130 input and 10 output bytes, the DI modules
  // are 1 .. 3 and the DO module is 4.
  std::int32_t m = 1;
  ModuleLines(line, m, i, "DI", "0x42");
  ModuleLines(line, m, o, "DO", "0x82");
  line(""), line("");

  line(""), line("SlotDefinition");
  // One slot per module written above, numbered the same way.
  for (std::int32_t s = 1; s <= ni + no; ++s) line("Slot({}) = \"Slot {}\" {} {}", s, s, s, s);
  line("EndSlotDefinition"), line(""), line("");
  return line.Take();
}

std::string GsdFileName(std::string_view chosen) {
  constexpr std::string_view kExtension = ".gsd";
  // The suffix test ignores case: "unit.GSD" is kept as it is, while "unit.gsd.bak" gets ".gsd"
  // appended.
  if (chosen.size() >= kExtension.size() &&
      EqualsIgnoreCase(chosen.substr(chosen.size() - kExtension.size()), kExtension)) {
    return std::string(chosen);
  }
  return std::string(chosen) + std::string(kExtension);
}

}  // namespace kp
