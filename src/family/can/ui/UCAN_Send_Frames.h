#pragma once

#include "table/PointTable.h"
#include "table/ui/TableEditor.h"

namespace kp {

class PointGrid;

// "Send CAN Frames": the list of the CAN frames the converter sends (CAN_Send_Frames.xml in the frame-list
// layout), 500 rows. Each opening resets the rows and loads the file (a file in the access-table layout is a
// loading fault, and OK asks before replacing it); OK validates the frames up to the end of the list and
// saves; Cancel drops the edits; Delete Row asks first, Insert Row does not.
class TFCAN_Send_Frames : public TableEditor {
  Q_OBJECT

 public:
  TFCAN_Send_Frames(AppState& app, Dialogs& dialogs, QWidget* parent = nullptr);

  void Set_Lang() override;

  PointTable Table;
  PointGrid* ACG_Send_Frames;

 protected:
  std::filesystem::path TableFile() const override;
  std::optional<TableFailure> ValidateTables() const override;
};

}  // namespace kp
