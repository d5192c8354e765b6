#include "family/can/ui/UCAN_Receive_Frames.h"

#include <QLabel>

#include "family/can/CanFrames.h"
#include "family/can/CanTexts.h"

namespace kp {
namespace {

// The frame's caption is the window's own (CanTexts.h); OK, Cancel, Delete Row, Insert Row and the delete
// question are the CAN access table's entries.
constexpr TableEditorTexts kTexts{TextId{24},   TextId{24},   TextId{1002}, TextId{1003},
                                  TextId{1004}, TextId{1005}, TextId{1058}};

}  // namespace

TFCAN_Receive_Frames::TFCAN_Receive_Frames(AppState& app, Dialogs& dialogs, QWidget* parent)
    : TableEditor(app, dialogs, parent, kTexts), Table(CanFramesSchema(CanDirection::Receive)) {
  setObjectName(QStringLiteral("TFCAN_Receive_Frames"));
  resize(640, 420);
  ACG_Receive_Frames = BuildTables(CanFramesBinding(CanDirection::Receive), {&Table},
                                   {{.table = &Table, .gridName = "ACG_Receive_Frames"}}, CopyPaste::Hidden)
                           .front();
  TFCAN_Receive_Frames::Set_Lang();
}

void TFCAN_Receive_Frames::Set_Lang() {
  TableEditor::Set_Lang();
  setWindowTitle(Q(std::string(can_text::kReceiveFramesTitle)));
  L_SW_Desc->setText(Q(std::string(can_text::kReceiveFramesTitle)));
}

std::filesystem::path TFCAN_Receive_Frames::TableFile() const {
  return CanFramesPath(app_.workspace, CanDirection::Receive);
}

std::optional<TableFailure> TFCAN_Receive_Frames::ValidateTables() const {
  return ValidateCanFrames(CanDirection::Receive, Table);
}

}  // namespace kp
