#include "knx/ui/UKNXAccess.h"

#include "knx/KnxAccess.h"

namespace kp {
namespace {

// "KNX Set Access" (2100) .. "Insert Row" (2105); the delete question 2151.
constexpr TableEditorTexts kKnxAccessTexts = TableEditorTexts::Run(2100, 2151);

}  // namespace

TFKNXAccess::TFKNXAccess(AppState& app, Dialogs& dialogs, QWidget* parent)
    : TableEditor(app, dialogs, parent, kKnxAccessTexts), Table(KnxWriteSchema()) {
  setObjectName(QStringLiteral("TFKNXAccess"));
  resize(1141, 337);
  ACG_KNX_in_Write =
      BuildTables(KnxAccessBinding(), {nullptr, &Table},
                  {{.table = &Table, .gridName = "ACG_KNX_in_Write", .copied = &Do_Copy_In_Write}}, CopyPaste::Shown)
          .front();
}

std::filesystem::path TFKNXAccess::TableFile() const { return app_.workspace.KnxAccessPath(); }

std::optional<TableFailure> TFKNXAccess::ValidateTables() const { return ValidateKnxAccess(Table); }

}  // namespace kp
