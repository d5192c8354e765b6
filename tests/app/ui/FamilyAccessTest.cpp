// The main window's access to the sibling products' windows (--family): nothing of it without the option;
// with it, a list of every FamilyWindows() entry beside the steps, each window opened modally under the gate
// of steps 2 to 5, its texts following the language.
#include <QListWidget>
#include <QPushButton>
#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/ui/MainWindowFixture.h"
#include "app/ui/TFForm.h"
#include "family/ui/FamilyWindows.h"
#include "lang/AddedTexts.h"

namespace kp::test {
namespace {

using FamilyAccess = MainWindowFixture;

TEST_F(FamilyAccess, WithoutItTheWindowIsTheProductsOwn) {
  Start();
  EXPECT_EQ(window->LB_Family, nullptr);
  EXPECT_EQ(window->findChild<QListWidget*>(QString(), Qt::FindDirectChildrenOnly), nullptr);
  EXPECT_TRUE(window->FFamily.empty());
  // None of the sibling windows is created.
  for (const FamilyWindow& entry : FamilyWindows()) {
    if (!entry.create) continue;  // an action without a window
    const std::unique_ptr<TFForm> sibling(entry.create(app, dialogs, nullptr));
    EXPECT_EQ(window->findChild<QDialog*>(sibling->objectName()), nullptr) << S(sibling->objectName());
  }
  EXPECT_EQ(window->size(), QSize(694, 440));
}

TEST_F(FamilyAccess, ListsEverySiblingWindowBesideTheUnchangedSteps) {
  Start();
  std::vector<std::pair<std::string, QRect>> before;
  for (const QWidget* child : window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    if (!child->isWindow()) before.emplace_back(S(child->objectName()), child->geometry());
  }
  const std::size_t windows = window->Windows().size();
  window->EnableFamily();
  window->EnableFamily();  // once only

  const std::vector<FamilyWindow>& entries = FamilyWindows();
  ASSERT_NE(window->LB_Family, nullptr);
  ASSERT_EQ(window->FFamily.size(), entries.size());
  ASSERT_EQ(window->LB_Family->count(), static_cast<int>(entries.size()));
  const auto withWindow = static_cast<std::size_t>(
      std::count_if(entries.begin(), entries.end(), [](const FamilyWindow& entry) { return bool(entry.create); }));
  EXPECT_EQ(window->Windows().size(), windows + withWindow);  // every one follows language changes
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const QListWidgetItem* item = window->LB_Family->item(static_cast<int>(i));
    EXPECT_EQ(S(item->text()), FamilyCaption(app, entries[i]));
    if (window->FFamily[i] == nullptr) {  // an action: no window, nothing to create
      EXPECT_FALSE(entries[i].create);
      EXPECT_TRUE(entries[i].run);
      EXPECT_EQ(item->toolTip(), QString());
      continue;
    }
    EXPECT_EQ(item->toolTip(), window->FFamily[i]->windowTitle());
    EXPECT_NE(std::find(window->Windows().begin(), window->Windows().end(), window->FFamily[i]),
              window->Windows().end());
  }
  // The product's controls keep their places, and the list lies inside the window without covering any.
  std::vector<std::pair<std::string, QRect>> after;
  for (const QWidget* child : window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    if (child->isWindow() || child == window->LB_Family) continue;
    after.emplace_back(S(child->objectName()), child->geometry());
    EXPECT_FALSE(child->isVisibleTo(window.get()) && child->geometry().intersects(window->LB_Family->geometry()))
        << S(child->objectName());
  }
  EXPECT_EQ(after, before);
  EXPECT_EQ(window->size(), QSize(694, 440));
  EXPECT_TRUE(window->rect().contains(window->LB_Family->geometry()));
  EXPECT_TRUE(window->LB_Family->isVisibleTo(window.get()));
}

TEST_F(FamilyAccess, EverySiblingNeedsAnOpenConfiguration) {
  Start();
  window->EnableFamily();
  for (int row = 0; row < window->LB_Family->count(); ++row) {
    emit window->LB_Family->itemClicked(window->LB_Family->item(row));
    EXPECT_EQ(dialogs.TakeMessages(), (std::vector<std::string>{"Error! Project not Valid"})) << row;
  }
  EXPECT_TRUE(dialogs.modalWindows.empty());
}

TEST_F(FamilyAccess, OpensEachSiblingModally) {
  StartWithPlantOpen();
  window->EnableFamily();
  std::vector<std::string> expected;
  for (int row = 0; row < window->LB_Family->count(); ++row) {
    if (window->FFamily[static_cast<std::size_t>(row)] == nullptr) continue;  // an action (below)
    emit window->LB_Family->itemClicked(window->LB_Family->item(row));
    expected.push_back(S(window->FFamily[static_cast<std::size_t>(row)]->objectName()));
  }
  EXPECT_EQ(dialogs.modalWindows, expected);
  EXPECT_TRUE(dialogs.shown.empty());
  window->Family_Click(window->FFamily.size());  // past the list: nothing
  EXPECT_EQ(dialogs.modalWindows, expected);
}

// The file generators are actions: choosing one runs it at once, with no window of its own.
TEST_F(FamilyAccess, ActionsRunWithoutAWindow) {
  StartWithPlantOpen();
  window->EnableFamily();
  const std::vector<FamilyWindow>& entries = FamilyWindows();
  std::vector<std::int32_t> actions;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (window->FFamily[i] != nullptr) continue;
    actions.push_back(entries[i].caption);
    dialogs.files.emplace_back(std::nullopt);  // the save dialog cancelled
    emit window->LB_Family->itemClicked(window->LB_Family->item(static_cast<int>(i)));
  }
  EXPECT_EQ(actions, (std::vector<std::int32_t>{41, 34, 43}));  // EDS File, PROFIBUS GSD, SNMP MIB
  EXPECT_TRUE(dialogs.modalWindows.empty());
  // The EDS and MIB save dialogs start in the configuration folder; the GSD action stops first without
  // ParGen.xml.
  const QString plant = QString::fromStdU16String(app.workspace.projectDir.u16string());
  EXPECT_EQ(dialogs.fileDialogFolders, (std::vector<QString>{plant, plant}));
  EXPECT_EQ(dialogs.TakeMessages(), (std::vector<std::string>{app.Text(2404)}));
}

TEST_F(FamilyAccess, CaptionsFollowTheLanguage) {
  Start();
  window->EnableFamily();
  const std::vector<FamilyWindow>& entries = FamilyWindows();
  ASSERT_FALSE(entries.empty());
  std::string language;
  for (const FamilyWindow& entry : entries) {
    // A window this program added takes its caption from the catalogue of added texts.
    const std::string key =
        entry.addedCaption
            ? "ADD." + std::string(AddedTextCatalogue()[static_cast<std::size_t>(*entry.addedCaption)].key)
            : "STR" + std::to_string(entry.caption);
    language += key + " = Neu " + std::to_string(entry.caption) + "\n";
  }
  app.texts.ApplyLanguageText(language);
  window->Change_Language();
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const QListWidgetItem* item = window->LB_Family->item(static_cast<int>(i));
    EXPECT_EQ(S(item->text()), "Neu " + std::to_string(entries[i].caption));
    EXPECT_EQ(item->toolTip(), window->FFamily[i] != nullptr ? window->FFamily[i]->windowTitle() : QString());
  }
}

}  // namespace
}  // namespace kp::test
