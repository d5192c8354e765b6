/*
 * Runs the command-line validate step on a temporary folder and checks its exit code and output.
 * SetUp fills one valid read row and one valid write row; Validate saves both tables as
 * BACnet_Master_Access.xml and then runs, so cell changes must come before each call. Code 0 with
 * no output means valid, 1 comes with a row message, 2 with a load error.
 */
#include <gtest/gtest.h>

#include "bacnet/BacnetAccess.h"
#include "bacnet/BacnetFixtures.h"
#include "params/ParGen.h"
#include "support/CliRun.h"
#include "support/TempDir.h"

namespace kp::test {
namespace {

using R = BacnetReadColumn;
using W = BacnetWriteColumn;

class BacnetValidateCli : public testing::Test {
 protected:
  void SetUp() override {
    SetRow(tables.read, 0, kBacnetReadRow);
    SetRow(tables.write, 0, kBacnetWriteRow);
  }
  CliResult Validate() {
    // EXPECT rather than ASSERT, because fatal assertions need a void function.
    EXPECT_EQ(SaveBacnetAccess(dir / "BACnet_Master_Access.xml", tables), std::nullopt);
    return RunKp({"validate", dir.Path().string()});
  }

  BacnetAccessTable tables;
  TempDir dir;
};

TEST_F(BacnetValidateCli, ChecksTheTablesWithTheWindowsRulesAndMessages) {
  CliResult run = Validate();
  EXPECT_EQ(run.code, 0) << run.out << run.err;
  EXPECT_EQ(run.out, "");

  tables.read.SetCell(0, R::MaxError, "65536");
  run = Validate();
  EXPECT_EQ(run.code, 1);
  EXPECT_EQ(run.out, "BACnet_Master_Access.xml: Error in Read, row 1!! Max Err must be between 0 and 655535\n");

  // Restores the read row so that only the priority error is reported.
  tables.read.SetCell(0, R::MaxError, "0");
  tables.write.SetCell(0, W::Priority, "17");
  run = Validate();
  EXPECT_EQ(run.code, 1);
  EXPECT_EQ(run.out, "BACnet_Master_Access.xml: Error in Write, row 1!! Priority must be between 0 and 16\n");
}

TEST_F(BacnetValidateCli, TheBacnetTypeOfTheParametersDecidesTheAddressRule) {
  CommParameters params;
  // MS/TP makes the read address a slave ID from 0 to 254, which the fixture IP address fails.
  params.bacnetType = kBacnetMstp;
  ASSERT_EQ(SaveParGen(dir / "ParGen.xml", params), std::nullopt);
  CliResult run = Validate();
  EXPECT_EQ(run.code, 1);
  EXPECT_EQ(run.out, "BACnet_Master_Access.xml: Error in Read, row 1!! Slave ID must be between 0 and 254\n");
  tables.read.SetCell(0, R::Address, "254");
  tables.write.SetCell(0, W::Address, "");  // an empty key: the write table is empty
  run = Validate();
  EXPECT_EQ(run.code, 0) << run.out;
}

TEST_F(BacnetValidateCli, AFileWithoutItsWriteSectionCannotBeLoaded) {
  WriteFile(dir / "BACnet_Master_Access.xml", "<BACnet_Master_Access><BACnet_Read/></BACnet_Master_Access>");
  const CliResult run = RunKp({"validate", dir.Path().string()});
  EXPECT_EQ(run.code, 2);
  EXPECT_NE(run.err.find("BACnet_Write"), std::string::npos) << run.err;
}

}  // namespace
}  // namespace kp::test
