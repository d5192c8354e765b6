/*
 * Produces the text of a CANopen EDS file from the project's PDO and SDO server tables.
 * ReadEdsInput loads both XML files through TableDocument, turning PDO rows into EdsPdo values and
 * server rows into SdoIndex groups via BuildSdoIndexes. EdsText then writes the header and list
 * sections, the fixed objects, a communication, a mapping and an application object per PDO, and
 * the manufacturer objects. The counts in the list sections are computed from the same receive,
 * transmit and SDO sizes as the objects written after them. All output goes through a Lines
 * accumulator that ends every line with CR LF.
 */
#include "family/generators/Eds.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <string_view>

#include "base/NumberRule.h"
#include "family/canopen/CanopenAccess.h"
#include "family/generators/MakerData.h"
#include "table/TableDocument.h"

namespace kp {
namespace {

// Name prefixes of the application variables, indexed by PDO number; ApplicationObject appends the
// sub-index, so the first receive PDO's entries are "b1", "b2" and so on.
constexpr std::array<const char*, kEdsMaxPdos> kReceiveNames{
    "b",  "c",  "d",  "e",  "f",  "g",  "h",  "j",  "k",  "i",  "aa", "ab", "ac", "ad", "ae",
    "af", "ag", "ah", "ai", "al", "am", "an", "ao", "ap", "aq", "ar", "as", "at", "au", "av"};
constexpr std::array<const char*, kEdsMaxPdos> kTransmitNames{
    "l",  "m",  "n",  "o",  "p",  "q",  "r",  "s",  "t",  "u",  "ca", "cb", "cc", "cd", "ce",
    "cf", "cg", "ch", "ci", "cl", "cm", "cn", "co", "cp", "cq", "cr", "cs", "ct", "cu", "cv"};

constexpr const char* kProductName = "Converter BACnet Master / CANopen";

// The rows a section gave when loaded, within its table.
std::size_t RowsRead(const TableLoad& load, std::size_t section, const PointTable& table) {
  // A section index past rowsRead gives 0 rows, and a count larger than the table is capped to its
  // row count, so Cell is never asked for a row beyond the table.
  return section < load.rowsRead.size() ? std::min(load.rowsRead[section], table.RowCount()) : 0;
}

std::vector<EdsPdo> Pdos(const PointTable& table, std::size_t rows) {
  std::vector<EdsPdo> pdos;
  // Only the first kEdsMaxPdos rows become PDOs, matching the 30 entries of the name lists.
  for (std::size_t row = 0; row < std::min(rows, kEdsMaxPdos); ++row) {
    // A non-numeric dimension becomes 8 and is then clamped: "300" gives 255 and "-2" gives 0, so
    // the count fits the one-byte sub-index fields.
    const std::int32_t dimension = NumberOr(table.Cell(row, PdoColumn::Dimension), 8);
    pdos.push_back({NumberOr(table.Cell(row, PdoColumn::CobId), 0), std::clamp(dimension, 0, kEdsMaxDimension)});
  }
  return pdos;
}

// Accumulates the file's text: a plain string is appended as it is, a format string is formatted
// first, and each call adds CR LF.
class Lines {
 public:
  void operator()(std::string_view line) {
    text_ += line;
    text_ += "\r\n";
  }
  template <typename... Args>
  void operator()(fmt::format_string<Args...> format, Args&&... args) {
    (*this)(std::string_view(fmt::format(format, std::forward<Args>(args)...)));
  }
  // A variable of a "sub" section: its name, object type 0x07 and what follows.
  void Variable(std::string_view header, std::string_view name, std::string_view dataType, std::string_view access,
                std::string_view defaultValue, bool mapped = false) {
    (*this)(header);
    (*this)("ParameterName={}", name);
    (*this)("ObjectType=0x07");
    (*this)("DataType={}", dataType);
    (*this)("AccessType={}", access);
    // An empty default leaves the DefaultValue line out, as for the identity sub-entries.
    if (!defaultValue.empty()) (*this)("DefaultValue={}", defaultValue);
    (*this)("PDOMapping={}", mapped ? 1 : 0);
  }
  // Moves the text out; EdsText calls it once, at the end.
  std::string Take() { return std::move(text_); }

 private:
  std::string text_;
};

// Keeps the low 16 bits as four upper-case hex digits: 0x1400 + 3 gives "1403", and 0x12345 gives
// "2345".
std::string Hex4(std::uint32_t value) { return fmt::format("{:04X}", value & 0xFFFFu); }
// Writes k in decimal, so Sub("1403", 2) gives "[1403sub2]", unlike the hex sub numbers of
// ManufacturerObject.
std::string Sub(std::string_view object, std::size_t k) { return fmt::format("[{}sub{}]", object, k); }

// Writes the eleven fixed objects whose indexes the list sections name, from 1000 to 1280.
// Single-value objects go through simple; records and arrays are written header first, then their
// sub-entries.
void FixedObjects(Lines& line) {
  struct Simple {
    const char* index;
    const char* name;
    const char* type;
    const char* access;
    const char* value;
  };
  const auto simple = [&line](const Simple& o) {
    line.Variable(fmt::format("[{}]", o.index), o.name, o.type, o.access, o.value);
    line("");
  };
  simple({"1000", "Device Type", "0x0007", "const", "0x000101A4"});
  simple({"1001", "Error Register", "0x0005", "ro", "0x00"});
  simple({"1005", "COB-ID SYNC", "0x0007", "rw", "0x80000080"});
  simple({"1006", "Communication Cycle Period", "0x0007", "rw", "0x00000000"});
  simple({"1008", "Manufacturer Device Name", "0x0009", "const", "s1"});
  simple({"1014", "COB-ID EMCY", "0x0007", "ro", "$NODEID+0x80"});

  // The comma operator runs these calls left to right; SubNumber=3 counts sub0 plus the two
  // consumer entries written below.
  line("[1016]"), line("SubNumber=3"), line("ParameterName=Heartbeat Consumer Entries"), line("ObjectType=0x08");
  line("");
  line.Variable("[1016sub0]", "Number of Entries", "0x0005", "ro", "0x02");
  line("");
  for (int k = 1; k <= 2; ++k) {
    line.Variable(Sub("1016", static_cast<std::size_t>(k)), fmt::format("Consumer Heartbeat Time {}", k), "0x0007",
                  "rw", "0x00000000");
    line("");
  }
  simple({"1017", "Producer Heartbeat Time", "0x0006", "rw", "0x000003E8"});

  line("[1018]"), line("SubNumber=5"), line("ParameterName=Identity Object"), line("ObjectType=0x09");
  line("");
  line.Variable("[1018sub0]", "number of entries", "0x0005", "ro", "0x4");
  line("");
  const char* identity[] = {"Vendor Id", "Product Code", "Revision number", "Serial number"};
  for (std::size_t k = 1; k <= 4; ++k) {
    line.Variable(Sub("1018", k), identity[k - 1], "0x0007", "ro", "");
    line("");
  }

  line("[1029]"), line("SubNumber=2"), line("ParameterName=Error Behaviour"), line("ObjectType=0x08");
  line("");
  line.Variable("[1029sub0]", "Number of Entries", "0x0005", "ro", "1");
  line("");
  line.Variable("[1029sub1]", "Communication Error", "0x0005", "rw", "0x0");
  line("");

  line("[1280]"), line("SubNumber=4"), line("ParameterName=Client SDO Parameter 1"), line("ObjectType=0x09");
  line("");
  line.Variable("[1280sub0]", "Number of Entries", "0x0005", "ro", "0x03");
  line("");
  line.Variable("[1280sub1]", "COB-ID Client -> Server", "0x0007", "rw", "");
  line("");
  line.Variable("[1280sub2]", "COB-ID Server -> Client", "0x0007", "rw", "");
  line("");
  line.Variable("[1280sub3]", "Node ID of the SDO Server", "0x0005", "rw", "");
}

// Writes one PDO communication record with three sub-entries. The COB-ID is written as eight hex
// digits of its unsigned bit pattern: 0x181 gives 0x00000181, and -1 gives 0xFFFFFFFF.
void CommunicationObject(Lines& line, std::uint32_t index, std::string_view name, std::int32_t cobId) {
  const std::string x = Hex4(index);
  line("[{}]", x), line("SubNumber=4"), line("ParameterName={}", name), line("ObjectType=0x09");
  line("");
  line.Variable(Sub(x, 0), "Number of Entries", "0x0005", "ro", "0x03");
  line("");
  line.Variable(Sub(x, 1), "COB-ID", "0x0007", "rw", fmt::format("0x{:08X}", static_cast<std::uint32_t>(cobId)));
  line("");
  line.Variable(Sub(x, 2), "Transmission Type", "0x0005", "rw", "0xFE");
  line("");
  line.Variable(Sub(x, 3), "Inhibit Time", "0x0006", "rw", "0x0");
  line("");
}

// Writes a mapping record in which entry j points to sub j of the application object, with length
// 08: application 0x7000 and j = 2 give 0x70000208.
void MappingObject(Lines& line, std::uint32_t index, std::string_view name, std::int32_t dimension,
                   std::uint32_t application) {
  const std::string x = Hex4(index);
  // SubNumber counts sub0 plus one entry per byte, so dimension 8 gives 9 and dimension 0 gives 1.
  line("[{}]", x), line("SubNumber={}", dimension + 1), line("ParameterName={}", name), line("ObjectType=0x09");
  line("");
  line.Variable(Sub(x, 0), "Number of Entries", "0x0005", "ro", fmt::format("0x{:02X}", dimension));
  line("");
  for (std::int32_t j = 1; j <= dimension; ++j) {
    line.Variable(Sub(x, static_cast<std::size_t>(j)), fmt::format("Mapping Entry {}", j), "0x0007", "ro",
                  fmt::format("0x{}{:02X}08", Hex4(application), j));
    line("");
  }
}

// Writes the array behind a PDO's data: one mappable UNSIGNED8 entry per byte, named by the prefix
// plus its sub-index. The receive and transmit callers pass different access strings.
void ApplicationObject(Lines& line, std::uint32_t index, std::string_view name, std::int32_t dimension,
                       std::string_view countAccess, std::string_view variable, std::string_view entryAccess) {
  const std::string x = Hex4(index);
  line("[{}]", x), line("SubNumber={}", dimension + 1), line("ParameterName={}", name), line("ObjectType=0x08");
  line("");
  line.Variable(Sub(x, 0), "Number of Entries", "0x0005", countAccess, fmt::format("0x{:02X}", dimension));
  line("");
  for (std::int32_t j = 1; j <= dimension; ++j) {
    line.Variable(Sub(x, static_cast<std::size_t>(j)), fmt::format("{}{}", variable, j), "0x0005", entryAccess, "0x00",
                  true);
    line("");
  }
}

// When the sorted sub-indexes do not start at 0, a sub0 holding the largest sub-index is added and
// counted. For example, subs 1, 2 and 5 give SubNumber=4 and DefaultValue=0x05.
void ManufacturerObject(Lines& line, const SdoIndex& object) {
  const std::string x = Hex4(object.Index);
  const auto& subs = object.Sub_Indexs;
  // Relies on BuildSdoIndexes having sorted Sub_Indexs, so front is the smallest sub-index and
  // back the largest.
  const bool fromZero = !subs.empty() && subs.front().Sub == 0;
  line("[{}]", x), line("SubNumber={}", fromZero ? subs.size() : subs.size() + 1), line("ParameterName=App Vars");
  line("ObjectType=0x9"), line("");
  if (!fromZero) {
    line("[{}sub0]", x), line("ParameterName=Largest Sub-Index supported"), line("ObjectType=0x7");
    line("DataType=0x0005"), line("AccessType=ro");
    line("DefaultValue=0x{:02X}", subs.empty() ? 0 : subs.back().Sub), line("PDOMapping=0"), line("");
  }
  for (const SdoSubType& sub : subs) {
    // Sub-index numbers are written in hex here: sub 10 gives "sub A".
    line("[{}sub{:X}]", x, sub.Sub), line("ParameterName=Application Variable"), line("ObjectType=0x7");
    // The row's byte count picks the type: 1 gives UNSIGNED8, 2 gives UNSIGNED16, and any other
    // count, including 0 or 4, gives UNSIGNED32.
    switch (sub.Quantity) {
      case 1:
        line("DataType=0x0005"), line("LowLimit=0x00"), line("HighLimit=0xFF"), line("DefaultValue=0x00");
        break;
      case 2:
        line("DataType=0x0006"), line("LowLimit=0x0000"), line("HighLimit=0xFFFF"), line("DefaultValue=0x0000");
        break;
      default:
        line("DataType=0x0007"), line("LowLimit=0x00000000"), line("HighLimit=0xFFFFFFFF");
        line("DefaultValue=0x00000000");
        break;
    }
    line("AccessType={}", sub.Readonly ? "ro" : "rw"), line("PDOMapping=0"), line("");
  }
}

}  // namespace

std::vector<SdoIndex> BuildSdoIndexes(const PointTable& read, std::size_t readRows, const PointTable& write,
                                      std::size_t writeRows) {
  std::vector<SdoIndex> list;
  const auto add = [&list](const PointTable& table, std::size_t rows, bool readonly) {
    for (std::size_t row = 0; row < std::min(rows, table.RowCount()); ++row) {
      // Non-numeric cells count as 0, and values keep only their low 16 or 8 bits: index 0x12000
      // becomes 0x2000.
      const auto index = static_cast<std::uint16_t>(NumberOr(table.Cell(row, SdoServerColumn::Index), 0) & 0xFFFF);
      const SdoSubType sub{static_cast<std::uint8_t>(NumberOr(table.Cell(row, SdoServerColumn::SubIndex), 0) & 0xFF),
                           NumberOr(table.Cell(row, SdoServerColumn::NByte), 0),
                           readonly,
                           {}};
      // Each row scans the list built so far; a repeated sub-index under one index is kept as a
      // second entry, not merged.
      auto known = std::ranges::find(list, index, &SdoIndex::Index);
      if (known == list.end()) {
        list.push_back({index, {sub}});
      } else {
        known->Sub_Indexs.push_back(sub);
      }
    }
  };
  // Read rows are added before write rows, so the stable sort keeps a read entry ahead of a write
  // entry with the same sub-index, and indexes keep the order in which they were first met.
  add(read, readRows, true);
  add(write, writeRows, false);
  for (SdoIndex& object : list) std::ranges::stable_sort(object.Sub_Indexs, {}, &SdoSubType::Sub);
  return list;
}

Expected<EdsInput, std::string> ReadEdsInput(const std::filesystem::path& projectDir) {
  EdsInput input;
  {
    CanopenTables pdo(CanopenAccess::Pdo);
    TableDocument document(CanopenBinding(CanopenAccess::Pdo), {&pdo.first, &pdo.second});
    const TableLoad& load = document.Load(projectDir / CanopenFile(CanopenAccess::Pdo));
    // A load error ends the whole read, so a faulty PDO file gives no input even when the server
    // file is fine.
    if (load.error) return Unexpected(load.error->Message());
    input.receive = Pdos(pdo.first, RowsRead(load, 0, pdo.first));
    input.transmit = Pdos(pdo.second, RowsRead(load, 1, pdo.second));
  }
  CanopenTables server(CanopenAccess::SdoServer);
  TableDocument document(CanopenBinding(CanopenAccess::SdoServer), {&server.first, &server.second});
  const TableLoad& load = document.Load(projectDir / CanopenFile(CanopenAccess::SdoServer));
  if (load.error) return Unexpected(load.error->Message());
  input.sdo =
      BuildSdoIndexes(server.first, RowsRead(load, 0, server.first), server.second, RowsRead(load, 1, server.second));
  return input;
}

std::string EdsText(const EdsInput& input, const LocalMinute& at) {
  // Capping again keeps an EdsInput with more than 30 PDOs from indexing past the name lists.
  const std::size_t r = std::min(input.receive.size(), kEdsMaxPdos);
  const std::size_t t = std::min(input.transmit.size(), kEdsMaxPdos);
  const std::string time = TwelveHourTime(at);
  const std::string date = MonthDayYear(at);
  Lines line;

  line("[FileInfo]"), line("FileName=BACnetMaster_CANopen.eds"), line("FileVersion=1"), line("FileRevision=0");
  line("EDSVersion=4.0"), line("Description={}", kProductName), line("CreationTime={}", time);
  line("CreationDate={}", date), line("CreatedBy={}", maker::kName), line("ModificationTime={}", time);
  line("ModificationDate={}", date), line("ModifiedBy={}", maker::kName), line("");

  line("[DeviceInfo]"), line("VendorName={}", maker::kName), line("VendorNumber=0x00");
  line("ProductName={}", kProductName), line("ProductNumber=219"), line("RevisionNumber=0x0");
  line("OrderCode=GT40219");
  // Rates 10 through 500 and 1000 are marked supported; 800 is not.
  for (const char* rate : {"10", "20", "50", "125", "250", "500"}) line("BaudRate_{}=1", rate);
  line("BaudRate_800=0"), line("BaudRate_1000=1"), line("DynamicChannelsSupported=0"), line("GroupMessaging=0");
  line("LSS_Supported=0"), line("Granularity=0"), line("SimpleBootUpSlave=1"), line("SimpleBootUpMaster=0");
  line("NrOfRXPDO={}", r), line("NrOfTXPDO={}", t), line("");

  line("[Comments]"), line("Lines=0"), line("");
  line("[DummyUsage]");
  for (int k = 1; k <= 7; ++k) line("Dummy{:04}=0", k);
  line("");
  line("[MandatoryObjects]"), line("SupportedObjects=3"), line("1=0x1000"), line("2=0x1001"), line("3=0x1018");
  line("");

  // Three objects per PDO plus the eight fixed indexes: r = 2 and t = 1 give 3·2 + 3·1 + 8 = 17
  // entries, as many as are numbered below.
  line("[OptionalObjects]"), line("SupportedObjects={}", 3 * r + 3 * t + 8);
  const char* optional[] = {"1005", "1006", "1008", "1014", "1016", "1017", "1029", "1280"};
  // k runs on from the fixed indexes through the PDO objects, numbering the entries 1 to the count
  // above without gaps.
  std::size_t k = 0;
  for (const char* index : optional) line("{}=0x{}", ++k, index);
  const auto objects = [&](std::uint32_t base, std::size_t count) {
    for (std::size_t n = 0; n < count; ++n) line("{}=0x{}", ++k, Hex4(base + static_cast<std::uint32_t>(n)));
  };
  // With r at most 30, the receive application range 0x7000 to 0x701D stays below the transmit
  // range that starts at 0x7050.
  objects(0x1400, r), objects(0x1600, r), objects(0x1800, t), objects(0x1A00, t), objects(0x7000, r);
  objects(0x7050, t);
  line("");

  line("[ManufacturerObjects]"), line("SupportedObjects={}", input.sdo.size());
  for (std::size_t i = 0; i < input.sdo.size(); ++i) line("{}=0x{}", i + 1, Hex4(input.sdo[i].Index));
  line("");

  FixedObjects(line);

  // Casts the PDO number for the 32-bit index sums; n stays below 30, so nothing is lost.
  const auto n32 = [](std::size_t n) { return static_cast<std::uint32_t>(n); };
  for (std::size_t n = 0; n < r; ++n) {
    CommunicationObject(line, 0x1400 + n32(n), fmt::format("Receive PDO Communication Parameter {}", n + 1),
                        input.receive[n].cobId);
  }
  for (std::size_t n = 0; n < r; ++n) {
    MappingObject(line, 0x1600 + n32(n), "Receive PDO Mapping Parameter", input.receive[n].dimension, 0x7000 + n32(n));
  }
  for (std::size_t n = 0; n < t; ++n) {
    CommunicationObject(line, 0x1800 + n32(n), fmt::format("Transmit PDO Communication Parameter {}", n + 1),
                        input.transmit[n].cobId);
  }
  for (std::size_t n = 0; n < t; ++n) {
    MappingObject(line, 0x1A00 + n32(n), fmt::format("Transmit PDO Mapping Parameter {}", n + 1),
                  input.transmit[n].dimension, 0x7050 + n32(n));
  }
  for (std::size_t n = 0; n < r; ++n) {
    // Receive arrays get a read-only count and "rww" entries; transmit arrays get a writable count
    // and "rwr" entries.
    ApplicationObject(line, 0x7000 + n32(n), fmt::format("RPDO{}", n + 1), input.receive[n].dimension, "ro",
                      kReceiveNames[n], "rww");
  }
  for (std::size_t n = 0; n < t; ++n) {
    ApplicationObject(line, 0x7050 + n32(n), fmt::format("TPDO{}", n + 1), input.transmit[n].dimension, "rw",
                      kTransmitNames[n], "rwr");
  }
  // Manufacturer objects come last, in the order BuildSdoIndexes met them; one more blank line
  // ends the file.
  for (const SdoIndex& object : input.sdo) ManufacturerObject(line, object);
  line("");
  return line.Take();
}

}  // namespace kp
