/*
 * Tests creating, listing and finding configuration folders under a projects root, and the paths a
 * Workspace derives from the program folder and the open configuration. Further tests cover how
 * the data folder is chosen between portable and installed layouts, and how a folder named on the
 * command line maps to a configuration name. Each test builds its own temporary tree with TempDir,
 * so no state is shared between them.
 */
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
  // The cases run in order against one root, so the later duplicate rows collide with the folders
  // that the first two rows created.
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
  // The name goes into the failure message in quotes, so a blank or spaced name stays visible.
  for (const auto& c : cases) EXPECT_EQ(CreateConfiguration(root.Path(), c.name), c.result) << '"' << c.name << '"';
  EXPECT_TRUE(std::filesystem::is_directory(root / "Plant A" / "bin"));
  EXPECT_TRUE(std::filesystem::is_directory(root / " spaced " / "bin"));
  EXPECT_TRUE(std::filesystem::is_empty(root / "Plant A" / "bin"));
  // A rejected "../escape" must create nothing beside the temporary root.
  EXPECT_FALSE(std::filesystem::exists(root.Path().parent_path() / "escape"));
  // Only the two created folders are listed, and " spaced " comes first because a space sorts
  // before every letter.
  EXPECT_EQ(ListConfigurations(root.Path()), (std::vector<std::string>{" spaced ", "Plant A"}));
}

TEST(Configurations, CreateFailsCleanlyWhenTheRootIsMissingOrAFileHasTheName) {
  test::TempDir root;
  // A missing root and a plain file with the wanted name both give InvalidName, not a separate
  // result.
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
  // ".hidden" and the text file are skipped, and "beta" precedes "Beta2" as its shorter prefix
  // once case is ignored.
  EXPECT_EQ(names, (std::vector<std::string>{"Alpha", "beta", "Beta2", "gamma"}));
  // The search gives the index in the list, matching without regard to case, and -1 when nothing
  // matches, the empty name included.
  EXPECT_EQ(SearchConfiguration(names, "BETA"), 1);
  EXPECT_EQ(SearchConfiguration(names, "delta"), -1);
  EXPECT_EQ(SearchConfiguration(names, ""), -1);
  EXPECT_TRUE(ListConfigurations(root / "missing").empty());
}

TEST(Workspace, PathsFollowTheOpenConfiguration) {
  // The fixed folders come straight from the program folder, while the configuration's file paths
  // stay empty until one is opened.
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
  // Opening the empty name closes the configuration again and empties every derived path.
  ws.OpenConfiguration("");
  EXPECT_FALSE(ws.IsOpen());
  EXPECT_TRUE(ws.KnxAccessPath().empty());
}

}  // namespace
}  // namespace kp

namespace kp::test {
namespace {

// Where the data lives: the program folder for portable use, else the per-user folder of the XDG rules.
TEST(Workspace, TheDataFolderIsTheProgramFolderOnlyForAPortableProgram) {
  const std::filesystem::path program = "/opt/kp";
  const std::filesystem::path share = "/usr/share/kp40318";
  struct Case {
    const char* what;
    bool writable;
    std::filesystem::path share;
    UserFolders user;
    std::filesystem::path expected;
  };
  // Each row gives whether the program folder is writable, the installed share folder (empty for a
  // portable copy) and the user's XDG data home and home folder. A relative XDG value falls back
  // to the home folder, and with neither available the program folder is used.
  const Case cases[] = {
      {"portable", true, {}, {"/x", "/home/u"}, program},
      {"not writable, XDG set", false, {}, {"/x", "/home/u"}, "/x/kp40318"},
      {"not writable, no XDG", false, {}, {"", "/home/u"}, "/home/u/.local/share/kp40318"},
      {"relative XDG is ignored", false, {}, {"rel", "/home/u"}, "/home/u/.local/share/kp40318"},
      {"installed, even when writable", true, share, {"", "/home/u"}, "/home/u/.local/share/kp40318"},
      {"nowhere else to go", false, {}, {"", ""}, program},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ChooseDataDir(program, c.writable, c.share, c.user), c.expected) << c.what;
  }
}

TEST(Workspace, AnInstalledProgramKeepsItsDataPerUserAndOffersTheShippedLanguages) {
  TempDir dir;
  std::filesystem::create_directories(dir / "usr" / "bin");
  std::filesystem::create_directories(dir / "usr" / "share" / "kp40318" / "LANGUAGE");
  EXPECT_TRUE(IsWritableFolder(dir / "usr" / "bin"));
  EXPECT_FALSE(IsWritableFolder(dir / "missing"));
  EXPECT_EQ(InstalledShareDir(dir / "usr" / "bin"), dir / "usr" / "share" / "kp40318");
  // A share folder is found only when the program sits in a bin folder.
  EXPECT_TRUE(InstalledShareDir(dir / "usr").empty());  // not a bin folder: a portable copy

  const Workspace ws =
      Workspace::ForProgram(dir / "usr" / "bin", dir / "data", InstalledShareDir(dir / "usr" / "bin"));
  EXPECT_EQ(ws.SettingsPath(), dir / "data" / "Tessarin.xml");
  EXPECT_EQ(ws.projectsRoot, dir / "data" / "PROJECTS");
  // The user's language folder is searched before the shipped one, and a portable workspace has
  // just one.
  EXPECT_EQ(ws.LanguageDirs(), (std::vector<std::filesystem::path>{
                                   dir / "data" / "LANGUAGE", dir / "usr" / "share" / "kp40318" / "LANGUAGE"}));
  ws.CreateFolders();
  EXPECT_TRUE(std::filesystem::is_directory(dir / "data" / "PROJECTS"));
  // Folders are created in the data folder, never beside the installed program.
  EXPECT_FALSE(std::filesystem::exists(dir / "usr" / "bin" / "PROJECTS"));
  EXPECT_EQ(Workspace::ForProgramDir(dir / "usr").LanguageDirs().size(), 1U);
}

TEST(Configurations, AFolderOnTheCommandLineNamesAConfigurationOnlyInsideProjects) {
  TempDir dir;
  const std::filesystem::path root = dir / "PROJECTS";
  std::filesystem::create_directories(root / "Plant");
  std::filesystem::create_directories(dir / "Outside");
  // A bare name, an absolute path, a trailing slash and a path through ".." all resolve to the
  // same configuration.
  EXPECT_EQ(ConfigurationOfFolder(root, "Plant"), "Plant");
  EXPECT_EQ(ConfigurationOfFolder(root, root / "Plant"), "Plant");
  EXPECT_EQ(ConfigurationOfFolder(root, (root / "Plant").string() + "/"), "Plant");
  EXPECT_EQ(ConfigurationOfFolder(root, root / ".." / "PROJECTS" / "Plant"), "Plant");
  EXPECT_EQ(ConfigurationOfFolder(root, "Missing"), std::nullopt);
  // A folder outside the root, even one reached from inside it through "..", gives no
  // configuration, and so does a missing one.
  EXPECT_EQ(ConfigurationOfFolder(root, dir / "Outside"), std::nullopt);
  EXPECT_EQ(ConfigurationOfFolder(root, root / "Plant" / ".." / ".." / "Outside"), std::nullopt);
  EXPECT_EQ(ConfigurationOfFolder(root, ".."), std::nullopt);
}

}  // namespace
}  // namespace kp::test
