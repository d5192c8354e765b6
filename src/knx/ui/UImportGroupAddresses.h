#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "app/ui/TFForm.h"
#include "knx/GroupAddressImport.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QTableView;

namespace kp {

class GroupAddressModel;

// The model columns of the address grid: the mark, the address's fields, the cells its row would get.
struct GaGridColumn {
  enum : int { Import, Address, Name, Range, Dpt, BitMode, Length, Format, Note, Count };
};

// "Import KNX Group Addresses": shows the group addresses of an export and lets the user choose which become
// rows of the KNX table, and the cells every new row gets (Source Add, APCI, Priority, the triggers). The
// caller hands over what was read (Load), shows the window modally (Execute) and, after OK, places Chosen()
// with Defaults(). Addresses already in the table and those without a known datapoint type start unchosen.
class TFImportGroupAddresses : public TFForm {
  Q_OBJECT

 public:
  TFImportGroupAddresses(AppState& app, Dialogs& dialogs, QWidget* parent = nullptr);
  ~TFImportGroupAddresses() override;

  // One listed address: the export's fields, the cells of its row, whether it is chosen, already in the table.
  struct Item {
    GroupAddressEntry entry;
    GroupAddressCells cells;
    bool chosen = false;
    bool inTable = false;
  };

  // Lists the addresses of `read`, marks those found in `inTable` (three-level forms), fills the range filter
  // and sets the Source Add field to `sourceAddress`; the filters are cleared.
  void Load(const GroupAddressRead& read, const std::vector<std::string>& inTable, const std::string& sourceAddress);
  void Set_Lang() override;

  // Checks the Source Add (an individual KNX address); closes with OK when it passes.
  void Btn_OKClick();
  void Btn_CancelClick();
  // Chooses (clears) every shown address; Select All passes over those already in the table.
  void Btn_SelectAllClick();
  void Btn_UnselectAllClick();
  // Shows only the addresses of the range chosen in CB_Range whose fields contain the text of E_Filter.
  void ApplyFilters();
  // Sets the mark of shown row `row` (0-based).
  void SetChosen(std::size_t row, bool chosen);

  int Execute();
  // The chosen addresses in file order, and the cells for their rows.
  std::vector<GroupAddressEntry> Chosen() const;
  GroupAddressRowDefaults Defaults() const;
  // The indices into List_GA of the rows shown, in order.
  const std::vector<std::size_t>& ShownRows() const { return shown_; }

  std::vector<Item> List_GA;

  QComboBox* CB_Range;
  QLineEdit* E_Filter;
  QTableView* ACG_GA;
  QLabel* L_SourceAdd;
  QLineEdit* E_SourceAdd;
  QComboBox* CB_APCI;
  QComboBox* CB_Priority;
  QCheckBox* CK_OnCommand;
  QCheckBox* CK_OnChange;
  QCheckBox* CK_OnTimer;
  QLineEdit* E_PollTime;
  QPushButton* Btn_OK;
  QPushButton* Btn_Cancel;
  QPushButton* Btn_SelectAll;
  QPushButton* Btn_UnselectAll;

 private:
  GroupAddressModel* model_;
  std::vector<std::size_t> shown_;
  // The range filter's entries after "All ranges": a main group's name with an empty middle (the whole main
  // group), or a main and a middle name.
  std::vector<std::pair<std::string, std::string>> ranges_;
};

}  // namespace kp
