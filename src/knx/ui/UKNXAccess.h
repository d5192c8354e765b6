#pragma once

#include "table/PointTable.h"
#include "table/ui/TableEditor.h"

namespace kp {

class PointGrid;
class TFImportGroupAddresses;

// "KNX Set Access": the editor of the KNX point table (KNX_SetAccess.xml). Each opening resets the 512
// rows and loads the file; rows are edited in the grid, inserted (empty), deleted, copied and pasted; OK
// validates the enabled rows of the table in use and saves it; Cancel drops the edits without a question. The
// frame, the row buttons and the loading and saving are the table editor's (TableEditor).
class TFKNXAccess : public TableEditor {
  Q_OBJECT

 public:
  TFKNXAccess(AppState& app, Dialogs& dialogs, QWidget* parent = nullptr);

  PointTable Table;  // the cells of ACG_KNX_in_Write
  PointGrid* ACG_KNX_in_Write;

  // A row of this table was copied during the current opening (the copy buffer is program-wide).
  bool Do_Copy_In_Write = false;
  // The copy flag of the second, read table, which this product does not show: never set.
  bool Do_Copy_In_Read = false;

  // "Import Group Addresses": the export chosen through Dialogs (starting in the remembered folder, else the
  // configuration folder) is read and shown in the import window; after its OK the chosen addresses become
  // rows from the table's first empty row on (PlaceGroupAddresses), and one message counts those left out.
  // Nothing is saved before this window's OK.
  void Btn_Import_GAClick();
  void Set_Lang() override;

  QPushButton* Btn_Import_GA;
  TFImportGroupAddresses* FImportGroupAddresses;

 protected:
  std::filesystem::path TableFile() const override;
  std::optional<TableFailure> ValidateTables() const override;
};

}  // namespace kp
