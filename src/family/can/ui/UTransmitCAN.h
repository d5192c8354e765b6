#pragma once

#include "table/PointTable.h"
#include "table/ui/TableEditor.h"

namespace kp {

class PointGrid;

// "Transmit CAN Frames Set Access": the editor of the CAN access table of the frames the converter sends, and for each
// data byte the exchange-memory byte it is taken from (CAN_Send_Frames.xml in the access layout). Each opening resets
// the 512 rows and loads the file (a file in the frame-list layout is a loading fault, and OK asks before replacing
// it); OK validates the enabled rows and saves; Cancel drops the edits. Rows are inserted, deleted, copied and pasted
// with the table editor's buttons.
class TFTransmitCAN : public TableEditor {
  Q_OBJECT

 public:
  TFTransmitCAN(AppState& app, Dialogs& dialogs, QWidget* parent = nullptr);

  PointTable Table;
  PointGrid* ACG_TransmitCAN;
  bool Do_Copy = false;  // a row of this table was copied during the current opening

 protected:
  std::filesystem::path TableFile() const override;
  std::optional<TableFailure> ValidateTables() const override;
};

}  // namespace kp
