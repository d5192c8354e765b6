/*
 * Tests for the DMX default-value logic without any window: reading the channel count from
 * ParGen.xml, checking each default value, and loading and saving the table through a
 * TableDocument bound to one PointTable. Most tests loop over a table of input strings and
 * expected results, and print the input when a check fails.
 */
#include <gtest/gtest.h>

#include "family/dmx/DmxDefaultValues.h"
#include "lang/TextTable.h"
#include "support/TempDir.h"

namespace kp::test {
namespace {

using C = DmxColumn;

// Leading spaces are accepted and trailing ones are not, "$" marks hexadecimal ($10 is 16), and
// counts from 1 up to at least 65535 are kept. A missing file or element, an empty value, text, 0,
// a negative number, a huge number and malformed XML all give 512.
TEST(DmxChannelCount, ComesFromParGenOrIs512) {
  const struct {
    const char* parGen;  // nullptr: no ParGen.xml
    std::size_t channels;
  } cases[] = {
      {nullptr, 512},
      {"<Par_Gen><KNX_ID_DEV>1.1.1</KNX_ID_DEV></Par_Gen>", 512},
      {"<Par_Gen><DMX_Num_Channels>24</DMX_Num_Channels></Par_Gen>", 24},
      {"<Par_Gen><DMX_Num_Channels> 24</DMX_Num_Channels></Par_Gen>", 24},
      {"<Par_Gen><DMX_Num_Channels>$10</DMX_Num_Channels></Par_Gen>", 16},
      {"<Par_Gen><DMX_Num_Channels>1</DMX_Num_Channels></Par_Gen>", 1},
      {"<Par_Gen><DMX_Num_Channels>65535</DMX_Num_Channels></Par_Gen>", 65535},
      {"<Par_Gen><DMX_Num_Channels>24 </DMX_Num_Channels></Par_Gen>", 512},
      {"<Par_Gen><DMX_Num_Channels>many</DMX_Num_Channels></Par_Gen>", 512},
      {"<Par_Gen><DMX_Num_Channels></DMX_Num_Channels></Par_Gen>", 512},
      // Counts no table can hold: a huge one would exhaust the memory, none would drop every channel.
      {"<Par_Gen><DMX_Num_Channels>0</DMX_Num_Channels></Par_Gen>", 512},
      {"<Par_Gen><DMX_Num_Channels>-3</DMX_Num_Channels></Par_Gen>", 512},
      {"<Par_Gen><DMX_Num_Channels>2000000000</DMX_Num_Channels></Par_Gen>", 512},
      {"<Par_Gen><DMX_Num_Channels>24</Par_Gen>", 512},  // not readable
  };
  // Each case gets its own directory, so a file written by one case cannot leak into the next, and
  // the nullptr case really has no file.
  for (const auto& c : cases) {
    TempDir dir;
    if (c.parGen != nullptr) WriteFile(dir / "ParGen.xml", c.parGen);
    EXPECT_EQ(DmxChannelCount(dir / "ParGen.xml"), c.channels) << (c.parGen ? c.parGen : "no file");
  }
}

// Values may be decimal or "$" hexadecimal with leading spaces. "$FF" is 255 and passes, while
// "$100" is 256 and fails. An empty value fails.
TEST(DmxValidation, EveryDefaultValueIsANumberFrom0To255) {
  const struct {
    const char* value;
    bool valid;
  } cases[] = {{"0", true}, {"255", true}, {"$FF", true}, {" 7", true},   {"256", false}, {"-1", false},
               {"", false}, {"7 ", false}, {"x", false},  {"1.5", false}, {"$100", false}};
  for (const auto& c : cases) {
    // Only the middle row of three is set, so the untouched rows must pass as they stand. The
    // failure for table row 1 reports row 2, which counts from 1.
    PointTable table(DmxSchema());
    table.SetRowCount(3);
    table.SetCell(1, C::DefaultValue, c.value);
    const std::optional<TableFailure> failure = ValidateDmxDefaultValues(table);
    EXPECT_EQ(failure.has_value(), !c.valid) << '"' << c.value << '"';
    if (failure) {
      EXPECT_EQ(failure->error.row, 2u);
    }
  }
}

// Rows 6 and 8 both fail, and the message names row 7, which is table row 6 counted from 1. So
// only the first failing channel is reported.
TEST(DmxValidation, TheMessageNamesTheFirstFailingChannel) {
  TextTable texts;
  texts.LoadDefaultTexts();
  PointTable table(DmxSchema());
  table.SetRowCount(10);
  table.SetCell(6, C::DefaultValue, "256");
  table.SetCell(8, C::DefaultValue, "bad");
  const std::optional<TableFailure> failure = ValidateDmxDefaultValues(table);
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->error.Message(texts), "Error row 7!! Default Value must be between 0 and 255");
}

class DmxFile : public testing::Test {
 protected:
  // The table is resized before each load, and its row count is the number of channels the file
  // can fill.
  const TableLoad& Load(std::size_t channels) {
    table.SetRowCount(channels);
    return document.Load(dir / kDmxFileName);
  }
  std::vector<std::string> Row(std::size_t row) const {
    return {table.Cell(row, C::DefaultValue), table.Cell(row, C::Mnemonic)};
  }

  TempDir dir;
  PointTable table{DmxSchema()};
  // The document keeps a pointer to table, which is declared above it so it is built first.
  TableDocument document{DmxBinding(), {&table}};
};

// A missing file is not a failure: found is false, Ok() is true, and every channel gets "0" with
// an empty mnemonic.
TEST_F(DmxFile, AMissingFileGivesEveryChannel0) {
  const TableLoad& load = Load(4);
  EXPECT_FALSE(load.found);
  EXPECT_TRUE(load.Ok());
  EXPECT_EQ(table.RowCount(), 4u);
  for (std::size_t r = 0; r < 4; ++r) EXPECT_EQ(Row(r), (std::vector<std::string>{"0", ""}));
}

// File rows fill the channels in order, and a missing attribute gives "0" or an empty mnemonic.
// Rows past the channel count are counted rather than loaded: 3 rows into 2 channels gives
// rowsBeyondCapacity 1.
TEST_F(DmxFile, FewerRowsThanChannelsLeaveTheRestAt0AndMoreAreNotLoaded) {
  WriteFile(dir / kDmxFileName, R"(<DMX_Default_Values><Row Default_Value="10" Mnemonic="a"/><Row Mnemonic="b"/>)"
                                R"(<Row Default_Value="30"/></DMX_Default_Values>)");
  TableLoad load = Load(5);
  EXPECT_TRUE(load.Ok());
  EXPECT_EQ(Row(0), (std::vector<std::string>{"10", "a"}));
  EXPECT_EQ(Row(1), (std::vector<std::string>{"0", "b"}));  // a missing value is 0
  EXPECT_EQ(Row(2), (std::vector<std::string>{"30", ""}));
  EXPECT_EQ(Row(3), (std::vector<std::string>{"0", ""}));
  EXPECT_EQ(Row(4), (std::vector<std::string>{"0", ""}));
  EXPECT_EQ(load.rowsBeyondCapacity, 0u);

  load = Load(2);
  EXPECT_TRUE(load.Ok());
  EXPECT_EQ(table.RowCount(), 2u);
  EXPECT_EQ(Row(1), (std::vector<std::string>{"0", "b"}));
  EXPECT_EQ(load.rowsBeyondCapacity, 1u);
}

// A truncated file counts as found but not Ok. The table keeps its defaults, and replacing the
// file has to be asked first.
TEST_F(DmxFile, AnUnreadableFileLeavesTheDefaultsAndGuardsTheFile) {
  WriteFile(dir / kDmxFileName, R"(<DMX_Default_Values><Row Default_Value="10")");
  const TableLoad& load = Load(3);
  EXPECT_TRUE(load.found);
  EXPECT_FALSE(load.Ok());
  EXPECT_EQ(Row(0), (std::vector<std::string>{"0", ""}));
  EXPECT_TRUE(document.ReplaceNeedsAsking());
}

// Values and mnemonics are saved exactly as entered, including the leading and trailing spaces.
// "&", "<" and quotes are escaped and ">" is not, and the version comment comes after the root.
TEST_F(DmxFile, SavesEveryChannelVerbatimWithTheVersionCommentAfterTheRoot) {
  table.SetRowCount(3);
  table.SetCell(0, C::DefaultValue, " 5");
  table.SetCell(0, C::Mnemonic, R"(<a & "b">)");
  table.SetCell(2, C::Mnemonic, "last ");
  ASSERT_EQ(document.Save(dir / kDmxFileName), std::nullopt);
  EXPECT_EQ(ReadFile(dir / kDmxFileName),
            R"(<DMX_Default_Values><Row Default_Value=" 5" Mnemonic="&lt;a &amp; &quot;b&quot;>"/>)"
            R"(<Row Default_Value="0" Mnemonic=""/><Row Default_Value="0" Mnemonic="last "/></DMX_Default_Values>)"
            "<!--SW_VERSION = 1.001-->");

  // Loading the saved file gives back the original strings, with the escaping undone and the
  // spaces kept.
  Load(3);
  EXPECT_EQ(Row(0), (std::vector<std::string>{" 5", R"(<a & "b">)"}));
  EXPECT_EQ(Row(2), (std::vector<std::string>{"0", "last "}));
}

}  // namespace
}  // namespace kp::test
