#pragma once

#include "table/PointTable.h"
#include "app/ui/TFForm.h"

class QPushButton;

namespace kp {

class PointGrid;

// "KNX Set Access": the editor of the KNX point table (KNX_SetAccess.xml). Each opening resets the 512
// rows and loads the file; rows are edited in the grid, inserted, deleted, copied and pasted; OK validates
// the enabled rows of the table in use and saves it; Cancel drops the edits without a question.
class TFKNXAccess : public TFForm {
  Q_OBJECT

 public:
  TFKNXAccess(AppState& app, Dialogs& dialogs, QWidget* parent = nullptr);

  void FormShow() override;
  void Set_Lang() override;
  void Btn_OKClick();
  void Btn_CancelClick();
  void Btn_InsRowClick();
  void Btn_DelRowClick();
  void Btn_CopyRowClick();
  void Btn_PasteRowClick();
  // Validation of OK: true when every enabled row passes; otherwise the first failure is shown.
  bool Controllo_dati();

  PointTable Table;  // the cells of ACG_KNX_in_Write
  PointGrid* ACG_KNX_in_Write;
  QPushButton* Btn_OK;
  QPushButton* Btn_Cancel;
  QPushButton* Btn_DelRow;
  QPushButton* Btn_InsRow;
  QPushButton* Btn_CopyRow;
  QPushButton* Btn_PasteRow;

  // A row of this table was copied during the current opening (the copy buffer is program-wide).
  bool Do_Copy_In_Write = false;
  // The copy flag of the second, read table, which this product does not show: only ever cleared.
  bool Do_Copy_In_Read = false;
};

}  // namespace kp
