#include <gtest/gtest.h>

#include "app/Configurations.h"
#include "app/Workspace.h"
#include "support/TempDir.h"

namespace kp {
namespace {

using Result = CreateConfigurationResult;

TEST(Configurations, CreateMakesTheFolderWithBinAndRefusesBadNames) {
  test::TempDir root;
  struct Case {
    std::string name;
    Result result;
  };
  const Case cases[] = {
      {"Plant A", Result::Created},
      {" spaced ", Result::Created},  // used exactly as typed
      {"", Result::EmptyName},
      {"Plant A", Result::AlreadyExists},
      {"PLANT a", Result::AlreadyExists},  // the open dialog matches names without regard to case
      {"a/b", Result::InvalidName},
      {"a\\b", Result::InvalidName},
      {"..", Result::InvalidName},
      {".", Result::InvalidName},
      {".hidden", Result::InvalidName},
      {"../escape", Result::InvalidName},
  };
  for (const auto& c : cases) EXPECT_EQ(CreateConfiguration(root.Path(), c.name), c.result) << '"' << c.name << '"';
  EXPECT_TRUE(std::filesystem::is_directory(root / "Plant A" / "bin"));
  EXPECT_TRUE(std::filesystem::is_directory(root / " spaced " / "bin"));
  EXPECT_TRUE(std::filesystem::is_empty(root / "Plant A" / "bin"));
  EXPECT_FALSE(std::filesystem::exists(root.Path().parent_path() / "escape"));
  EXPECT_EQ(ListConfigurations(root.Path()), (std::vector<std::string>{" spaced ", "Plant A"}));
}

TEST(Configurations, CreateFailsCleanlyWhenTheRootIsMissingOrAFileHasTheName) {
  test::TempDir root;
  EXPECT_EQ(CreateConfiguration(root / "missing", "x"), Result::InvalidName);
  test::WriteFile(root / "file", "x");
  EXPECT_EQ(CreateConfiguration(root.Path(), "file"), Result::InvalidName);
}

TEST(Configurations, ListIsSortedWithoutRegardToCaseAndSkipsFilesAndHiddenFolders) {
  test::TempDir root;
  for (const char* name : {"beta", "Alpha", "gamma", "Beta2", ".hidden"}) {
    std::filesystem::create_directory(root / name);
  }
  test::WriteFile(root / "notes.txt", "x");
  const auto names = ListConfigurations(root.Path());
  EXPECT_EQ(names, (std::vector<std::string>{"Alpha", "beta", "Beta2", "gamma"}));
  EXPECT_EQ(SearchConfiguration(names, "BETA"), 1);
  EXPECT_EQ(SearchConfiguration(names, "delta"), -1);
  EXPECT_EQ(SearchConfiguration(names, ""), -1);
  EXPECT_TRUE(ListConfigurations(root / "missing").empty());
}

TEST(Workspace, PathsFollowTheOpenConfiguration) {
  auto ws = Workspace::ForProgramDir("/opt/kp");
  EXPECT_EQ(ws.projectsRoot, std::filesystem::path("/opt/kp/PROJECTS"));
  EXPECT_EQ(ws.masterDir, std::filesystem::path("/opt/kp/MASTER"));
  EXPECT_EQ(ws.languageDir, std::filesystem::path("/opt/kp/LANGUAGE"));
  EXPECT_FALSE(ws.IsOpen());
  EXPECT_TRUE(ws.ParGenPath().empty());
  ws.OpenConfiguration("Plant");
  EXPECT_TRUE(ws.IsOpen());
  EXPECT_EQ(ws.ParGenPath(), std::filesystem::path("/opt/kp/PROJECTS/Plant/ParGen.xml"));
  EXPECT_EQ(ws.BACnetAccessPath(), std::filesystem::path("/opt/kp/PROJECTS/Plant/BACnet_Master_Access.xml"));
  EXPECT_EQ(ws.KnxAccessPath(), std::filesystem::path("/opt/kp/PROJECTS/Plant/KNX_SetAccess.xml"));
  EXPECT_EQ(ws.files[19], std::filesystem::path("/opt/kp/PROJECTS/Plant/DMX_Default_Values.xml"));
  ws.OpenConfiguration("");
  EXPECT_FALSE(ws.IsOpen());
  EXPECT_TRUE(ws.KnxAccessPath().empty());
}

}  // namespace
}  // namespace kp
