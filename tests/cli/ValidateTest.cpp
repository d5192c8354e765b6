/*
 * Runs `validate` on ParGen.xml and KNX_SetAccess.xml in a temporary folder. The KNX file is built
 * as a PointTable with the write schema and saved with SaveKnxAccess, so it has the layout the
 * program itself writes. The tests cover an empty folder, failing values and their messages, a
 * translated message through a language file, how each BACnet type number is checked, unreadable
 * input, and rows beyond the table's size. Exit 0 is a pass, 1 a failed check, and 2 input that
 * cannot be read.
 */
#include <gtest/gtest.h>

#include "knx/KnxAccess.h"
#include "params/ParGen.h"
#include "support/CliRun.h"
#include "support/TempDir.h"

namespace kp {
namespace {

using C = KnxColumn;

class CliValidate : public testing::Test {
 protected:
  // A KNX table of `rows` valid rows, with `change` applied to the last one.
  void WriteKnx(std::size_t rows, std::size_t column = C::Mnemonic, const std::string& text = "m") {
    // valid holds one passing value per column of the write schema, in column order; the defaults
    // of column and text write "m" into Mnemonic, which is already its valid value, so WriteKnx(n)
    // gives n passing rows.
    PointTable table(KnxWriteSchema());
    const std::vector<std::string> valid = {"Y", "1.1.1", "1/2/3", "Write", "Low", "None", "N", "N",
                                            "N", "Y",     "N",     "",      "0",   "No",   "2", "m"};
    for (std::size_t r = 0; r < rows; ++r) {
      for (std::size_t c = 0; c < valid.size(); ++c) table.SetCell(r, c, valid[c]);
    }
    // Only the last row, rows - 1, receives the changed cell, which is why the messages below name
    // row 3 for WriteKnx(3, ...).
    table.SetCell(rows - 1, column, text);
    ASSERT_EQ(SaveKnxAccess(dir / "KNX_SetAccess.xml", table), std::nullopt);
  }
  test::CliResult Validate() { return test::RunKp({"validate", dir.Path().string()}); }

  test::TempDir dir;
};

TEST_F(CliValidate, MissingAndPassingFilesPrintNothing) {
  // An empty folder passes: missing files are not errors.
  test::CliResult run = Validate();
  EXPECT_EQ(run.code, 0);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "");
  // Default CommParameters and three valid KNX rows also pass.
  ASSERT_EQ(SaveParGen(dir / "ParGen.xml", CommParameters{}), std::nullopt);
  WriteKnx(3);
  run = Validate();
  EXPECT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(run.out, "");
}

TEST_F(CliValidate, EveryFailingFilePrintsTheWindowsMessage) {
  // An empty Format in the third row.
  WriteKnx(3, C::Format, "");
  test::CliResult run = Validate();
  EXPECT_EQ(run.code, 1);
  EXPECT_EQ(run.out, "KNX_SetAccess.xml: Error row 3!! [KNX in Write] Format is not correct\n");
  EXPECT_EQ(run.err, "");

  CommParameters params;
  params.bacnetType = kBacnetMstp;
  // MS/TP with Max Master 0, one below the minimum of 1.
  params.serialMaxMaster = "0";
  ASSERT_EQ(SaveParGen(dir / "ParGen.xml", params), std::nullopt);
  run = Validate();
  EXPECT_EQ(run.code, 1);
  // The ParGen.xml message comes before the KNX one, and both failing files print.
  EXPECT_EQ(run.out,
            "ParGen.xml: Error BACnet!! Max Master must be between 1 and 127\n"
            "KNX_SetAccess.xml: Error row 3!! [KNX in Write] Format is not correct\n");

  // The entry STR2132 supplies the Italian text for the message; with --language-file, the
  // translation is printed and the row number 3 is still filled in.
  const auto language = test::WriteFile(dir / "it.lng",
                                        "STR2132 = \xC2\xB6"
                                        "Errore riga \xC2\xB6\n");
  run = test::RunKp({"validate", dir.Path().string(), "--language-file", language.string()});
  EXPECT_NE(run.out.find("KNX_SetAccess.xml: Errore riga 3!! [KNX in Write]"), std::string::npos) << run.out;
}

TEST_F(CliValidate, ABacnetTypeOtherThanMstpIsCheckedAsBacnetIpLikeTheWindowShowsIt) {
  // The Set Communication window offers BACnet/IP and MS/TP and shows any other number as BACnet/IP.
  const struct {
    int type;
    void (*change)(CommParameters&);
    const char* out;
  } cases[] = {
      {2, [](CommParameters& p) { p.serialMaxMaster = "0"; }, ""},
      {-1, [](CommParameters& p) { p.serialMacAddress = "128"; }, ""},
      {2, [](CommParameters& p) { p.ip[0] = "300"; },
       "ParGen.xml: Error BACnet!! IP Address 1 must be between 0 and 255\n"},
      {-1, [](CommParameters& p) { p.port = "10000"; },
       "ParGen.xml: Error BACnet!! PORT must be between 0 and 65535 and different from 10000\n"},
      {kBacnetMstp, [](CommParameters& p) { p.ip[0] = "300"; }, ""},
  };
  // Types 2 and -1 are checked like BACnet/IP: the serial fields are ignored and the IP address
  // and port are checked; MS/TP ignores the IP address.
  for (const auto& c : cases) {
    CommParameters params;
    params.bacnetType = c.type;
    c.change(params);
    ASSERT_EQ(SaveParGen(dir / "ParGen.xml", params), std::nullopt);
    const test::CliResult run = Validate();
    EXPECT_EQ(run.out, c.out) << c.type;
    // An empty expected output means exit 0; any message means exit 1.
    EXPECT_EQ(run.code, *c.out == '\0' ? 0 : 1) << c.type;
  }
}

TEST_F(CliValidate, UnreadableInputIsExitTwoWithTheFault) {
  // A folder that does not exist: exit 2, its path on standard error, nothing on standard output.
  test::CliResult run = test::RunKp({"validate", (dir / "nowhere").string()});
  EXPECT_EQ(run.code, 2);
  EXPECT_NE(run.err.find((dir / "nowhere").string()), std::string::npos);
  EXPECT_EQ(run.out, "");

  // KNX_ID_DEV is never closed, so ParGen.xml cannot be loaded, and the error gives line and
  // column; the KNX file is still checked, and position 1439, one past 1438, prints on standard
  // output while the exit is 2.
  test::WriteFile(dir / "ParGen.xml", "<Par_Gen><KNX_ID_DEV>0.0.0</Par_Gen>");
  WriteKnx(2, C::Position, "1439");
  run = Validate();
  EXPECT_EQ(run.code, 2);
  EXPECT_EQ(run.err,
            "kp40318: Cannot load " + (dir / "ParGen.xml").string() + ": line 1, column 29: Start-end tags mismatch\n");
  EXPECT_EQ(run.out, "KNX_SetAccess.xml: Error row 2!! [KNX in Write] Position must be between 0 and 1438\n");

  test::WriteFile(dir / "ParGen.xml", "<Par_Gen/>");
  // A row holding only Enable makes the file unloadable, because the required Source_Address
  // attribute is missing.
  test::WriteFile(dir / "KNX_SetAccess.xml",
                  "<BACnet_to_KNX><KNX_in_Write><row Enable=\"Y\"/></KNX_in_Write></BACnet_to_KNX>");
  run = Validate();
  EXPECT_EQ(run.code, 2);
  EXPECT_EQ(run.err, "kp40318: Cannot load " + (dir / "KNX_SetAccess.xml").string() +
                         ": row 1 of KNX_in_Write: the attribute \"Source_Address\" is missing\n");

  // No folder argument is also exit 2.
  EXPECT_EQ(test::RunKp({"validate"}).code, 2);
}

TEST_F(CliValidate, RowsBeyondTheTableAreNoted) {
  WriteKnx(1);
  std::string text = test::ReadFile(dir / "KNX_SetAccess.xml");
  const std::size_t start = text.find("<row ");
  // Takes the first row from "<row " through its closing "/>", with the + 2 keeping those two
  // characters.
  const std::string row = text.substr(start, text.find("/>", start) + 2 - start);
  std::string rows;
  for (int i = 0; i < 513; ++i) rows += row;
  // Replaces the single row with 513 copies, one more than the table's 512 rows; the extra row is
  // noted on standard error and the exit stays 0.
  text.replace(start, row.size(), rows);
  test::WriteFile(dir / "KNX_SetAccess.xml", text);
  const test::CliResult run = Validate();
  EXPECT_EQ(run.code, 0);
  EXPECT_EQ(run.err,
            "kp40318: KNX_SetAccess.xml: 1 rows beyond the table's 512 rows are not loaded (the window's OK would "
            "drop them)\n");
}

}  // namespace
}  // namespace kp
