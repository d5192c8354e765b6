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
      {"neither marks nor a column-title line", "PROJECT_NAME,x\n1\n2\n3\n4\n#key,object-name\nk,1,n,0,1\n",
       EdeStatus::NoMandatoryLine},
      {"column titles without data", "PROJECT_NAME,x\n1\n2\n3\n4\n#keyname,object-name\n,,,\n \n",
       EdeStatus::NoDataLines},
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

TEST(EdeParse, MixedLineEnds) {
  // CR LF, LF and CR in one file; a CR alone ends a line, also right before the last one.
  const std::string text = WithEndings(kHeader, "\r\n") + "k;1;A;0;1;\nk;1;B;0;2;\rk;1;C;0;3;\r\n\r\rk;1;D;0;4;\r";
  const EdeRead read = ParseEde(text);
  std::vector<std::string> names;
  for (const TBACnet_Var& v : read.objects) names.push_back(v.object_name + "/" + std::to_string(v.object_instance));
  EXPECT_EQ(names, (std::vector<std::string>{"A/1", "B/2", "C/3", "D/4"}));
  EXPECT_EQ(read.reading.dataStart, 9U);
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

// ---- The second reading: files without a line of mandatory marks ----------------------------------------

// Five header lines, then the column titles of `titles` separated by `sep`, then `data`.
std::string TitledFile(const std::string& titles, const std::string& data) {
  return "PROJECT_NAME,Plant\nVERSION_OF_REFERENCEFILE,1\nTIMESTAMP_OF_LAST_CHANGE,1/7/2021\nAUTHOR_OF_LAST_CHANGE,me\n"
         "VERSION_OF_LAYOUT,2.1\n" +
         titles + "\n" + data;
}

const std::string kCommaTitles =
    "#keyname,device-object-instance,object-name,object-type,object-instance,description,present-value-default,"
    "min-present-value,max-present-value,commandable,supports-COV,hi-limit,low-limit,state-text-reference,"
    "unit-code,vendor-specific-address,program-object-instance";

TEST(EdeSecondReading, QuotedFields) {
  struct Case {
    const char* line;
    char separator;
    std::vector<std::string> fields;
  };
  const Case cases[] = {
      {"a,b,,c", ',', {"a", "b", "", "c"}},
      {" a , b ", ',', {"a", "b"}},
      {"", ',', {""}},
      {"a,", ',', {"a", ""}},
      // A quoted field may hold the separator; "" inside stands for one quote; blanks inside stay.
      {R"("a,b",c)", ',', {"a,b", "c"}},
      {R"("Room ""A"", east";2)", ';', {R"(Room "A", east)", "2"}},
      {R"( "x;y" ;z)", ';', {"x;y", "z"}},
      {R"(" padded ";z)", ';', {" padded ", "z"}},
      {R"("";"""")", ';', {"", "\""}},
      // A quote inside an unquoted field is text; an unclosed quote runs to the end of the line.
      {R"(ab"c;d)", ';', {"ab\"c", "d"}},
      {R"("open;d)", ';', {"open;d"}},
      // Text after the closing quote belongs to the field.
      {R"("a"b;c)", ';', {"ab", "c"}},
      // With TAB as the separator, blanks around fields still go; a comma is text.
      {"k\t 1 \tx,y", '\t', {"k", "1", "x,y"}},
  };
  for (const Case& c : cases) EXPECT_EQ(SplitQuotedLine(c.line, c.separator), c.fields) << c.line;
}

TEST(EdeSecondReading, TitleLineAndSeparator) {
  struct Case {
    const char* what;
    std::vector<std::string> lines;
    std::optional<std::size_t> title;
    char separator;
  };
  const Case cases[] = {
      {"#keyname, commas", {"PROJECT_NAME,x", "#keyname,object-name"}, 1, ','},
      {"# keyname; semicolons", {"x", "# keyname;object-name"}, 1, ';'},
      {"without #, any case, TAB", {"x", "KeyName\tobject-name"}, 1, '\t'},
      {"quoted title", {"x", R"("keyname";"object-name")"}, 1, ';'},
      {"the first one counts", {"keyname,a", "keyname;b"}, 0, ','},
      {"a longer first field is no title", {"keynames;a", "#key;name"}, std::nullopt, ';'},
      {"keyname not first", {"x;keyname"}, std::nullopt, ';'},
      {"a single column", {"x", "# keyname"}, 1, ';'},
  };
  for (const Case& c : cases) {
    const std::vector<std::string_view> views(c.lines.begin(), c.lines.end());
    const std::optional<std::size_t> title = FindEdeTitleLine(views);
    EXPECT_EQ(title, c.title) << c.what;
    if (title) {
      EXPECT_EQ(DetectEdeSeparator(views[*title]), c.separator) << c.what;
    }
  }
}

TEST(EdeSecondReading, ColumnsByTitleElseByPosition) {
  using Map = std::array<int, kEdeColumns>;
  const auto split = [](const char* titles) { return SplitQuotedLine(titles, ';'); };
  // The format's titles in their order, in two spellings: each field its own column.
  Map inOrder{};
  for (int k = 0; k < static_cast<int>(kEdeColumns); ++k) inOrder[k] = k;
  EXPECT_EQ(MapEdeColumns(SplitQuotedLine(kCommaTitles, ',')), inOrder);
  EXPECT_EQ(MapEdeColumns(split("# keyname;device obj.-instance;object-name;object-type;object-instance;description;"
                                "present-value-default;min-present-value;max-present-value;settable;supports COV;"
                                "hi-limit;low-limit;state-text-reference;unit-code;vendor-specific-address")),
            inOrder);
  // Columns in another order and a column left out: the titles decide; a field without a column of its own
  // takes no other field's column.
  const Map moved =
      MapEdeColumns(split("keyname;object-type;Object-Instance;object-name;DEVICE-OBJ-INSTANCE;"
                          "description;min-present-value;max-present-value;commandable"));
  EXPECT_EQ((std::vector<int>(moved.begin(), moved.begin() + 10)), (std::vector<int>{0, 4, 3, 1, 2, 5, -1, 6, 7, 8}));
  EXPECT_EQ(moved[15], -1);
  // Unknown titles: by position.
  const Map unknown = MapEdeColumns(split("keyname;Geraet;Name;Typ;Instanz;Text;x;y;z;Bedienbar"));
  EXPECT_EQ((std::vector<int>(unknown.begin(), unknown.begin() + 11)),
            (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, -1}));
}

TEST(EdeSecondReading, ReadsCommaSeparatedFiles) {
  const EdeRead read = ParseEde(TitledFile(kCommaTitles,
                                           "Plant_ActFlow,1,ActFlow,2,1,Actual Flow Reading,0.0,,,Y,Y,,,,84,,\r\n"
                                           "\r\n"
                                           ",,,,,,,,,,,,,,,,\r\n"
                                           "Plant_Heat,1,\"Heat, stage 1\",4,1,\"Output \"\"A\"\"\",0,,,,y,,,,,,\r\n"
                                           "Plant_Dev,1,Controller,8,1,,,,,N,N,,,,,,\r\n"
                                           "Plant_Odd,1,Odd,AI,1,,,,,N,N,,,,,,\r\n"
                                           "Plant_DischTemp,7,DischTemp,0,3,Discharge,0.0,,,n,,,,,4,,\r\n"));
  ASSERT_EQ(read.status, EdeStatus::Objects);
  EXPECT_EQ(read.reading, (EdeReading{EdeReading::Kind::ColumnTitles, ',', 6, 7}));
  EXPECT_EQ(EdeReadingText(read.reading), "read as comma-separated, column titles on line 6");
  ASSERT_EQ(read.objects.size(), 3U);
  const TBACnet_Var& flow = read.objects[0];
  EXPECT_EQ(flow.keyname, "Plant_ActFlow");
  EXPECT_EQ(flow.device_obj_instance, 1);
  EXPECT_EQ(flow.object_type, 2);
  EXPECT_EQ(flow.object_instance, 1);
  EXPECT_EQ(flow.present_value_default, "0.0");
  EXPECT_TRUE(flow.commandable);
  EXPECT_TRUE(flow.support_COV);
  EXPECT_EQ(flow.unit_code, "84");
  // Quoted fields: the separator and doubled quotes inside, the quotes themselves gone.
  EXPECT_EQ(read.objects[1].object_name, "Heat, stage 1");
  EXPECT_EQ(read.objects[1].description, "Output \"A\"");
  EXPECT_TRUE(read.objects[1].commandable);  // an empty settable column: commandable by its type
  EXPECT_TRUE(read.objects[1].support_COV);  // "y" in any letter case
  EXPECT_FALSE(read.objects[2].commandable);
  EXPECT_EQ(read.objects[2].device_obj_instance, 7);
  // The blank line and the line of nothing but commas are skipped; the device and the unreadable type are
  // dropped with their line and reason.
  EXPECT_EQ(read.dataLines, 5U);
  EXPECT_EQ(read.dropped, (std::vector<EdeDropped>{{11, EdeDropReason::TypeNotAccepted, "8"},
                                                   {12, EdeDropReason::TypeNotANumber, "AI"}}));
  EXPECT_EQ(EdeDropReasonText(read.dropped[0]), "object type 8 is not one the BACnet table accepts");
  EXPECT_EQ(EdeDropReasonText(read.dropped[1]), "the object type \"AI\" is not a number");
}

TEST(EdeSecondReading, SeparatorsAndTitlesWithoutHash) {
  struct Case {
    const char* what;
    std::string text;
    char separator;
    const char* reading;
  };
  const Case cases[] = {
      {"semicolons, \"# keyname\"",
       TitledFile("# keyname;device obj.-instance;object-name;object-type;object-instance;description",
                  "k;5;Temp;0;9;Room\n"),
       ';', "read as semicolon-separated, column titles on line 6"},
      {"TAB, \"keyname\" without #",
       TitledFile("keyname\tdevice-object-instance\tobject-name\tobject-type\tobject-instance\tdescription",
                  "k\t5\tTemp\t0\t9\tRoom\n"),
       '\t', "read as tab-separated, column titles on line 6"},
      {"commas, columns in another order",
       TitledFile("KEYNAME,object-type,object-instance,object-name,device-obj-instance,description",
                  "k,0,9,Temp,5,Room\n"),
       ',', "read as comma-separated, column titles on line 6"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const EdeRead read = ParseEde(c.text);
    ASSERT_EQ(read.objects.size(), 1U);
    EXPECT_EQ(read.reading.separator, c.separator);
    EXPECT_EQ(EdeReadingText(read.reading), c.reading);
    const TBACnet_Var& v = read.objects[0];
    EXPECT_EQ(v.device_obj_instance, 5);
    EXPECT_EQ(v.object_name, "Temp");
    EXPECT_EQ(v.object_type, 0);
    EXPECT_EQ(v.object_instance, 9);
    EXPECT_EQ(v.description, "Room");
  }
}

TEST(EdeSecondReading, TheStrictReadingDecidesWhenItFindsData) {
  // A line of marks makes the strict reading: the title line below it is not data, a quoted ";" splits,
  // but quotes enclosing a whole field go.
  const EdeRead strict = ParseEde(kHeader + R"("k1";10;"Temp";0;1;"a;b";;;;;;;;;;)" + "\n");
  EXPECT_EQ(strict.reading, (EdeReading{EdeReading::Kind::Strict, ';', 7, 9}));
  EXPECT_EQ(EdeReadingText(strict.reading), "read as EDE file, marks \"# mandatory\" on line 7, data from line 9");
  ASSERT_EQ(strict.objects.size(), 1U);
  EXPECT_EQ(strict.objects[0].keyname, "k1");
  EXPECT_EQ(strict.objects[0].object_name, "Temp");
  EXPECT_EQ(strict.objects[0].description, "\"a");
  EXPECT_EQ(strict.objects[0].present_value_default, "b\"");
  // Marks with no data after them: the strict reading still decides, and finds nothing.
  const EdeRead empty = ParseEde(kHeader + "\n");
  EXPECT_EQ(empty.status, EdeStatus::NoDataLines);
  EXPECT_EQ(empty.reading.kind, EdeReading::Kind::Strict);
  // Neither reading.
  const EdeRead none = ParseEde("a\nb\nc\nd\ne\nf\ng\n");
  EXPECT_EQ(none.reading.kind, EdeReading::Kind::None);
  EXPECT_EQ(EdeReadingText(none.reading),
            "not read: neither a line \"# mandatory\" nor a column-title line \"keyname\"");
}

// Handing the objects over one by one gives the same objects, counts and status as keeping them all.
TEST(EdeParse, ObjectsOneByOne) {
  const std::string texts[] = {
      kHeader + Line("A", "0", "1") + Line("Dev", "8", "2") + Line("B", "1", "3", "Y") + Line("C", "3", "4"),
      TitledFile(kCommaTitles, "k,1,Long name of a point,0,1,A description longer than short strings\nk,1,x,5,2,\n"),
      kHeader + Line("Dev", "8", "2"),
  };
  for (const std::string& text : texts) {
    const EdeRead all = ParseEde(text);
    std::vector<TBACnet_Var> taken;
    const EdeRead each = ParseEdeEach(text, [&](const TBACnet_Var& v) { taken.push_back(v); });
    EXPECT_EQ(taken, all.objects);
    EXPECT_TRUE(each.objects.empty());
    EXPECT_EQ(each.status, all.status);
    EXPECT_EQ(each.dropped, all.dropped);
    EXPECT_EQ(each.dataLines, all.dataLines);
    EXPECT_EQ(each.reading, all.reading);
  }
}

// The real-world sample files beside the project give the objects a user expects: the strict ones as
// before, the exports without marks (comma-separated, or Windows-1252 with "# keyname" and no marks) by their
// column titles, and the file of devices, schedules and trend logs its message.
TEST(EdeFile, SampleFiles) {
  const std::optional<std::filesystem::path> data = SharedDataDir();
  if (!data || !std::filesystem::is_directory(*data / "ede")) GTEST_SKIP() << "no sample EDE files";
  struct Case {
    const char* name;
    EdeReading::Kind kind;
    char separator;
    std::size_t objects;
    EdeStatus status;
  };
  using K = EdeReading::Kind;
  const Case cases[] = {
      {"bacnet-ex__bacnet_ede__samples__EDE_2_2_example_EDE.csv", K::Strict, ';', 6, EdeStatus::Objects},
      {"bacnet-ex__bacnet_ede__test__stubs__siemens.csv", K::Strict, ';', 38, EdeStatus::Objects},
      {"emqx__neuron__tests__ut__EDE_test.csv", K::ColumnTitles, ';', 1495, EdeStatus::Objects},
      {"RBrothersBSI__csv-yaml__resources__ECBVAVN__ECBVAVN_ede.csv", K::ColumnTitles, ',', 83, EdeStatus::Objects},
      {"RBrothersBSI__csv-yaml__resources__ECBVAVN__ECBVAV_ede.csv", K::ColumnTitles, ',', 115, EdeStatus::Objects},
      {"RBrothersBSI__csv-yaml__resources__testEDE__testEDE_ede.csv", K::ColumnTitles, ',', 80, EdeStatus::Objects},
      {"bensbensbibou-rgb__AIDATA__ede__QID_EDE.CSV", K::Strict, ';', 0, EdeStatus::NoKnownObjects},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::filesystem::path path = *data / "ede" / c.name;
    if (!std::filesystem::exists(path)) continue;
    const EdeRead read = ReadEdeFile(path);
    EXPECT_EQ(read.status, c.status);
    EXPECT_EQ(read.reading.kind, c.kind);
    EXPECT_EQ(read.reading.separator, c.separator);
    EXPECT_EQ(read.objects.size(), c.objects);
    EXPECT_EQ(read.objects.size() + read.dropped.size(), read.dataLines);
    for (const TBACnet_Var& v : read.objects) {
      EXPECT_TRUE(IsImportableObjectType(v.object_type));
      EXPECT_EQ(v.write, v.commandable);
      EXPECT_GE(v.object_instance, 0);
      EXPECT_EQ(v.keyname.find('"'), std::string::npos);
    }
  }
  const EdeRead example = ReadEdeFile(*data / "ede" / cases[0].name);
  if (example.objects.size() == 6U) {  // the two device objects (type 8) are dropped
    EXPECT_EQ(example.objects[1].object_name, "Damper");
    EXPECT_EQ(example.objects[1].object_type, 1);
    EXPECT_EQ(example.objects[1].object_instance, 1234);
    EXPECT_TRUE(example.objects[1].commandable);
    EXPECT_EQ(example.objects[1].vendor_specific_address, "D12.111.2345");
  }
  // The Windows-1252 export: names with umlauts come through as UTF-8, the titles map column 4 as the type.
  const EdeRead windows = ReadEdeFile(*data / "ede" / cases[2].name);
  if (!windows.objects.empty()) {
    EXPECT_EQ(windows.reading.line, 6U);
    EXPECT_EQ(windows.objects.front().device_obj_instance, 2);
  }
  // The file of devices, schedules and trend logs: its message names the file and the count.
  const EdeRead qid = ReadEdeFile(*data / "ede" / cases[6].name);
  EXPECT_NE(EdeStatusMessage(qid, "QID_EDE.CSV").find("none of the"), std::string::npos);
}

}  // namespace
}  // namespace kp::test
