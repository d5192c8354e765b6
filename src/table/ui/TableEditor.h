#pragma once

#include <filesystem>
#include <optional>
#include <vector>

#include "app/ui/TFForm.h"
#include "table/TableDocument.h"

class QPushButton;
class QTabWidget;

namespace kp {

class PointGrid;

// The texts of a table editor's frame, by text-table index.
struct TableEditorTexts {
  TextId title{};
  TextId description{};
  TextId ok{};
  TextId cancel{};
  TextId deleteRow{};
  TextId insertRow{};
  TextId deleteQuestion{};  // asked with the row number before a row is deleted

  // The usual run of entries: title, description, OK, Cancel, Delete Row and Insert Row from `first` on.
  static constexpr TableEditorTexts Run(std::int32_t first, std::int32_t deleteQuestion) {
    return {TextId{first},     TextId{first + 1}, TextId{first + 2},     TextId{first + 3},
            TextId{first + 4}, TextId{first + 5}, TextId{deleteQuestion}};
  }
};

// One grid of a table editor: the table it shows, the object names of the grid and (with more than one grid)
// of its tab page, the tab's caption, and the window's copy flag of the table when the window copies rows.
struct GridPage {
  PointTable* table = nullptr;
  const char* gridName = "";
  const char* tabName = "";
  TextId tabText{};
  bool* copied = nullptr;  // true while a row copied from this table during the opening can be pasted
};

// The base of every point-table window: its grids (on tabs named in PageControl when there is more than one),
// the panel buttons OK, Cancel, Delete Row, Insert Row and, when asked for, Copy Row and Paste Row, each
// with its questions; an opening that loads the file into the grids and shows the loading notice; OK that
// validates every table, shows the first failure with its row selected, asks before replacing a file that
// could not be loaded whole, saves and closes; Cancel that drops the edits. A window is then its tables,
// its file, its validation and what is truly its own:
//
//   TFKNXAccess::TFKNXAccess(...) : TableEditor(app, dialogs, parent, kTexts), Table(KnxWriteSchema()) {
//     ACG_KNX_in_Write = BuildTables(KnxAccessBinding(), {nullptr, &Table},
//                                    {{.table = &Table, .gridName = "ACG_KNX_in_Write", .copied = &Do_Copy_In_Write}},
//                                    CopyPaste::Shown)[0];
//   }
//   std::filesystem::path TableFile() const override { return app_.workspace.KnxAccessPath(); }
//   std::optional<TableFailure> ValidateTables() const override { ... }
class TableEditor : public TFForm {
  Q_OBJECT

 public:
  // Resets and loads the tables from TableFile() (after BeforeLoad), shows them from their first cell and
  // reports a loading fault or rows that did not fit. The copy flags are cleared: a row copied during an
  // earlier opening is not pasted.
  void FormShow() override;
  // The frame's texts, the tab captions and the grids' headers.
  void Set_Lang() override;
  void Btn_OKClick();
  void Btn_CancelClick();
  // The row buttons act on the grid of the active tab.
  void Btn_InsRowClick();
  void Btn_DelRowClick();
  void Btn_CopyRowClick();
  void Btn_PasteRowClick();
  // Validation of OK: true when every table passes; otherwise the first failure's row is selected on its tab
  // and its message shown.
  bool Controllo_dati();

  // The grid of the active tab (the only grid of a window without tabs).
  PointGrid* ActiveGrid() const;
  const std::vector<PointGrid*>& Grids() const { return grids_; }
  TableDocument& Document() { return *document_; }

  QTabWidget* PageControl = nullptr;  // with more than one grid
  QPushButton* Btn_OK;
  QPushButton* Btn_Cancel;
  QPushButton* Btn_DelRow;
  QPushButton* Btn_InsRow;
  QPushButton* Btn_CopyRow = nullptr;  // when the window copies rows
  QPushButton* Btn_PasteRow = nullptr;

 protected:
  enum class CopyPaste { Hidden, Shown };

  TableEditor(AppState& app, Dialogs& dialogs, QWidget* parent, const TableEditorTexts& texts);

  // Called once by the window's constructor, when its tables exist: the document of the file (`sections` as
  // TableDocument takes them) and one grid per page, in the order ValidateTables() counts the tables. Returns
  // the grids.
  std::vector<PointGrid*> BuildTables(const XmlBinding& binding, std::vector<PointTable*> sections,
                                      const std::vector<GridPage>& pages, CopyPaste copyPaste);
  // The left edge of the next panel button of the window's own.
  int NextButtonLeft() const { return nextButtonLeft_; }

  // The file of the tables, as the workspace names it now.
  virtual std::filesystem::path TableFile() const = 0;
  // What the window does at opening before the file is loaded (settings that key or caption the tables).
  virtual void BeforeLoad() {}
  // The first failing row of the tables, counted as the pages of BuildTables.
  virtual std::optional<TableFailure> ValidateTables() const = 0;

 private:
  QPushButton* RowButton(const char* name);

  TableEditorTexts texts_;
  std::vector<GridPage> pages_;
  std::vector<PointGrid*> grids_;
  std::optional<TableDocument> document_;
  int nextButtonLeft_ = 16;
};

}  // namespace kp
