// The main window's generator actions: the save dialog in the configuration folder, the name rules, the
// overwrite questions, the missing ParGen.xml and faults shown in an error box; every file written whole.
#include <gtest/gtest.h>

#include <QString>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/AppState.h"
#include "family/generators/Eds.h"
#include "family/generators/Gsd.h"
#include "family/generators/Mib.h"
#include "family/generators/ui/GeneratorActions.h"
#include "support/ScriptedDialogs.h"
#include "support/TempDir.h"

namespace kp::test {
namespace {

// Goes through UTF-16 so that the QString keeps every character of the path.
QString QPath(const std::filesystem::path& path) { return QString::fromStdU16String(path.u16string()); }

class GeneratorActions : public testing::Test {
 protected:
  // The default texts let the tests compare messages with app.Text. The project folder of
  // configuration "Plant" is created because the actions read ParGen.xml and SNMP_Trap.xml from
  // it.
  void SetUp() override {
    app.texts.LoadDefaultTexts();
    app.workspace = Workspace::ForProgramDir(dir.Path());
    app.workspace.OpenConfiguration("Plant");
    std::filesystem::create_directories(app.workspace.projectDir);
  }
  std::filesystem::path Project(const char* name) const { return app.workspace.projectDir / name; }
  // The GSD action takes nbOut as its input length, so WriteParGen(0, 10) leads to GsdText({10,
  // 0}).
  void WriteParGen(int nbIn, int nbOut) {
    WriteFile(Project("ParGen.xml"), "<Par_Gen><PROFIBUS_Slave_NB_IN>" + std::to_string(nbIn) +
                                         "</PROFIBUS_Slave_NB_IN><PROFIBUS_Slave_NB_OUT>" + std::to_string(nbOut) +
                                         "</PROFIBUS_Slave_NB_OUT></Par_Gen>");
  }

  TempDir dir;
  AppState app;
  // Tests queue the chosen paths in `files` (nullopt for Cancel) and the overwrite answers in
  // `answers`; `fileDialogFolders` records the folder each save dialog opened in, and TakeMessages
  // returns and clears the texts shown, questions included.
  ScriptedDialogs dialogs;
};

// Without ParGen.xml the action shows text 2404 and stops before any save dialog opens.
TEST_F(GeneratorActions, GsdWithoutParGenShowsTheMessageAndStops) {
  CreateGsdFile(app, dialogs, nullptr);
  EXPECT_EQ(dialogs.TakeMessages(), (std::vector<std::string>{app.Text(2404)}));
  EXPECT_TRUE(dialogs.fileDialogFolders.empty());
}

TEST_F(GeneratorActions, GsdNameRuleAndOverwriteQuestion) {
  WriteParGen(0, 10);
  struct Case {
    const char* chosen;
    const char* written;
  };
  // The saved name follows GsdFileName, and both dialogs open in the project folder.
  for (const Case c : {Case{"Station.GSD", "Station.GSD"}, Case{"station", "station.gsd"}}) {
    dialogs.files.emplace_back(QPath(dir / c.chosen));
    CreateGsdFile(app, dialogs, nullptr);
    EXPECT_EQ(ReadFile(dir / c.written), GsdText({10, 0})) << c.chosen;
  }
  EXPECT_EQ(dialogs.fileDialogFolders, (std::vector<QString>(2, QPath(app.workspace.projectDir))));
  EXPECT_TRUE(dialogs.TakeMessages().empty());

  // An existing file: No keeps it, Yes replaces it.
  WriteParGen(0, 64);
  // "station" is extended to station.gsd before the existence check, so the question is asked for
  // it too; each question adds text 2403 to the messages.
  WriteFile(dir / "station.gsd", "old");
  dialogs.files.emplace_back(QPath(dir / "station"));
  dialogs.answers.push_back(false);
  CreateGsdFile(app, dialogs, nullptr);
  EXPECT_EQ(ReadFile(dir / "station.gsd"), "old");
  dialogs.files.emplace_back(QPath(dir / "station.gsd"));
  dialogs.answers.push_back(true);
  CreateGsdFile(app, dialogs, nullptr);
  EXPECT_EQ(ReadFile(dir / "station.gsd"), GsdText({64, 0}));
  EXPECT_EQ(dialogs.TakeMessages(), (std::vector<std::string>(2, app.Text(2403))));
}

// The MIB action adds .mib and asks with text 2405; the expected text is MibText of the single
// enabled read row.
TEST_F(GeneratorActions, MibOverwriteQuestionAndExtension) {
  WriteFile(Project("SNMP_Trap.xml"),
            R"(<SNMP_Trap><SNMP_Trap_Read><Row Enable="Y" Community_Name="public" Type="Int" Description="temp1"/>)"
            "</SNMP_Trap_Read><SNMP_Trap_Write/></SNMP_Trap>");
  const std::string expected = MibText({{{"temp1", true}}, {}});
  dialogs.files.emplace_back(QPath(dir / "agent"));
  CreateMibFile(app, dialogs, nullptr);
  EXPECT_EQ(ReadFile(dir / "agent.mib"), expected);
  EXPECT_TRUE(dialogs.TakeMessages().empty());

  WriteFile(dir / "agent.mib", "old");
  dialogs.files.emplace_back(QPath(dir / "agent.mib"));
  dialogs.answers.push_back(false);
  CreateMibFile(app, dialogs, nullptr);
  EXPECT_EQ(ReadFile(dir / "agent.mib"), "old");
  dialogs.files.emplace_back(QPath(dir / "agent.mib"));
  dialogs.answers.push_back(true);
  CreateMibFile(app, dialogs, nullptr);
  EXPECT_EQ(ReadFile(dir / "agent.mib"), expected);
  EXPECT_EQ(dialogs.TakeMessages(), (std::vector<std::string>(2, app.Text(2405))));
  EXPECT_EQ(dialogs.fileDialogFolders, (std::vector<QString>(3, QPath(app.workspace.projectDir))));
}

// Cancel writes nothing into the project folder, and an existing EDS file is replaced without a
// question or message.
TEST_F(GeneratorActions, EdsReplacesWithoutQuestionAndCancelWritesNothing) {
  dialogs.files.emplace_back(std::nullopt);
  CreateEdsFile(app, dialogs, nullptr);
  EXPECT_TRUE(std::filesystem::is_empty(dir.Path() / "PROJECTS" / "Plant"));

  WriteFile(dir / "out.eds", "old");
  dialogs.files.emplace_back(QPath(dir / "out.eds"));
  CreateEdsFile(app, dialogs, nullptr);
  const std::string text = ReadFile(dir / "out.eds");
  EXPECT_TRUE(text.starts_with("[FileInfo]\r\nFileName=BACnetMaster_CANopen.eds\r\n")) << text.substr(0, 80);
  EXPECT_NE(text.find("NrOfRXPDO=0\r\n"), std::string::npos);
  EXPECT_TRUE(dialogs.TakeMessages().empty());
}

// The broken EDS input shows a fault naming its file and keeps the old file; for the MIB the
// question comes before the read fault, so even a Yes keeps the old file.
TEST_F(GeneratorActions, FaultsShownAndOldFileKept) {
  WriteFile(Project("CANopen_SDO_Server.xml"), "<BACnet_Master_to_CANopen_SDO_Server><SDO_Read>");
  WriteFile(Project("SNMP_Trap.xml"), "<SNMP_Trap>");
  WriteFile(dir / "out.eds", "old eds");
  WriteFile(dir / "out.mib", "old mib");
  dialogs.files.emplace_back(QPath(dir / "out.eds"));
  CreateEdsFile(app, dialogs, nullptr);
  dialogs.files.emplace_back(QPath(dir / "out.mib"));
  dialogs.answers.push_back(true);
  CreateMibFile(app, dialogs, nullptr);
  const std::vector<std::string> messages = dialogs.TakeMessages();
  ASSERT_EQ(messages.size(), 3U);
  EXPECT_NE(messages[0].find("CANopen_SDO_Server.xml"), std::string::npos) << messages[0];
  EXPECT_EQ(messages[1], app.Text(2405));
  EXPECT_NE(messages[2].find("SNMP_Trap.xml"), std::string::npos) << messages[2];
  EXPECT_EQ(ReadFile(dir / "out.eds"), "old eds");
  EXPECT_EQ(ReadFile(dir / "out.mib"), "old mib");

  // A folder that cannot take the file: the write fault is shown.
  WriteParGen(1, 1);
  // A path into a folder that does not exist makes the GSD write fail with one message.
  dialogs.files.emplace_back(QPath(dir / "missing" / "x.gsd"));
  CreateGsdFile(app, dialogs, nullptr);
  EXPECT_EQ(dialogs.TakeMessages().size(), 1U);
}

}  // namespace
}  // namespace kp::test
