/*
 * Builds and runs a dialog that edits one or more PointTables loaded from one file. BuildTables
 * creates the document binding and a PointGrid per page, inside tabs when there are several.
 * FormShow loads the file and refreshes each grid. OK validates, may ask before replacing a partly
 * loaded file, saves and closes. BuildTables must run before FormShow and the button handlers,
 * because they use document_, grids_ and pages_. Per-page copy flags record which table the shared
 * clipboard row came from, so a paste into another table is reported as having no copy.
 */
#include "table/ui/TableEditor.h"

#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "table/ui/PointGrid.h"

namespace kp {
namespace {

constexpr int kButtonStep = 118;  // the panel buttons stand 110 pixels wide, 8 apart

}  // namespace

TableEditor::TableEditor(AppState& app, Dialogs& dialogs, QWidget* parent, const TableEditorTexts& texts)
    : TFForm(app, dialogs, parent), texts_(texts) {
  // Buttons take positions left to right in creation order. These four come first; the copy and
  // paste buttons added by BuildTables follow them.
  Btn_OK = RowButton("Btn_OK");
  Btn_Cancel = RowButton("Btn_Cancel");
  Btn_DelRow = RowButton("Btn_DelRow");
  Btn_InsRow = RowButton("Btn_InsRow");
  connect(Btn_OK, &QPushButton::clicked, this, &TableEditor::Btn_OKClick);
  connect(Btn_Cancel, &QPushButton::clicked, this, &TableEditor::Btn_CancelClick);
  connect(Btn_DelRow, &QPushButton::clicked, this, &TableEditor::Btn_DelRowClick);
  connect(Btn_InsRow, &QPushButton::clicked, this, &TableEditor::Btn_InsRowClick);
}

QPushButton* TableEditor::RowButton(const char* name) {
  QPushButton* button = PanelButton(name, nextButtonLeft_);
  // Each call moves the next position one button width plus the gap further right.
  nextButtonLeft_ += kButtonStep;
  return button;
}

std::vector<PointGrid*> TableEditor::BuildTables(const XmlBinding& binding, std::vector<PointTable*> sections,
                                                 const std::vector<GridPage>& pages, CopyPaste copyPaste) {
  // document_ is created here, and the later Load, Save and replace calls dereference it.
  document_.emplace(binding, std::move(sections));
  pages_ = pages;
  auto* layout = new QVBoxLayout(Body());
  layout->setContentsMargins(0, 0, 0, 0);
  // A single page puts its grid straight into the body; two or more pages get a tab widget with
  // one tab per page.
  if (pages.size() > 1) {
    PageControl = new QTabWidget(Body());
    PageControl->setObjectName(QStringLiteral("PageControl"));
    layout->addWidget(PageControl);
  }
  for (const GridPage& page : pages) {
    QWidget* holder = Body();
    // The grid is added through holder->layout(), so each tab page needs a layout of its own; for
    // a single page the body's layout made above serves.
    if (PageControl != nullptr) {
      holder = new QWidget(PageControl);
      holder->setObjectName(QString::fromLatin1(page.tabName));
      auto* tabLayout = new QVBoxLayout(holder);
      tabLayout->setContentsMargins(0, 0, 0, 0);
    }
    auto* grid = new PointGrid(*page.table, app_, holder);
    grid->setObjectName(QString::fromLatin1(page.gridName));
    holder->layout()->addWidget(grid);
    // The tab starts without a caption; Set_Lang fills it from the page's text.
    if (PageControl != nullptr) PageControl->addTab(holder, QString());
    grids_.push_back(grid);
  }
  if (copyPaste == CopyPaste::Shown) {
    Btn_CopyRow = RowButton("Btn_CopyRow");
    Btn_PasteRow = RowButton("Btn_PasteRow");
    // These two captions have no entry in the text table.
    Btn_CopyRow->setText(QStringLiteral("Copy Row"));
    Btn_PasteRow->setText(QStringLiteral("Paste Row"));
    connect(Btn_CopyRow, &QPushButton::clicked, this, &TableEditor::Btn_CopyRowClick);
    connect(Btn_PasteRow, &QPushButton::clicked, this, &TableEditor::Btn_PasteRowClick);
  }
  // The qualified call runs TableEditor's own Set_Lang, not any override.
  TableEditor::Set_Lang();
  return grids_;
}

void TableEditor::Set_Lang() {
  setWindowTitle(QText(texts_.title.index));
  L_SW_Desc->setText(QText(texts_.description.index));
  Btn_OK->setText(QText(texts_.ok.index));
  Btn_Cancel->setText(QText(texts_.cancel.index));
  Btn_DelRow->setText(QText(texts_.deleteRow.index));
  Btn_InsRow->setText(QText(texts_.insertRow.index));
  for (std::size_t g = 0; g < grids_.size(); ++g) {
    // Tab g belongs to grid g, because both were added in page order.
    if (PageControl != nullptr) PageControl->setTabText(static_cast<int>(g), QText(pages_[g].tabText.index));
    grids_[g]->Set_Lang();
  }
}

void TableEditor::FormShow() {
  if (PageControl != nullptr) PageControl->setCurrentIndex(0);
  BeforeLoad();
  // The grids are refreshed only after the load, because the model reads cells on demand and the
  // whole table has just changed.
  document_->Load(TableFile());
  for (PointGrid* grid : grids_) {
    grid->Reload();
    // Storage column 0 is model column 1, so the first data cell becomes current rather than the
    // number column.
    grid->SetCurrentCell(0, 0);
    grid->scrollToTop();
  }
  for (const GridPage& page : pages_) {
    // Flags left over from an earlier opening are cleared, so a paste needs a copy made since this
    // opening.
    if (page.copied != nullptr) *page.copied = false;
  }
  // The rows read before a fault stay; the window opens all the same and nothing is written unasked.
  if (const std::optional<std::string> notice = document_->LoadNotice()) dialogs_.Error(this, Q(*notice));
}

bool TableEditor::Controllo_dati() {
  const std::optional<TableFailure> failure = ValidateTables();
  if (!failure) return true;
  // A failure naming a table without a grid only shows its message.
  if (failure->table < grids_.size()) {
    if (PageControl != nullptr) PageControl->setCurrentIndex(static_cast<int>(failure->table));
    // shownRow is 0-based and used as it is. error.row is 1-based, with 0 meaning no row, so an
    // error on row 5 selects grid row 4.
    if (failure->shownRow || failure->error.row > 0) {
      grids_[failure->table]->ShowRow(failure->shownRow.value_or(failure->error.row - 1));
    }
  }
  dialogs_.Error(this, Q(failure->error.Message(app_.texts)));
  return false;
}

void TableEditor::Btn_OKClick() {
  if (!Controllo_dati()) return;
  // A file that could not be loaded whole is not replaced unasked: it may hold rows the window never showed.
  if (document_->ReplaceNeedsAsking()) {
    if (!dialogs_.Question(this, Q(document_->ReplaceQuestion()))) return;
    document_->ConfirmReplace();
  }
  // Save returns an error text on failure; the window then stays open with the edits intact.
  if (const std::optional<std::string> error = document_->Save(TableFile())) {
    dialogs_.Error(this, Q(*error));
    return;
  }
  accept();
}

void TableEditor::Btn_CancelClick() { reject(); }

PointGrid* TableEditor::ActiveGrid() const {
  if (grids_.empty()) return nullptr;
  const int page = PageControl != nullptr ? PageControl->currentIndex() : 0;
  // Page 0, a negative index when no tab is current, or a page beyond the grids all fall back to
  // the first grid.
  return page > 0 && static_cast<std::size_t>(page) < grids_.size() ? grids_[static_cast<std::size_t>(page)]
                                                                    : grids_.front();
}

void TableEditor::Btn_InsRowClick() { ActiveGrid()->InsertRow(); }

void TableEditor::Btn_DelRowClick() { ActiveGrid()->DeleteRow(dialogs_, texts_.deleteQuestion); }

void TableEditor::Btn_CopyRowClick() {
  PointGrid* grid = ActiveGrid();
  grid->CopyRow(app_.clipboard);
  for (std::size_t g = 0; g < pages_.size(); ++g) {
    // Only the page whose grid just copied is marked, and every other flag is cleared, so a later
    // paste into another table gets copied as false.
    if (pages_[g].copied != nullptr) *pages_[g].copied = grids_[g] == grid;
  }
}

void TableEditor::Btn_PasteRowClick() {
  // The active grid's position in grids_ is its page index. A grid that is not found gives
  // grids_.size(), which the size check below turns into copied as false.
  const auto g = static_cast<std::size_t>(std::find(grids_.begin(), grids_.end(), ActiveGrid()) - grids_.begin());
  const bool copied = g < pages_.size() && pages_[g].copied != nullptr && *pages_[g].copied;
  ActiveGrid()->PasteRow(dialogs_, app_.clipboard, copied);
}

}  // namespace kp
