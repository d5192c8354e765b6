// Reading the engineering tool's group address exports (CSV layouts, XML), the address and datapoint-type
// forms, the datapoint-type table and the placement of imported addresses in the KNX table.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "knx/GroupAddressExport.h"
#include "knx/GroupAddressImport.h"
#include "knx/KnxAccess.h"
#include "knx/KnxAddress.h"
#include "support/TempDir.h"

namespace kp::test {
namespace {

using C = KnxColumn;

// Each case names a text and the three-level address it must give. Traced: "1/515" is main 1 with
// two-level sub 515 = 2·256 + 3, so 1/2/3; "2563" is 1·2048 + 2·256 + 3, also 1/2/3; "$0A03" and
// "0x0a03" are the same 2563 in hex. Limits are main 31, middle 7, sub 255, two-level sub 2047 and
// value 65535; address 0 is refused in every form, and the "-" of a range row is never an address.
TEST(GroupAddressForms, EveryFormGivesTheThreeLevelAddress) {
  struct Case {
    const char* text;
    const char* expected;  // nullptr: not a group address
  };
  const Case cases[] = {
      {"1/2/3", "1/2/3"},     {" 31/7/255 ", "31/7/255"}, {"0/0/1", "0/0/1"},   {"1/515", "1/2/3"},
      {"2563", "1/2/3"},      {"$0A03", "1/2/3"},         {"0x0a03", "1/2/3"},  {"0XFFFF", "31/7/255"},
      {"65535", "31/7/255"},  {"0/0/0", nullptr},         {"0", nullptr},       {"65536", nullptr},
      {"32/0/0", nullptr},    {"1/8/0", nullptr},         {"1/0/256", nullptr}, {"1/2048", nullptr},
      {"1/-/-", nullptr},     {"1/2/-", nullptr},         {"1.1.1", nullptr},   {"", nullptr},
      {"1/2/3/4", nullptr},   {"-1/2/3", nullptr},        {"$", nullptr},       {"0x10000", nullptr},
      {"1 / 2 / 3", "1/2/3"}, {"a/b/c", nullptr},         {"1//3", nullptr},
  };
  for (const Case& c : cases) {
    const auto got = GroupAddressThreeLevel(c.text);
    if (c.expected == nullptr) {
      // value_or("") prints whatever address a text that should fail was given.
      EXPECT_FALSE(got) << c.text << " gave " << got.value_or("");
    } else {
      EXPECT_EQ(got.value_or("none"), c.expected) << c.text;
    }
  }
}

TEST(GroupAddressForms, DatapointTypeForms) {
  struct Case {
    const char* text;
    int main;
    int sub;
  };
  // DPT-n sets only the main type, DPST-n-m and n.m set both; a malformed text or main type 0
  // gives main 0.
  const Case cases[] = {
      {"DPT-9", 9, -1},   {"DPST-9-1", 9, 1},    {"9.001", 9, 1},  {" dpst-1-11 ", 1, 11}, {"DPST-20-102", 20, 102},
      {"9", 9, -1},       {"232.600", 232, 600}, {"", 0, -1},      {"DPST-9", 0, -1},      {"DPT-x", 0, -1},
      {"9.001.2", 0, -1}, {"Auto", 0, -1},       {"DPT-0", 0, -1}, {"DPST-1-", 0, -1},     {"1.", 0, -1},
  };
  for (const Case& c : cases) {
    const DatapointType dpt = ParseDatapointType(c.text);
    EXPECT_EQ(dpt.main, c.main) << c.text;
    // The sub number is compared only when parsing succeeded, since failed texts keep sub -1.
    // Given is true for any text with a non-space character, so "Auto" counts as given although it
    // does not parse.
    EXPECT_EQ(dpt.sub, c.main > 0 ? c.sub : -1) << c.text;
    EXPECT_EQ(dpt.Given(), std::string_view(c.text).find_first_not_of(' ') != std::string_view::npos) << c.text;
  }
}

TEST(DatapointTypeTable, SizesBitModeLengthAndFormat) {
  struct Case {
    const char* dpt;
    bool bitMode;
    int length;
    const char* format;
  };
  // Types 1, 2, 3 and 23 are bit types with Length in bits; the others give Length in bytes, for
  // example 2 bytes with the Float16 to Float32 format for DPST-9-1 and 14 bytes for DPST-16-1.
  const Case cases[] = {
      {"DPST-1-1", true, 1, "None"},     {"DPT-2", true, 2, "None"},     {"3.007", true, 4, "None"},
      {"DPT-4", false, 1, "None"},       {"DPST-5-1", false, 1, "None"}, {"6.010", false, 1, "None"},
      {"7.001", false, 2, "None"},       {"8.001", false, 2, "None"},    {"DPST-9-1", false, 2, "Float16 to Float32"},
      {"10.001", false, 3, "None"},      {"11.001", false, 3, "None"},   {"12.001", false, 4, "None"},
      {"13.001", false, 4, "None"},      {"14.056", false, 4, "None"},   {"DPST-16-1", false, 14, "None"},
      {"17.001", false, 1, "None"},      {"18.001", false, 1, "None"},   {"DPST-19-1", false, 8, "None"},
      {"DPST-20-102", false, 1, "None"}, {"23.001", true, 2, "None"},    {"232.600", false, 3, "None"},
      {"251.600", false, 6, "None"},
  };
  for (const Case& c : cases) {
    const GroupAddressCells cells = CellsForDatapointType(ParseDatapointType(c.dpt));
    EXPECT_TRUE(cells.known) << c.dpt;
    EXPECT_EQ(cells.bitMode, c.bitMode) << c.dpt;
    EXPECT_EQ(cells.length, c.length) << c.dpt;
    EXPECT_EQ(cells.format, c.format) << c.dpt;
  }
  // Empty text, unparsed text and main types absent from the table all give known false.
  for (const char* unknown : {"", "DPST-28-1", "24.001", "DPT-999", "Auto"}) {
    EXPECT_FALSE(CellsForDatapointType(ParseDatapointType(unknown)).known) << unknown;
  }
}

// Checks every table entry against the KNX table's own limits: main types strictly ascending, so
// each appears once, a format from kKnxFormats, and a size of 1, 2 or 4 bits or whole bytes up to
// 14. The lookup by main type must return that very entry.
TEST(DatapointTypeTable, EveryEntryFitsTheKnxTable) {
  std::int32_t previous = 0;
  for (const KnxDatapointSize& size : KnxDatapointSizes()) {
    EXPECT_GT(size.main, previous) << "ascending, once each";
    previous = size.main;
    EXPECT_NE(std::find(kKnxFormats.begin(), kKnxFormats.end(), size.format), kKnxFormats.end()) << size.main;
    EXPECT_TRUE(size.bits == 1 || size.bits == 2 || size.bits == 4 || (size.bits % 8 == 0 && size.bits / 8 <= 14))
        << size.main;
    EXPECT_EQ(FindKnxDatapointSize(size.main), &size);
  }
}

TEST(GroupAddressCsv, SplitsQuotedAndPlainFields) {
  // Quoted fields keep the separator and turn a doubled quote into one; unquoted fields are
  // trimmed, so "  " gives an empty field and " x " gives "x"; a trailing separator adds an empty
  // last field.
  EXPECT_EQ(SplitGroupAddressCsvLine(R"("a;b";"say ""hi""";  ; x ;)", ';'),
            (std::vector<std::string>{"a;b", R"(say "hi")", "", "x", ""}));
  EXPECT_EQ(SplitGroupAddressCsvLine("\"a\"\t\"\"\t\"c\"", '\t'), (std::vector<std::string>{"a", "", "c"}));
  // A quote that never closes runs to the end of the line.
  EXPECT_EQ(SplitGroupAddressCsvLine("\"open", ','), (std::vector<std::string>{"open"}));
}

struct Expected {
  const char* address;
  const char* name;
  const char* range;
  const char* dpt;
  const char* description;
};

// The ASSERTs end only this helper, so the loop below never indexes past the addresses read.
void ExpectAddresses(const GroupAddressRead& read, const std::vector<Expected>& expected, const char* what) {
  ASSERT_EQ(read.status, GroupAddressReadStatus::Addresses) << what;
  ASSERT_EQ(read.addresses.size(), expected.size()) << what;
  for (std::size_t k = 0; k < expected.size(); ++k) {
    const GroupAddressEntry& e = read.addresses[k];
    EXPECT_EQ(e.address, expected[k].address) << what << " #" << k;
    EXPECT_EQ(e.name, expected[k].name) << what << " #" << k;
    EXPECT_EQ(e.RangePath(), expected[k].range) << what << " #" << k;
    EXPECT_EQ(e.dpt.text, expected[k].dpt) << what << " #" << k;
    EXPECT_EQ(e.description, expected[k].description) << what << " #" << k;
  }
}

TEST(GroupAddressCsv, ReadsTheLayoutsWithAndWithoutHeader) {
  // Range rows, whose address holds "-", are not entries but build the path: "1/0/1" sits under
  // Light, then Central. "2/0/5" has no range row above it for main 2, so its path is empty.
  const std::vector<Expected> expected = {
      {"1/0/1", "All off", "Light / Central", "DPST-1-1", ""},
      {"1/1/10", "Dim; hall", "Light / Hall", "DPST-3-7", "says \"dim\""},
      {"2/0/5", "Temp", "", "", ""},
  };
  // The columns are name, address, two more, description, datapoint type and one last; the blank
  // line is skipped.
  const std::string body =
      "\"Light\",\"1/-/-\",\"\",\"\",\"\",\"\",\"Auto\"\r\n"
      "\"Central\",\"1/0/-\",\"\",\"\",\"\",\"\",\"Auto\"\r\n"
      "\"All off\",\"1/0/1\",\"\",\"\",\"\",\"DPST-1-1\",\"Auto\"\r\n"
      "\"Hall\",\"1/1/-\",\"\",\"\",\"\",\"\",\"Auto\"\r\n"
      "\"Dim; hall\",\"1/1/10\",\"\",\"\",\"says \"\"dim\"\"\",\"DPST-3-7\",\"Auto\"\r\n"
      "\r\n"
      "\"Temp\",\"2/0/5\",\"\",\"\",\"\",\"\",\"Auto\"\r\n";
  const std::string header =
      "\"Group name\",\"Address\",\"Central\",\"Unfiltered\",\"Description\",\"DatapointType\","
      "\"Security\"\r\n";
  ExpectAddresses(ParseGroupAddressExport(body), expected, "comma, no header");
  const GroupAddressRead withHeader = ParseGroupAddressExport(header + body);
  ExpectAddresses(withHeader, expected, "comma, header");
  // ranges counts the three range rows Light, Central and Hall.
  EXPECT_EQ(withHeader.ranges, 3u);
  std::string tabs = header + body;
  // Turning every comma into a tab or a semicolon must give the same entries, since the parser is
  // given no separator.
  std::replace(tabs.begin(), tabs.end(), ',', '\t');
  ExpectAddresses(ParseGroupAddressExport(tabs), expected, "tab, header");
  std::string semicolons = body;
  std::replace(semicolons.begin(), semicolons.end(), ',', ';');
  // The name with a ";" inside its quotes stays whole.
  ExpectAddresses(ParseGroupAddressExport(semicolons), expected, "semicolon, no header");
}

TEST(GroupAddressCsv, ReadsTheOlderLayoutWithSpaceOnlyCells) {
  // In this layout a range name sits in the column of its level and the cells before it hold one
  // space; "Varme" belongs to a main range with no middle range, so its path is "1.etg" alone.
  const std::vector<Expected> expected = {
      {"0/0/1", "Av/p\xC3\xA5 lys", "U.etg / Lys", "", ""},
      {"0/0/2", "Spot  kjeller", "U.etg / Lys", "", ""},
      {"1/0/0", "Varme", "1.etg", "", ""},
  };
  const std::string rows =
      "\"U.etg\"; ; ;\"0/-/-\"\n"
      " ;\"Lys\"; ;\"0/0/-\"\n"
      " ; ;\"Av/p\xE5 lys\";\"0/0/1\"\n"
      " ; ;\"Spot  kjeller\";\"0/0/2\"\n"
      "\"1.etg\"; ; ;\"1/-/-\"\n"
      " ; ;\"Varme\";\"1/0/0\"\n";
  // Windows-1252 bytes ("\xE5") are decoded as the rest of the program decodes text files.
  ExpectAddresses(ParseGroupAddressExport("\"Main\";\"Middle\";\"Sub\";\"Address\"\n" + rows), expected, "header");
  // The header line is optional in this layout too.
  ExpectAddresses(ParseGroupAddressExport(rows), expected, "no header");
}

TEST(GroupAddressXml, ReadsNestedRangesWithAByteOrderMark) {
  // A leading UTF-8 byte order mark and a namespaced root are accepted. Nested GroupRange names
  // make the path; "2303" is the plain-number form 1·2048 + 0·256 + 255, so 1/0/255; the encoded
  // CR LF in a description is kept; of the DPTs list only the first type is kept.
  const std::string xml =
      "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
      "<GroupAddress-Export xmlns=\"http://knx.org/xml/ga-export/01\">\r\n"
      "  <GroupRange Name=\"Zentral\" RangeStart=\"1\" RangeEnd=\"2047\">\r\n"
      "    <GroupRange Name=\"Zeit\" RangeStart=\"1\" RangeEnd=\"255\">\r\n"
      "      <GroupAddress Name=\"Zeit\" Address=\"0/0/1\" DPTs=\"DPST-10-1\" />\r\n"
      "      <GroupAddress Name=\"Sommer\" Address=\"0/0/7\" Description=\"1 - So&#xD;&#xA;0 - Wi\" "
      "DPTs=\"DPST-1-2, DPST-1-1\" />\r\n"
      "    </GroupRange>\r\n"
      "    <GroupAddress Name=\"Direkt\" Address=\"2303\" />\r\n"
      "  </GroupRange>\r\n"
      "  <GroupAddress Name=\"Oben\" Address=\"4/1/2\" DPTs=\"9.001\" />\r\n"
      "</GroupAddress-Export>\r\n";
  const GroupAddressRead read = ParseGroupAddressExport(xml);
  ExpectAddresses(read,
                  {{"0/0/1", "Zeit", "Zentral / Zeit", "DPST-10-1", ""},
                   {"0/0/7", "Sommer", "Zentral / Zeit", "DPST-1-2", "1 - So\r\n0 - Wi"},
                   {"1/0/255", "Direkt", "Zentral", "", ""},
                   {"4/1/2", "Oben", "", "9.001", ""}},
                  "xml");
  // Two GroupRange elements, so ranges is 2; "Oben" sits outside any range and has an empty path.
  EXPECT_EQ(read.ranges, 2u);
}

TEST(GroupAddressExport, BadInputIsRefusedCleanly) {
  struct Case {
    std::string bytes;
    GroupAddressReadStatus status;
  };
  // Empty or plain text, truncated XML and a foreign root are NotAnExport; an export holding only
  // ranges is NoAddresses. The last case passes its length, 15, so the bytes after the embedded
  // NUL are kept; the valid line before them still yields Addresses.
  const Case cases[] = {
      {"", GroupAddressReadStatus::NotAnExport},
      {"hello world\nno addresses here\n", GroupAddressReadStatus::NotAnExport},
      {"<GroupAddress-Export><GroupRange", GroupAddressReadStatus::NotAnExport},
      {"<Other/>", GroupAddressReadStatus::NotAnExport},
      {"<GroupAddress-Export/>", GroupAddressReadStatus::NoAddresses},
      {"\"Group name\",\"Address\"\n\"x\",\"1/-/-\"\n", GroupAddressReadStatus::NoAddresses},
      {std::string("\"a\",\"1/2/3\"\n\0\xFF\"", 15), GroupAddressReadStatus::Addresses},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseGroupAddressExport(c.bytes).status, c.status) << c.bytes;

  // The middle group 9 is above 7, so that line is skipped and reported by its 1-based number 2
  // while the lines around it are kept.
  const GroupAddressRead read = ParseGroupAddressExport("\"n\",\"1/2/3\"\n\"bad\",\"1/9/3\"\n\"m\",\"1/2/4\"\n");
  EXPECT_EQ(read.addresses.size(), 2u);
  EXPECT_EQ(read.skippedLines, std::vector<std::size_t>{2});

  TempDir dir;
  // A missing file and a directory both read as Unreadable.
  EXPECT_EQ(ReadGroupAddressExport(dir / "missing.csv").status, GroupAddressReadStatus::Unreadable);
  EXPECT_EQ(ReadGroupAddressExport(dir.Path()).status, GroupAddressReadStatus::Unreadable);
}

// The real exports beside the project: what the engineering tool shows.
TEST(GroupAddressExport, ReadsTheSampleExports) {
  const auto data = SharedDataDir();
  // Skipped, not failed, when the sample folder is absent.
  if (!data || !std::filesystem::is_directory(*data / "knx_ga")) GTEST_SKIP() << "no sample group address exports";
  const std::filesystem::path dir = *data / "knx_ga";
  struct Case {
    const char* file;
    std::size_t addresses;
    std::size_t ranges;
    std::size_t index;
    Expected entry;
  };
  // Each case gives a file, its address and range counts, and one entry by index to compare in
  // full.
  const Case cases[] = {
      {"Golpe82__knx-url-gateway__ga.csv", 25, 11, 1, {"0/0/2", "Masteruhrzeit", "Zentral / Wohnung", "DPST-10-1", ""}},
      {"Golpe82__knx-url-gateway__ga.example.csv",
       16,
       6,
       15,
       {"1/4/15", "Door open status", "snomBLN / Access", "DPST-1-11", ""}},
      {"TrondKjeldas__knxmonitor__groupaddresses.csv",
       264,
       34,
       0,
       {"0/0/1", "Av/p\xC3\xA5 lys, vaskerom", "U.etg / Lys av/p\xC3\xA5", "", ""}},
      {"waldbaer__knx-ga-exporter__docs__Examples__01-SmallExampleWithRoomBook__knx-group-addresses_from_ets.csv",
       15,
       8,
       0,
       {"0/0/1", "T0-0-L - Top Floor Bathroom - Ceiling light - Light & Power Switch", "Light & Power / Switch",
        "DPST-1-1", "is added to ETS description field"}},
      {"metaneutrons__KnxMonitor__knx-groupaddress.xml",
       725,
       50,
       3,
       {"0/0/4", "Tag / Nacht", "Zentralfunktionen / Zeit/Datum", "DPST-1-24", "0 = Tag, 1 = Nacht"}},
  };
  for (const Case& c : cases) {
    const GroupAddressRead read = ReadGroupAddressExport(dir / c.file);
    ASSERT_EQ(read.status, GroupAddressReadStatus::Addresses) << c.file;
    EXPECT_EQ(read.addresses.size(), c.addresses) << c.file;
    EXPECT_EQ(read.ranges, c.ranges) << c.file;
    EXPECT_TRUE(read.skippedLines.empty()) << c.file;
    ASSERT_LT(c.index, read.addresses.size());
    const GroupAddressEntry& e = read.addresses[c.index];
    EXPECT_EQ(e.address, c.entry.address) << c.file;
    EXPECT_EQ(e.name, c.entry.name) << c.file;
    EXPECT_EQ(e.RangePath(), c.entry.range) << c.file;
    EXPECT_EQ(e.dpt.text, c.entry.dpt) << c.file;
    EXPECT_EQ(e.description, c.entry.description) << c.file;
    // Checks that hold for every entry of every sample: no range row taken as an address, no empty
    // name, and any datapoint type given also parses.
    for (const GroupAddressEntry& a : read.addresses) {
      EXPECT_EQ(a.address.find('-'), std::string::npos) << c.file << ": a range read as an address";
      EXPECT_FALSE(a.name.empty()) << c.file << " " << a.address;
      EXPECT_TRUE(!a.dpt.Given() || a.dpt.Parsed()) << c.file << " " << a.dpt.text;
    }
  }
}

// Builds an import entry with only address, name and a parsed datapoint type set.
GroupAddressEntry Entry(const char* address, const char* dpt, const char* name = "n") {
  GroupAddressEntry e;
  e.address = address;
  e.name = name;
  e.dpt = ParseDatapointType(dpt);
  return e;
}

std::vector<std::string> RowOf(const PointTable& table, std::size_t row) {
  std::vector<std::string> cells;
  for (std::size_t c = 0; c < table.ColumnCount(); ++c) cells.push_back(table.Cell(row, c));
  return cells;
}

TEST(GroupAddressPlacement, PacksAfterTheHighestByteInUse) {
  PointTable table(KnxWriteSchema());
  // Row 1 ends at byte 10 + 2 = 12; row 2 (bit 6, 4 bits at byte 20) reaches into byte 21: next free is 22.
  const std::vector<std::string> used1 = {"Y", "1.1.1", "1/1/1", "Write", "Low", "None", "N", "N",
                                          "N", "Y",     "N",     "0",     "10",  "No",   "2", "a"};
  std::vector<std::string> used2 = used1;
  used2[C::DestinationAddress] = "1/1/2";
  used2[C::Position] = "20";
  used2[C::BitMode] = "6";
  used2[C::Length] = "4";
  for (std::size_t c = 0; c < used1.size(); ++c) {
    table.SetCell(0, c, used1[c]);
    table.SetCell(1, c, used2[c]);
  }
  EXPECT_EQ(KnxNextPosition(table), 22);
  EXPECT_EQ(GroupAddressesInTable(table), (std::vector<std::string>{"1/1/1", "1/1/2"}));

  const GroupAddressRowDefaults defaults{.sourceAddress = "1.1.20"};
  const std::vector<GroupAddressEntry> chosen = {
      Entry("2/0/1", "DPST-1-1", "Light"), Entry("2/0/2", "DPST-9-1", "Temp"), Entry("2/0/3", "DPST-3-7", "Dim"),
      Entry("2/0/4", "DPT-2", "Prio"),     Entry("2/0/5", "", "NoType"),       Entry("2/0/6", "DPST-1-1", "L2"),
      Entry("2/0/7", "DPST-3-7", "Dim2"),
  };
  // Placement starts at the first unused row, 2, and the next free byte, 22. rows holds one table
  // row per placed entry; leftOut pairs an index into chosen with its reason, so 4 is "NoType",
  // whose empty type is unknown.
  const GroupAddressPlacement placement = PlaceGroupAddresses(chosen, defaults, table);
  EXPECT_EQ(placement.firstRow, 2u);
  EXPECT_EQ(placement.rows, (std::vector<std::size_t>{2, 3, 4, 5, 6, 7}));
  ASSERT_EQ(placement.leftOut.size(), 1u);
  EXPECT_EQ(placement.leftOut[0], (std::pair<std::size_t, GroupAddressLeftOut>{4, GroupAddressLeftOut::UnknownType}));
  // Enable, Source, Destination, APCI, Priority, Format, Extended, ReTest, On_Command, On_Change, On_Timer,
  // Poll_Time, Position, Bit_Mode, Length, Mnemonic.
  using Row = std::vector<std::string>;
  // A byte entry has Bit_Mode "No" and Length in bytes, a bit entry its bit index and Length in
  // bits; "Temp" needs two whole bytes, so it takes 23 and 24 while the bit entries share byte 22.
  EXPECT_EQ(RowOf(table, 2), (Row{"Y", "1.1.20", "2/0/1", "Write", "Low", "None", "N", "N", "N", "Y", "N", "0", "22",
                                  "0", "1", "Light"}));
  EXPECT_EQ(RowOf(table, 3), (Row{"Y", "1.1.20", "2/0/2", "Write", "Low", "Float16 to Float32", "N", "N", "N", "Y", "N",
                                  "0", "23", "No", "2", "Temp"}));
  // The bit types share byte 22: bits 0, 1..4, 5..6, 7; the second dimming value no longer fits and opens 25.
  const auto positionBitLength = [&](std::size_t row) {
    return Row{table.Cell(row, C::Position), table.Cell(row, C::BitMode), table.Cell(row, C::Length)};
  };
  EXPECT_EQ(positionBitLength(4), (Row{"22", "1", "4"}));
  EXPECT_EQ(positionBitLength(5), (Row{"22", "5", "2"}));
  EXPECT_EQ(positionBitLength(6), (Row{"22", "7", "1"}));
  EXPECT_EQ(positionBitLength(7), (Row{"25", "0", "4"}));
  EXPECT_EQ(table.UsedRows(), 8u);
  // ValidateKnxTable returns an error only when a row fails, so an empty optional means every
  // placed row passes.
  EXPECT_FALSE(ValidateKnxTable(table)) << "the placed rows pass the table's validation";
  EXPECT_EQ(GroupAddressLeftOutMessage(placement), "1 group address was left out: 1 without a known datapoint type.");
}

TEST(GroupAddressPlacement, RowsAndBytesThatDoNotFitAreLeftOut) {
  {
    PointTable table(KnxWriteSchema());
    // kKnxRows + 3 one-bit entries fill every row, and the last 3 are left out as NoRow.
    std::vector<GroupAddressEntry> chosen(kKnxRows + 3, Entry("1/1/1", "DPST-1-1"));
    const GroupAddressPlacement placement =
        PlaceGroupAddresses(chosen, GroupAddressRowDefaults{.sourceAddress = "1.1.1"}, table);
    EXPECT_EQ(placement.rows.size(), kKnxRows);
    EXPECT_EQ(placement.LeftOutCount(GroupAddressLeftOut::NoRow), 3u);
    EXPECT_FALSE(ValidateKnxTable(table));
  }
  {
    PointTable table(KnxWriteSchema());
    // 14-byte strings: 102 fill bytes 0 .. 1427, the 103rd would end beyond byte 1438; a 1-bit value still fits.
    std::vector<GroupAddressEntry> chosen(104, Entry("1/1/1", "DPST-16-1"));
    chosen.push_back(Entry("1/1/2", "DPT-1"));
    chosen.push_back(Entry("1/1/3", "DPT-7"));
    const GroupAddressPlacement placement =
        PlaceGroupAddresses(chosen, GroupAddressRowDefaults{.sourceAddress = "1.1.1"}, table);
    EXPECT_EQ(placement.rows.size(), 104u);  // 102 strings, the bit at 1428, the 2-byte value at 1429
    // Placing goes on past entries left out for memory, so the smaller entries after the two
    // refused strings still fit.
    EXPECT_EQ(placement.LeftOutCount(GroupAddressLeftOut::NoMemory), 2u);
    EXPECT_EQ(table.Cell(103, C::Position), "1429");
    EXPECT_FALSE(ValidateKnxTable(table));
    // The message counts the left-out entries by reason and names the table's limits.
    EXPECT_EQ(GroupAddressLeftOutMessage(placement),
              "2 group addresses were left out: 2 do not fit into the KNX table (512 rows, bytes 0 .. 1438).");
  }
}

}  // namespace
}  // namespace kp::test
