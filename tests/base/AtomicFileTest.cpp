/*
 * Exercises the atomic file helpers: whole-file replacement, reads with and without a size bound,
 * removal of leftover temporary files, and failures in which the old contents must survive. Root
 * ignores permission bits, so failures it cannot be given that way come from SmallFileSystem, a 64
 * KiB tmpfs mounted only as root; tests that need it skip otherwise. Each test works in its own
 * TempDir and often checks the folder listing afterwards, since a leftover temporary shows up as
 * an extra entry.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <vector>

#include "base/AtomicFile.h"
#include "support/TempDir.h"

namespace kp {
namespace {

TEST(AtomicFile, ReplacesTheWholeFileAndLeavesNoTemporary) {
  test::TempDir dir;
  const auto file = dir / "a.bin";
  test::WriteFile(file, "a much longer old content");
  // The explicit length 9 keeps the embedded NUL byte, and the old content is longer, so a write
  // that did not truncate would leave a tail behind.
  ASSERT_EQ(WriteFileAtomically(file, std::string("new\0bytes", 9)), std::nullopt);
  EXPECT_EQ(test::ReadFile(file), std::string("new\0bytes", 9));
  // Exactly one entry means the temporary used for the replacement did not stay behind.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1);
  EXPECT_EQ(ReadWholeFile(file), std::string("new\0bytes", 9));
  EXPECT_EQ(ReadWholeFile(dir / "missing"), std::nullopt);
  EXPECT_EQ(ReadWholeFile(dir.Path()), std::nullopt);  // a folder is not a file
}

// A tmpfs of 64 KiB mounted over a fresh folder for the life of the object, where the machine allows it
// (root with the right to mount); unmounted again, whatever the test did.
class SmallFileSystem {
 public:
  // Only root tries to mount; a failed mount leaves mounted_ false and the dependent tests skip.
  SmallFileSystem() {
    if (geteuid() != 0) return;
    mounted_ = ::mount("kp-test", dir_.Path().c_str(), "tmpfs", 0, "size=64k,mode=0700") == 0;
  }
  ~SmallFileSystem() {
    // MNT_DETACH detaches the mount even while something is still open there, so TempDir can then
    // remove its folder.
    if (mounted_) ::umount2(dir_.Path().c_str(), MNT_DETACH);
  }
  SmallFileSystem(const SmallFileSystem&) = delete;
  SmallFileSystem& operator=(const SmallFileSystem&) = delete;

  bool Mounted() const { return mounted_; }
  const std::filesystem::path& Path() const { return dir_.Path(); }
  // Remounting with MS_RDONLY keeps existing files readable but refuses writes, which root cannot
  // override.
  bool MakeReadOnly() const {
    return ::mount("kp-test", dir_.Path().c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, "size=64k") == 0;
  }

 private:
  // Declared before mounted_, so the folder exists before the constructor body mounts over it, and
  // since members are destroyed after the destructor body, it outlives the unmount.
  test::TempDir dir_;
  bool mounted_ = false;
};

// Sorted so the comparison does not depend on the order in which the directory iterator returns
// entries.
std::vector<std::string> Names(const std::filesystem::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(AtomicFile, AFailedWriteKeepsTheOldFile) {
  if (geteuid() != 0) {
    test::TempDir dir;
    const auto file = test::WriteFile(dir / "keep.xml", "old");
    // 0500 takes away write permission on the folder, so no temporary can be created beside the
    // target.
    chmod(dir.Path().c_str(), 0500);
    EXPECT_TRUE(WriteFileAtomically(file, "new").has_value());
    // Write permission comes back before the checks so TempDir can delete the folder afterwards.
    chmod(dir.Path().c_str(), 0700);
    EXPECT_EQ(test::ReadFile(file), "old");
    return;
  }
  // Root ignores folder permissions: a file system mounted read-only refuses root too.
  const SmallFileSystem fs;
  if (!fs.Mounted()) GTEST_SKIP() << "root ignores folder permissions, and no file system can be mounted here";
  const auto file = test::WriteFile(fs.Path() / "keep.xml", "old");
  ASSERT_TRUE(fs.MakeReadOnly());
  const auto error = WriteFileAtomically(file, "new");
  ASSERT_TRUE(error.has_value());
  EXPECT_NE(error->find("Read-only file system"), std::string::npos) << *error;
  EXPECT_EQ(test::ReadFile(file), "old");
}

// Worked numbers: the tmpfs holds 65536 bytes, so the 2048-byte content fits and the 102400-byte
// one cannot. Both files go in one batch, and the failure of the second must leave the first
// untouched and no temporary behind.
TEST(AtomicFile, AFullDiskKeepsTheOldFilesAndLeavesNoTemporary) {
  const SmallFileSystem fs;
  if (!fs.Mounted()) GTEST_SKIP() << "a small file system can be mounted only by root where the machine allows it";
  const auto first = test::WriteFile(fs.Path() / "bank1.bin", "old 1");
  const auto second = test::WriteFile(fs.Path() / "bank2.bin", "old 2");
  const std::string small(2048, '1');
  const std::string large(std::size_t{100} * 1024, '2');  // more than the whole file system
  const FileToWrite pair[] = {{first, small}, {second, large}};
  const auto error = WriteFilesAtomically(pair, Durability::Rebuildable);
  ASSERT_TRUE(error.has_value());
  EXPECT_NE(error->find("No space left on device"), std::string::npos) << *error;
  EXPECT_EQ(test::ReadFile(first), "old 1") << "the first file changed although the second could not be written";
  EXPECT_EQ(test::ReadFile(second), "old 2");
  EXPECT_EQ(Names(fs.Path()), (std::vector<std::string>{"bank1.bin", "bank2.bin"}));
  // This rewrite succeeds only if the space taken by the failed large temporary was released.
  EXPECT_EQ(WriteFileAtomically(first, small), std::nullopt) << "the space of the failed write is free again";
}

TEST(AtomicFile, StaleTemporariesOfThisProgramAreRemovedWhenTheFolderIsNextWritten) {
  test::TempDir dir;
  // A writer that is still at work holds a lock on its temporary file.
  const auto live = test::WriteFile(dir / ".ParGen.xml.kp40318-0badf00d.tmp", "being written");
  // The descriptor holds an exclusive flock until it is closed at the end; that lock is what marks
  // this temporary as in use.
  const int liveFd = ::open(live.c_str(), O_RDONLY);
  ASSERT_EQ(::flock(liveFd, LOCK_EX), 0);
  // Two minutes back, past the one-minute age the case notes use to tell old temporaries from ones
  // that may still be written.
  const auto minutesAgo = std::filesystem::file_time_type::clock::now() - std::chrono::minutes(2);
  struct Case {
    const char* name;
    bool old;
    bool removed;
  };
  const std::vector<Case> cases = {
      {".bank1.bin.kp40318-1a2b3c4d.tmp", false, true},  // left by a writer that died: nobody holds it
      {".bank2.bin.kp40318-DEADBEEF.tmp", true, true},   // the same, older
      {".bank1.bin.0123abcd.tmp", true, true},           // an earlier version's name, over a minute old
      {".bank1.bin.0123abce.tmp", false, false},         // the same, maybe still being written
      {".notes.txt.0123abcd.tmp", true, false},          // no "notes.txt" beside it: not known to be ours
      {".bank1.bin.kp40318-1a2b3c4.tmp", true, false},   // not eight digits
      {".bank1.bin.kp40318-1a2b3c4g.tmp", true, false},  // not hexadecimal
      {"bank1.bin.kp40318-1a2b3c4d.tmp", true, false},   // not hidden
      {".kp40318-1a2b3c4d.tmp", true, false},            // no target name
      {".bank1.bin.0123ABCD.tmp", true, false},          // earlier versions wrote lower case only
      {".bank1.bin.kp40318-1a2b3c4d.tmp.bak", true, false},
      {"notes.tmp", true, false},
      {"bank1.bin", true, false},
  };
  for (const Case& c : cases) {
    test::WriteFile(dir / c.name, "x");
    if (c.old) std::filesystem::last_write_time(dir / c.name, minutesAgo);
  }
  std::filesystem::create_directory(dir / ".folder.kp40318-00000000.tmp");  // not a file: never removed
  ASSERT_EQ(WriteFileAtomically(dir / "ParGen.xml", "<Par_Gen/>"), std::nullopt);
  for (const Case& c : cases) {
    EXPECT_EQ(std::filesystem::exists(dir / c.name), !c.removed) << c.name;
  }
  EXPECT_TRUE(std::filesystem::exists(live)) << "a temporary file in use was removed";
  EXPECT_TRUE(std::filesystem::is_directory(dir / ".folder.kp40318-00000000.tmp"));
  EXPECT_EQ(test::ReadFile(dir / "ParGen.xml"), "<Par_Gen/>");
  ::close(liveFd);
  // Once the lock is gone the live temporary is stale too, and the return value counts the one
  // file removed.
  EXPECT_EQ(RemoveStaleTemporaries(dir.Path()), 1U) << "released, it is stale";
}

TEST(AtomicFile, AFileLargerThanTheBoundIsRefusedUnread) {
  test::TempDir dir;
  const auto file = test::WriteFile(dir / "ten.bin", "0123456789");
  // The bound is inclusive: 10 accepts the 10-byte file and 9 refuses it with EFBIG. The buffer
  // comes from the allocator passed in, so the caller frees it with std::free.
  const auto read = [&](std::uintmax_t bound) { return ReadFileInto(file, std::malloc, std::free, bound); };
  const Expected<FileBytes, int> whole = read(10);
  ASSERT_TRUE(whole.has_value());
  EXPECT_EQ(std::string(whole->data, whole->size), "0123456789");
  std::free(whole->data);
  ASSERT_FALSE(read(9).has_value());
  EXPECT_EQ(read(9).error(), EFBIG);
}

TEST(AtomicFile, WritingOverAFolderFailsAndKeepsIt) {
  test::TempDir dir;
  std::filesystem::create_directories(dir / "target" / "inner");
  // The target is a non-empty folder: the write must fail, keep the folder and its contents, and
  // leave no temporary, hence one entry.
  EXPECT_TRUE(WriteFileAtomically(dir / "target", "x").has_value());
  EXPECT_TRUE(std::filesystem::is_directory(dir / "target" / "inner"));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1);
}

}  // namespace
}  // namespace kp
