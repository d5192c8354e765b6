#pragma once

#include "table/PointTable.h"
#include "table/ui/TableEditor.h"

namespace kp {

class PointGrid;

// "DMX Default Value": the default value and mnemonic of every DMX channel (DMX_Default_Values.xml). Each
// opening sizes the grid by the channel count of ParGen.xml, sets every channel to 0 and loads the file; OK
// checks that every value is a number from 0 to 255 and saves all channels; Cancel drops the edits. Rows are
// channels: they are neither inserted nor deleted.
class TFDMXDefVal : public TableEditor {
  Q_OBJECT

 public:
  TFDMXDefVal(AppState& app, Dialogs& dialogs, QWidget* parent = nullptr);

  PointTable Table;  // the cells of ACG_DMX_Def_Val, one row per channel
  PointGrid* ACG_DMX_Def_Val;

 protected:
  std::filesystem::path TableFile() const override;
  // Sizes the table by the channel count of ParGen.xml.
  void BeforeLoad() override;
  std::optional<TableFailure> ValidateTables() const override;
};

}  // namespace kp
