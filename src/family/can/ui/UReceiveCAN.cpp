/*
 * The editor of the CAN receive access table. The TableEditor base does the loading, validation
 * and saving. This class supplies the schema, XML binding, header hints, file path and validation
 * rule. Its file is the one the receive frame list also uses, so the layout the file holds decides
 * which editor can load it.
 */
#include "family/can/ui/UReceiveCAN.h"

#include "family/can/CanAccess.h"
#include "family/can/CanFrames.h"
#include "table/ui/PointGrid.h"

namespace kp {
namespace {

// "Receive CAN Frames Set Access" (1000) .. "Insert Row" (1005); the delete question 1058.
constexpr TableEditorTexts kTexts = TableEditorTexts::Run(1000, 1058);

}  // namespace

TFReceiveCAN::TFReceiveCAN(AppState& app, Dialogs& dialogs, QWidget* parent)
    : TableEditor(app, dialogs, parent, kTexts), Table(CanReceiveSchema()) {
  setObjectName(QStringLiteral("TFReceiveCAN"));
  resize(1200, 420);
  // Copy and paste are shown, and the grid is given Do_Copy as its copied flag.
  ACG_ReceiveCAN = BuildTables(CanReceiveAccessBinding(), {&Table},
                               {{.table = &Table, .gridName = "ACG_ReceiveCAN", .copied = &Do_Copy}}, CopyPaste::Shown)
                       .front();
  ACG_ReceiveCAN->SetHeaderHints(CanReceiveHeaderHints());
}

std::filesystem::path TFReceiveCAN::TableFile() const { return CanFramesPath(app_.workspace, CanDirection::Receive); }

std::optional<TableFailure> TFReceiveCAN::ValidateTables() const { return ValidateCanReceiveAccess(Table); }

}  // namespace kp
