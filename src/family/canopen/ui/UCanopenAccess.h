#pragma once

#include <filesystem>
#include <optional>

#include "family/canopen/CanopenAccess.h"
#include "table/ui/TableEditor.h"

namespace kp {

class PointGrid;

// The frame of the three CANopen windows: two tables on two tabs, one file in the open configuration, reset
// and loaded at every opening; OK validates the first table, then the second, and saves; Cancel drops the
// edits; Insert Row and Delete Row act on the active tab's grid.
class TFCanopenAccess : public TableEditor {
  Q_OBJECT

 public:
  CanopenTables Tables;  // the cells of the two grids
  PointGrid* ACG_First;
  PointGrid* ACG_Second;

 protected:
  // The grid and tab names of the two pages, and the tab captions (the entries after the Insert Row text).
  struct Pages {
    const char* firstGrid;
    const char* firstTab;
    const char* secondGrid;
    const char* secondTab;
  };
  TFCanopenAccess(AppState& app, Dialogs& dialogs, QWidget* parent, CanopenAccess access, std::int32_t firstText,
                  std::int32_t deleteQuestion, const char* objectName, const Pages& pages);

  std::filesystem::path TableFile() const override;
  std::optional<TableFailure> ValidateTables() const override;
};

}  // namespace kp
