#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/AtomicFile.h"
#include "support/TempDir.h"

namespace kp {
namespace {

TEST(AtomicFile, ReplacesTheWholeFileAndLeavesNoTemporary) {
  test::TempDir dir;
  const auto file = dir / "a.bin";
  test::WriteFile(file, "a much longer old content");
  ASSERT_EQ(WriteFileAtomically(file, std::string("new\0bytes", 9)), std::nullopt);
  EXPECT_EQ(test::ReadFile(file), std::string("new\0bytes", 9));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1);
  EXPECT_EQ(ReadWholeFile(file), std::string("new\0bytes", 9));
  EXPECT_EQ(ReadWholeFile(dir / "missing"), std::nullopt);
  EXPECT_EQ(ReadWholeFile(dir.Path()), std::nullopt);  // a folder is not a file
}

TEST(AtomicFile, AFailedWriteKeepsTheOldFile) {
  if (geteuid() == 0) GTEST_SKIP() << "root ignores folder permissions";
  test::TempDir dir;
  const auto file = test::WriteFile(dir / "keep.xml", "old");
  chmod(dir.Path().c_str(), 0500);
  EXPECT_TRUE(WriteFileAtomically(file, "new").has_value());
  chmod(dir.Path().c_str(), 0700);
  EXPECT_EQ(test::ReadFile(file), "old");
}

TEST(AtomicFile, WritingOverAFolderFailsAndKeepsIt) {
  test::TempDir dir;
  std::filesystem::create_directories(dir / "target" / "inner");
  EXPECT_TRUE(WriteFileAtomically(dir / "target", "x").has_value());
  EXPECT_TRUE(std::filesystem::is_directory(dir / "target" / "inner"));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1);
}

}  // namespace
}  // namespace kp
