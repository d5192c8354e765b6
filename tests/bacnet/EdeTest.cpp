#include "bacnet/BacnetFixtures.h"
#include "bacnet/Ede.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/TempDir.h"

namespace kp::test {
namespace {

using Fields = std::vector<std::string>;

Fields Split(std::string_view line) {
  Fields fields;
  for (const std::string_view f : SplitEdeLine(line)) fields.emplace_back(f);
  return fields;
}

// Sixteen fields: the given ones first, the rest empty.
Fields F(std::initializer_list<std::pair<std::size_t, std::string>> set) {
  Fields fields(kEdeColumns);
  for (const auto& [column, text] : set) fields[column - 1] = text;
  return fields;
}

TEST(EdeSplit, Fields) {
  struct Case {
    std::string line;
    Fields expected;
  };
  const Case cases[] = {
      // All 16 columns and a trailing ";": field 16 without it.
      {"key;10;Temp;0;4123;Room;20;0;40;N;Y;24;18;3;62;T1.128.15;",
       {"key", "10", "Temp", "0", "4123", "Room", "20", "0", "40", "N", "Y", "24", "18", "3", "62", "T1.128.15"}},
      // The same without the trailing ";".
      {"key;10;Temp;0;4123;Room;20;0;40;N;Y;24;18;3;62;T1.128.15",
       {"key", "10", "Temp", "0", "4123", "Room", "20", "0", "40", "N", "Y", "24", "18", "3", "62", "T1.128.15"}},
      // Five columns, no trailing ";": the fifth column has no terminating ";", so it is empty and its text
      // becomes field 16.
      {"key;10;Temp;0;4123", F({{1, "key"}, {2, "10"}, {3, "Temp"}, {4, "0"}, {16, "4123"}})},
      // Five columns with a trailing ";": field 16 is empty.
      {"key;10;Temp;0;4123;", F({{1, "key"}, {2, "10"}, {3, "Temp"}, {4, "0"}, {5, "4123"}})},
      // No ";" at all: the whole line is field 16.
      {"  just text  ", F({{16, "just text"}})},
      // More columns than 16: field 16 keeps the further ";" and loses one trailing ";".
      {"1;2;3;4;5;6;7;8;9;10;11;12;13;14;15;16;17;18;;",
       {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13", "14", "15", "16;17;18;"}},
      // Blanks around every field go; blanks inside stay; blanks before the trailing ";" go too.
      {" k ; 1 ;  Room  Temp ;0;  7 ;;;;;;;;;;; vsa ; ",
       F({{1, "k"}, {2, "1"}, {3, "Room  Temp"}, {4, "0"}, {5, "7"}, {16, "vsa"}})},
      // Empty fields in the middle, and an empty line.
      {";;;;;;;;;;;;;;;", F({})},
      {"", F({})},
  };
  for (const Case& c : cases) EXPECT_EQ(Split(c.line), c.expected) << c.line;
}

// Lines 1..n with `marks` at the given (1-based) line numbers, plain header text elsewhere.
std::vector<std::string> Lines(std::size_t count, std::initializer_list<std::pair<std::size_t, std::string>> at) {
  std::vector<std::string> lines(count, "PROJECT_NAME;x");
  for (const auto& [number, text] : at) lines[number - 1] = text;
  return lines;
}

TEST(EdeDataStart, Rules) {
  const std::string marks = "#mandatory;mandatory;mandatory;mandatory;mandatory;optional";
  struct Case {
    const char* what;
    std::vector<std::string> lines;
    std::optional<std::size_t> start;  // 0-based line index
  };
  const Case cases[] = {
      {"line 7: data from line 9", Lines(12, {{7, marks}}), 8},
      {"blanks around # and the word", Lines(12, {{7, "  #   mandatory ; mandatory"}}), 8},
      {"the word at the start of the rest is enough", Lines(12, {{7, "#mandatoryX"}}), 8},
      {"line 10: data from line 12", Lines(14, {{10, marks}}), 11},
      {"line 7 wins over a later line", Lines(14, {{7, marks}, {10, marks}}), 8},
      {"otherwise the last qualifying line counts", Lines(14, {{3, marks}, {10, marks}}), 11},
      {"an earlier line only", Lines(9, {{5, marks}}), 6},
      {"the last line: data beyond the end", Lines(9, {{9, marks}}), 10},
      {"upper case does not count", Lines(12, {{7, "# MANDATORY;MANDATORY"}, {8, "#Mandatory"}}), std::nullopt},
      {"text before the # does not count", Lines(12, {{7, "x# mandatory"}}), std::nullopt},
      {"the word must follow the #", Lines(12, {{7, "# keyname;mandatory"}}), std::nullopt},
      {"no marks at all", Lines(12, {}), std::nullopt},
  };
  for (const Case& c : cases) {
    const std::vector<std::string_view> views(c.lines.begin(), c.lines.end());
    EXPECT_EQ(FindEdeDataStart(views), c.start) << c.what;
  }
}

const std::string& kHeader = kEdeHeader;

// A data line from the columns that matter here.
std::string Line(const std::string& name, const std::string& type, const std::string& instance,
                 const std::string& settable = "", const std::string& cov = "") {
  return "k_" + name + ";10;" + name + ";" + type + ";" + instance + ";desc " + name + ";;;;" + settable + ";" + cov +
         ";;;;;vsa;\n";
}

TEST(EdeParse, StandardFileFromLineNine) {
  const EdeRead read = ParseEde(kHeader +
                                "Building03Room15Temperature;10;RoomTemperature;0;4123;This is a Room "
                                "Temperature;20;;;N;N;24;18;;62;T1.128.15\n");
  ASSERT_EQ(read.status, EdeStatus::Objects);
  ASSERT_EQ(read.objects.size(), 1U);  // the column titles of line 8 are no object
  TBACnet_Var expected;
  expected.keyname = "Building03Room15Temperature";
  expected.device_obj_instance = 10;
  expected.object_name = "RoomTemperature";
  expected.object_type = 0;
  expected.object_instance = 4123;
  expected.description = "This is a Room Temperature";
  expected.present_value_default = "20";
  expected.hi_limit = "24";
  expected.low_limit = "18";
  expected.unit_code = "62";
  expected.vendor_specific_address = "T1.128.15";
  expected.import = true;
  expected.read = true;
  EXPECT_EQ(read.objects[0], expected);
}

TEST(EdeParse, NumbersCommandableCovAndMarks) {
  struct Case {
    std::string line;
    std::int32_t device, type, instance;
    bool commandable, cov;
  };
  const Case cases[] = {
      // An Analog Output with an empty settable column is commandable by its type.
      {"k;10;AO;1;7;d;;;;;;;;;;;", 10, 1, 7, true, false},
      {"k;10;AV;2;7;d;;;;  ;y;;;;;;", 10, 2, 7, true, true},
      // An Analog Input is not, unless its settable column says "y".
      {"k;10;AI;0;7;d;;;;;;;;;;;", 10, 0, 7, false, false},
      {"k;10;AI;0;7;d;;;;y;Y;;;;;;", 10, 0, 7, true, true},
      // A filled settable column decides whatever the type; only "Y" counts.
      {"k;10;AO;1;7;d;;;;N;N;;;;;;", 10, 1, 7, false, false},
      {"k;10;AO;1;7;d;;;;yes;yes;;;;;;", 10, 1, 7, false, false},
      {"k;10;BO;4;7;d;;;;;;;;;;;", 10, 4, 7, true, false},
      {"k;10;BI;3;7;d;;;;;;;;;;;", 10, 3, 7, false, false},
      {"k;10;MSO;14;7;d;;;;;;;;;;;", 10, 14, 7, true, false},
      {"k;10;LSP;21;7;d;;;;;;;;;;;", 10, 21, 7, false, false},
      {"k;10;PIV;48;7;d;;;;;;;;;;;", 10, 48, 7, true, false},
      // Columns 2 and 5 that are not numbers give -1; the number rule accepts blanks before and hex forms.
      {"k;dev;AI;0;;d", -1, 0, -1, false, false},
      {"k;$10; AI; 0 ;0x1F;d", 16, 0, 31, false, false},
      {"k;99999999999;AI;0;1.5;d", -1, 0, -1, false, false},
  };
  for (const Case& c : cases) {
    const std::optional<TBACnet_Var> v = EdeObjectFromLine(c.line);
    ASSERT_TRUE(v.has_value()) << c.line;
    EXPECT_EQ(v->device_obj_instance, c.device) << c.line;
    EXPECT_EQ(v->object_type, c.type) << c.line;
    EXPECT_EQ(v->object_instance, c.instance) << c.line;
    EXPECT_EQ(v->commandable, c.commandable) << c.line;
    EXPECT_EQ(v->support_COV, c.cov) << c.line;
    // The window's initial marks: import and read set, write as commandable.
    EXPECT_TRUE(v->import);
    EXPECT_TRUE(v->read);
    EXPECT_EQ(v->write, c.commandable) << c.line;
  }
}

TEST(EdeParse, ObjectTypeFilter) {
  for (std::int32_t type = -2; type <= 70; ++type) {
    const bool known = type == 0 || type == 1 || type == 2 || type == 3 || type == 4 || type == 5 || type == 13 ||
                       type == 14 || type == 19 || type == 21 || type == 22 || type == 23 || type == 45 || type == 46 ||
                       type == 48;
    EXPECT_EQ(EdeObjectFromLine("k;1;n;" + std::to_string(type) + ";1;").has_value(), known) << type;
  }
  // Type 30 is commandable by default but not a type the table knows.
  EXPECT_TRUE(IsCommandableByDefault(30));
  EXPECT_FALSE(EdeObjectFromLine("k;1;n;30;1;").has_value());
  for (const char* type : {"", "x", "0.0", "AI"}) {
    EXPECT_FALSE(EdeObjectFromLine(std::string("k;1;n;") + type + ";1;").has_value()) << type;
  }
}

TEST(EdeParse, DataLines) {
  const EdeRead read =
      ParseEde(kHeader + Line("A", "0", "1") + "   \n\n" + Line("Dev", "8", "10") + Line("Sched", "17", "3") +
               "# comment line\n" + "#Hash;1;Hash;5;2;;;;;;;;;;;\n" + Line("B", "3", "2") + "\t\n");
  ASSERT_EQ(read.status, EdeStatus::Objects);
  std::vector<std::string> names;
  for (const TBACnet_Var& v : read.objects) names.push_back(v.object_name);
  // Blank lines are skipped; a device (8), a schedule (17) and the comment are dropped silently; a line
  // beginning with "#" in the data part is read like any other.
  EXPECT_EQ(names, (std::vector<std::string>{"A", "Hash", "B"}));
  EXPECT_EQ(read.objects[1].keyname, "#Hash");
  EXPECT_EQ(read.dataLines, 6U);
  EXPECT_EQ(read.droppedLines, 3U);
}

TEST(EdeParse, FilesWithoutObjects) {
  struct Case {
    const char* what;
    std::string text;
    EdeStatus status;
  };
  const std::string sixLines = "# mandatory;mandatory\nx\n" + Line("A", "0", "1") + "a\nb\nc\n";
  const Case cases[] = {
      {"empty file", "", EdeStatus::TooFewLines},
      {"six lines, even with a marks line and data", sixLines, EdeStatus::TooFewLines},
      {"comma-separated layout without marks", "PROJECT_NAME,x\n1\n2\n3\n4\n#keyname,object-name\nk,1,n,0,1\n",
       EdeStatus::NoMandatoryLine},
      {"marks on the last line", kHeader.substr(0, kHeader.find("# keyname")), EdeStatus::NoDataLines},
      {"a line of nothing but \";\" after the titles", kHeader + "\n  \n;\n", EdeStatus::NoKnownObjects},
      {"only blank lines", kHeader + "\n \t \n\n", EdeStatus::NoDataLines},
      {"only unknown types", kHeader + Line("Dev", "8", "1") + Line("Sched", "17", "1"), EdeStatus::NoKnownObjects},
  };
  for (const Case& c : cases) {
    const EdeRead read = ParseEde(c.text);
    EXPECT_EQ(read.status, c.status) << c.what;
    EXPECT_TRUE(read.objects.empty()) << c.what;
    EXPECT_FALSE(EdeStatusMessage(read, "plant.csv").empty()) << c.what;
    EXPECT_NE(EdeStatusMessage(read, "plant.csv").find("plant.csv"), std::string::npos) << c.what;
  }
  EXPECT_EQ(EdeStatusMessage(ParseEde(kHeader + Line("A", "0", "1")), "plant.csv"), "");
}

std::string Utf16(std::u16string_view text, bool bigEndian) {
  std::string out = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
  for (const char16_t u : text) {
    const auto hi = static_cast<char>(u >> 8);
    const auto lo = static_cast<char>(u & 0xFF);
    out += bigEndian ? std::string{hi, lo} : std::string{lo, hi};
  }
  return out;
}

std::u16string ToU16(const std::string& ascii, std::u16string_view tail) {
  std::u16string out(ascii.begin(), ascii.end());
  out += tail;
  return out;
}

// Replaces every "\n" of `text` by `ending`.
std::string WithEndings(const std::string& text, const std::string& ending) {
  std::string out;
  for (const char c : text) {
    if (c == '\n') {
      out += ending;
    } else {
      out += c;
    }
  }
  return out;
}

TEST(EdeParse, EncodingsAndLineEnds) {
  // The same file in every encoding: the description holds "Zürich – Süd" (the dash is not in Latin-1).
  const std::string head = kHeader + Line("A", "0", "1") + "k;10;B;2;5;";
  const std::string utf8Tail =
      "Z\xC3\xBCrich \xE2\x80\x93 S\xC3\xBC"
      "d;;;;;;;;;;;\n";
  const std::string cp1252Tail =
      "Z\xFCrich \x96 S\xFC"
      "d;;;;;;;;;;;\n";
  const std::u16string u16Tail = u"Z\u00FCrich \u2013 S\u00FCd;;;;;;;;;;;";
  for (const std::string ending : {"\n", "\r\n", "\r"}) {
    struct Case {
      const char* what;
      std::string bytes;
    };
    const Case cases[] = {
        {"UTF-8 without a mark", WithEndings(head + utf8Tail, ending)},
        {"UTF-8 with a mark", "\xEF\xBB\xBF" + WithEndings(head + utf8Tail, ending)},
        {"Windows-1252", WithEndings(head + cp1252Tail, ending)},
        {"UTF-16 LE", Utf16(ToU16(WithEndings(head, ending), u16Tail) + ToU16(ending, u""), false)},
        {"UTF-16 BE", Utf16(ToU16(WithEndings(head, ending), u16Tail) + ToU16(ending, u""), true)},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (ending == "\n" ? " LF" : ending == "\r" ? " CR" : " CR LF"));
      const EdeRead read = ParseEde(c.bytes);
      ASSERT_EQ(read.objects.size(), 2U);
      EXPECT_EQ(read.objects[0].keyname, "k_A");  // no mark left in front of the first field
      EXPECT_EQ(read.objects[1].object_instance, 5);
      EXPECT_EQ(read.objects[1].description,
                "Z\xC3\xBCrich \xE2\x80\x93 S\xC3\xBC"
                "d");
      EXPECT_EQ(read.objects[1].vendor_specific_address, "");  // no CR left at the end of a line
    }
  }
}

TEST(EdeParse, LastLineWithoutEnding) {
  const EdeRead read = ParseEde(kHeader + "k;1;Last;0;9;d;;;;;;;;;;vsa");
  ASSERT_EQ(read.objects.size(), 1U);
  EXPECT_EQ(read.objects[0].vendor_specific_address, "vsa");
}

TEST(EdeFile, ReadFromDisk) {
  TempDir dir;
  EXPECT_EQ(ReadEdeFile(dir / "missing.csv").status, EdeStatus::Unreadable);
  EXPECT_FALSE(EdeStatusMessage(ReadEdeFile(dir / "missing.csv"), dir / "missing.csv").empty());
  const EdeRead read = ReadEdeFile(WriteFile(dir / "plant.csv", kHeader + Line("A", "1", "3")));
  ASSERT_EQ(read.status, EdeStatus::Objects);
  EXPECT_EQ(read.objects.at(0).object_type, 1);
}

TEST(EdeDeviceAddress, Check) {
  struct Case {
    const char* address;
    std::int32_t type;
    std::optional<TextId> error;
  };
  const Case cases[] = {
      {"192.168.0.10", 0, std::nullopt},
      {"192.168.0", 0, TextId{716}},
      {"192.168.0.10 ", 0, TextId{716}},
      {"300.1.1.1", 0, TextId{716}},
      {"", 0, TextId{716}},
      {"12", 0, TextId{716}},
      {"0", 1, std::nullopt},
      {"254", 1, std::nullopt},
      {" 7", 1, std::nullopt},
      {"255", 1, TextId{717}},
      {"-1", 1, TextId{717}},
      {"", 1, TextId{717}},
      {"7 ", 1, TextId{717}},
      {"192.168.0.10", 1, TextId{717}},
      {"", 2, std::nullopt},
      {"anything", -1, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CheckEdeDeviceAddress(c.address, c.type), c.error) << "\"" << c.address << "\" type " << c.type;
  }
}

// The real-world sample files beside the project read without fault; those in the semicolon layout with a
// line of mandatory marks give objects.
TEST(EdeFile, SampleFiles) {
  const std::optional<std::filesystem::path> data = SharedDataDir();
  if (!data || !std::filesystem::is_directory(*data / "ede")) GTEST_SKIP() << "no sample EDE files";
  std::size_t withObjects = 0;
  for (const auto& entry : std::filesystem::directory_iterator(*data / "ede")) {
    const EdeRead read = ReadEdeFile(entry.path());
    EXPECT_NE(read.status, EdeStatus::Unreadable) << entry.path();
    for (const TBACnet_Var& v : read.objects) {
      EXPECT_TRUE(IsImportableObjectType(v.object_type)) << entry.path();
      EXPECT_EQ(v.write, v.commandable);
    }
    if (read.Ok()) ++withObjects;
    if (entry.path().filename().string().find("EDE_2_2_example") != std::string::npos) {
      ASSERT_EQ(read.objects.size(), 6U);  // the two device objects (type 8) are dropped
      EXPECT_EQ(read.objects[1].object_name, "Damper");
      EXPECT_EQ(read.objects[1].object_type, 1);
      EXPECT_EQ(read.objects[1].object_instance, 1234);
      EXPECT_TRUE(read.objects[1].commandable);
      EXPECT_EQ(read.objects[1].vendor_specific_address, "D12.111.2345");
    }
  }
  EXPECT_GT(withObjects, 0U);
}

}  // namespace
}  // namespace kp::test
