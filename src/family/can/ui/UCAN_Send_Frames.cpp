#include "family/can/ui/UCAN_Send_Frames.h"

#include <QLabel>

#include "family/can/CanFrames.h"
#include "family/can/CanTexts.h"
#include "table/ui/PointGrid.h"

namespace kp {
namespace {

// The frame's caption is the window's own (CanTexts.h); OK, Cancel, Delete Row, Insert Row and the delete
// question are the CAN access table's entries.
constexpr TableEditorTexts kTexts{TextId{26},   TextId{26},   TextId{1102}, TextId{1103},
                                  TextId{1104}, TextId{1105}, TextId{1161}};

}  // namespace

TFCAN_Send_Frames::TFCAN_Send_Frames(AppState& app, Dialogs& dialogs, QWidget* parent)
    : TableEditor(app, dialogs, parent, kTexts), Table(CanFramesSchema(CanDirection::Send)) {
  setObjectName(QStringLiteral("TFCAN_Send_Frames"));
  resize(760, 420);
  ACG_Send_Frames = BuildTables(CanFramesBinding(CanDirection::Send), {&Table},
                                {{.table = &Table, .gridName = "ACG_Send_Frames"}}, CopyPaste::Hidden)
                        .front();
  TFCAN_Send_Frames::Set_Lang();
}

void TFCAN_Send_Frames::Set_Lang() {
  TableEditor::Set_Lang();
  setWindowTitle(Q(std::string(can_text::kSendFramesTitle)));
  L_SW_Desc->setText(Q(std::string(can_text::kSendFramesTitle)));
  // The two captions the text table has no entry for.
  GridModel& model = ACG_Send_Frames->Model();
  QStringList headers;
  for (int c = 0; c < model.columnCount(); ++c)
    headers.push_back(model.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString());
  headers[model.ModelColumn(CanSendFrameColumn::SendType)] = Q(std::string(can_text::kSendFrameType));
  headers[model.ModelColumn(CanSendFrameColumn::TimerSend)] = Q(std::string(can_text::kTimerSend));
  model.SetHeaders(headers);
}

std::filesystem::path TFCAN_Send_Frames::TableFile() const { return CanFramesPath(app_.workspace, CanDirection::Send); }

std::optional<TableFailure> TFCAN_Send_Frames::ValidateTables() const {
  return ValidateCanFrames(CanDirection::Send, Table);
}

}  // namespace kp
