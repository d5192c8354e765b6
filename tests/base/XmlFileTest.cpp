// Reading configuration files: what is not there, what is there but cannot be used, and the bound on size.
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include "base/XmlFile.h"
#include "support/TempDir.h"

namespace kp {
namespace {

// Only a plain missing path counts as not found; a dangling link, a loop of links and an oversized
// file count as found but faulty, each with its own LoadFault and message.
TEST(XmlFile, LinksAndSizesThatCannotBeReadAreFaultsNotMissingFiles) {
  test::TempDir dir;
  test::WriteFile(dir / "ParGen.xml", "<Par_Gen><KNX_ID_DEV>1.1.9</KNX_ID_DEV></Par_Gen>");
  std::filesystem::create_symlink(dir / "ParGen.xml", dir / "link.xml");
  std::filesystem::create_symlink(dir / "gone.xml", dir / "dangling.xml");
  std::filesystem::create_symlink("loop-b.xml", dir / "loop-a.xml");
  std::filesystem::create_symlink("loop-a.xml", dir / "loop-b.xml");
  test::WriteFile(dir / "huge.xml", "<Par_Gen>");
  // One byte over kMaxConfigurationFileSize, so the file is just past the largest size allowed.
  std::filesystem::resize_file(dir / "huge.xml", kMaxConfigurationFileSize + 1);  // sparse: costs no disk

  struct Case {
    const char* name;
    bool found;
    std::optional<LoadFault> fault;
    const char* says;
  };
  const std::vector<Case> cases = {
      {"ParGen.xml", true, std::nullopt, ""},
      {"link.xml", true, std::nullopt, ""},
      {"missing.xml", false, std::nullopt, ""},
      {"dangling.xml", true, LoadFault::MissingTarget, "the file is missing: it is a symbolic link to "},
      {"loop-a.xml", true, LoadFault::Unreadable, "the file cannot be read (it is a loop of symbolic links)"},
      {"huge.xml", true, LoadFault::TooLarge, "the file is too large for a configuration file (64 MB; at most 64 MB"},
  };
  for (const Case& c : cases) {
    pugi::xml_document doc;
    const XmlFileRead read = ReadXmlFile(dir / c.name, doc);
    EXPECT_EQ(read.found, c.found) << c.name;
    ASSERT_EQ(read.error.has_value(), c.fault.has_value()) << c.name;
    if (!read.error) continue;
    EXPECT_EQ(read.error->kind, *c.fault) << c.name;
    // Only a fragment of the message is matched, so details such as the link target may follow it.
    EXPECT_NE(read.error->fault.find(c.says), std::string::npos) << c.name << ": " << read.error->fault;
    // The error names the path as it was passed in, not the target of a link.
    EXPECT_EQ(read.error->file, dir / c.name);
  }
}

}  // namespace
}  // namespace kp
