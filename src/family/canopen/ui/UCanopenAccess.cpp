/*
 * Builds the shared CANopen window. The constructor puts the two tables of the access kind on two
 * tabs through BuildTables. The two overrides give the base editor the file to load and save and
 * the validation to run before saving.
 */
#include "family/canopen/ui/UCanopenAccess.h"

namespace kp {

TFCanopenAccess::TFCanopenAccess(AppState& app, Dialogs& dialogs, QWidget* parent, CanopenAccess access,
                                 std::int32_t firstText, std::int32_t deleteQuestion, const char* objectName,
                                 const Pages& pages)
    : TableEditor(app, dialogs, parent, TableEditorTexts::Run(firstText, deleteQuestion)), Tables(access) {
  setObjectName(QString::fromLatin1(objectName));
  resize(1000, 400);
  // The tab captions follow the frame's six texts.
  const std::vector<PointGrid*> grids = BuildTables(CanopenBinding(access), {&Tables.first, &Tables.second},
                                                    {{.table = &Tables.first,
                                                      .gridName = pages.firstGrid,
                                                      .tabName = pages.firstTab,
                                                      .tabText = TextId{firstText + 6}},
                                                     {.table = &Tables.second,
                                                      .gridName = pages.secondGrid,
                                                      .tabName = pages.secondTab,
                                                      .tabText = TextId{firstText + 7}}},
                                                    CopyPaste::Hidden);
  // The grids come back in the order of the page list: first table, then second.
  ACG_First = grids[0];
  ACG_Second = grids[1];
}

std::filesystem::path TFCanopenAccess::TableFile() const {
  // The file name depends only on the access kind and is joined to the open project's folder.
  return app_.workspace.projectDir / CanopenFile(Tables.access);
}

std::optional<TableFailure> TFCanopenAccess::ValidateTables() const { return ValidateCanopenTables(Tables); }

}  // namespace kp
