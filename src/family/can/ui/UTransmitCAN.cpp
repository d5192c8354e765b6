/*
 * The editor of the CAN transmit access table. It mirrors the receive access editor: TableEditor
 * loads, validates and saves, and this class supplies the transmit schema, binding, header hints
 * and validation. Its file is CanFramesPath for Send, the same file the send frame list edits in
 * its own layout.
 */
#include "family/can/ui/UTransmitCAN.h"

#include "family/can/CanAccess.h"
#include "family/can/CanFrames.h"
#include "table/ui/PointGrid.h"

namespace kp {
namespace {

// "Transmit CAN Frames Set Access" (1100) .. "Insert Row" (1105); the delete question 1161.
constexpr TableEditorTexts kTexts = TableEditorTexts::Run(1100, 1161);

}  // namespace

TFTransmitCAN::TFTransmitCAN(AppState& app, Dialogs& dialogs, QWidget* parent)
    : TableEditor(app, dialogs, parent, kTexts), Table(CanTransmitSchema()) {
  setObjectName(QStringLiteral("TFTransmitCAN"));
  resize(1200, 420);
  ACG_TransmitCAN =
      BuildTables(CanTransmitAccessBinding(), {&Table},
                  {{.table = &Table, .gridName = "ACG_TransmitCAN", .copied = &Do_Copy}}, CopyPaste::Shown)
          .front();
  // Each column header gets its hint from the transmit access table's list.
  ACG_TransmitCAN->SetHeaderHints(CanTransmitHeaderHints());
}

std::filesystem::path TFTransmitCAN::TableFile() const { return CanFramesPath(app_.workspace, CanDirection::Send); }

std::optional<TableFailure> TFTransmitCAN::ValidateTables() const { return ValidateCanTransmitAccess(Table); }

}  // namespace kp
