/*
 * The BACnet access window: a table editor with one grid for the read table and one for the write
 * table of Tables, plus buttons for the EDE import and the memory map. BeforeLoad reads the BACnet
 * type from the general parameters file, sets it on the tables and adjusts the address column. The
 * import button runs a file dialog and then the import window, places the chosen objects with
 * PlaceEdeObjects, reloads both grids while keeping the current cell, and shows any notice. The
 * memory map is created at its first use and runs modally. The grids are reloaded only if the map
 * changed BACnet data, and the map can bring a row into view through ShowMapRow.
 */
#include "bacnet/ui/UBACnetAccess.h"

#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <filesystem>

#include "bacnet/EdeImport.h"
#include "bacnet/ui/UImportEDEFile.h"
#include "lang/AddedTexts.h"
#include "memmap/ui/UMemoryMap.h"
#include "table/ui/PointGrid.h"

namespace kp {
namespace {

constexpr int kHeight = 337;
constexpr int kWideWidth = 1305;
constexpr int kNarrowWidth = 1000;
constexpr int kWideScreen = 1270;

// "Set BACnet Access" (600) .. "Insert Row" (605); the delete question 636.
constexpr TableEditorTexts kBacnetAccessTexts = TableEditorTexts::Run(600, 636);

}  // namespace

TFBACnetAccess::TFBACnetAccess(AppState& app, Dialogs& dialogs, QWidget* parent)
    : TableEditor(app, dialogs, parent, kBacnetAccessTexts) {
  setObjectName(QStringLiteral("TFBACnetAccess"));
  const QScreen* screen = QGuiApplication::primaryScreen();
  // Without a primary screen, or on one no wider than 1270 pixels, the window opens 1000 wide;
  // otherwise it opens 1305 wide.
  const bool wide = screen != nullptr && screen->geometry().width() > kWideScreen;
  resize(wide ? kWideWidth : kNarrowWidth, kHeight);

  // The grids come back in the order given, so index 0 is read and 1 is write, matching the page
  // indices that ShowMapRow uses.
  const std::vector<PointGrid*> grids = BuildTables(
      BacnetAccessBinding(), {&Tables.read, &Tables.write},
      {{.table = &Tables.read, .gridName = "ACG_BACnet_Read", .tabName = "TS_Read", .tabText = TextId{606}},
       {.table = &Tables.write, .gridName = "ACG_BACnet_Write", .tabName = "TS_Write", .tabText = TextId{607}}},
      CopyPaste::Hidden);
  ACG_BACnet_Read = grids[0];
  ACG_BACnet_Write = grids[1];
  TS_Read = PageControl->widget(0);
  TS_Write = PageControl->widget(1);
  // Only the read grid's hint can be non-empty; the write hint always returns an empty text.
  ACG_BACnet_Read->SetCellHint([this](std::size_t row, std::size_t column) { return Str_Hint_Read(row, column); });
  ACG_BACnet_Write->SetCellHint([this](std::size_t row, std::size_t column) { return Str_Hint_Write(row, column); });

  Btn_Import_CSV = PanelButton("Btn_Import_CSV", NextButtonLeft());
  connect(Btn_Import_CSV, &QPushButton::clicked, this, &TFBACnetAccess::Btn_Import_CSVClick);
  // The memory-map button sits 9 pixels to the right of the import button.
  Btn_MemoryMap = PanelButton("Btn_MemoryMap", Btn_Import_CSV->geometry().right() + 9);
  connect(Btn_MemoryMap, &QPushButton::clicked, this, &TFBACnetAccess::Btn_MemoryMapClick);
  // Sets the captions of the two new buttons once at construction, since they have none until this
  // call.
  TFBACnetAccess::Set_Lang();
}

void TFBACnetAccess::Set_Lang() {
  TableEditor::Set_Lang();
  Btn_Import_CSV->setText(QText(659));
  Btn_MemoryMap->setText(Q(std::string(AddedText(Added::MemoryMapOpen))));
  // The map exists only after its first use, so it gets the new language only when it has been
  // created.
  if (FMemoryMap != nullptr) FMemoryMap->Set_Lang();
}

void TFBACnetAccess::FormShow() {
  TableEditor::FormShow();
  // The row asked for at opening is shown once and then cleared, so a later showing of the window
  // does not jump again.
  if (rowAtOpening_) ShowMapRow(*rowAtOpening_);
  rowAtOpening_.reset();
}

void TFBACnetAccess::ShowMapRow(MapRowId row) {
  // Map rows are 1-based and 0 stands for no row: BacnetRead row 3 selects page 0 and grid row 2.
  // KNX rows are ignored here.
  if (row.table == MapTable::Knx || row.row == 0) return;
  const int page = row.table == MapTable::BacnetRead ? 0 : 1;
  PageControl->setCurrentIndex(page);
  Grids()[static_cast<std::size_t>(page)]->ShowRow(row.row - 1);
}

void TFBACnetAccess::Btn_MemoryMapClick() {
  // Created at the first use: the map is not one of the windows the program opens at start-up.
  if (FMemoryMap == nullptr) FMemoryMap = new TFMemoryMap(app_, dialogs_, this);
  // The source and the jump-back callback are set on every opening, so the map always works on the
  // current tables.
  FMemoryMap->SetSource(&Tables, nullptr);
  FMemoryMap->showRow = [this](MapRowId row) { ShowMapRow(row); };
  dialogs_.ExecModal(*FMemoryMap);
  if (!FMemoryMap->BacnetChanged()) return;
  // Reloads only when the map changed BACnet rows; each grid's current cell is taken before Reload
  // and set again by row and column.
  for (PointGrid* grid : Grids()) {
    const QModelIndex current = grid->currentIndex();
    grid->Reload();
    if (current.isValid()) grid->setCurrentIndex(grid->Model().index(current.row(), current.column()));
  }
}

void TFBACnetAccess::ApplyHeaders() {
  const std::size_t address = BacnetReadColumn::Address;
  // The address column is shown only for the IP and MS/TP types.
  const bool shown = App_BACnet_Type == kBacnetIp || App_BACnet_Type == kBacnetMstp;
  for (PointGrid* grid : Grids()) {
    // "IP Address" (609, 621) becomes "Slave ID" (610, 622) with MS/TP.
    const TextId ipAddress = grid->Table().Schema().columns[address].header;
    // With MS/TP the header text number is raised by one, so 609 becomes 610.
    grid->SetHeader(address, App_BACnet_Type == kBacnetMstp ? TextId{ipAddress.index + 1} : ipAddress);
    grid->SetColumnShown(address, shown);
  }
}

std::filesystem::path TFBACnetAccess::TableFile() const { return app_.workspace.BACnetAccessPath(); }

void TFBACnetAccess::BeforeLoad() {
  const std::optional<int> type = ReadBacnetType(app_.workspace.ParGenPath());
  // A missing type is reported, but loading goes on with the IP type.
  if (!type) dialogs_.Error(this, QText(657));
  App_BACnet_Type = type.value_or(kBacnetIp);
  Tables.SetBacnetType(App_BACnet_Type);
  ApplyHeaders();
}

std::optional<TableFailure> TFBACnetAccess::ValidateTables() const { return ValidateBacnetAccessTables(Tables); }

std::string TFBACnetAccess::Str_Hint_Read(std::size_t row, std::size_t column) const {
  // The hint is the byte count that ReadPropertyBytes gives for the row's object type and
  // property; it is empty for other columns, for rows beyond the table and for unknown pairs.
  if (column != BacnetReadColumn::Property || row >= Tables.read.RowCount()) return {};
  const std::optional<int> bytes =
      ReadPropertyBytes(Tables.read.Cell(row, BacnetReadColumn::ObjectType), Tables.read.Cell(row, column));
  return bytes ? std::to_string(*bytes) : std::string{};
}

std::string TFBACnetAccess::Str_Hint_Write(std::size_t /*row*/, std::size_t /*column*/) const { return {}; }

void TFBACnetAccess::Btn_Import_CSVClick() {
  // The import window gets the current BACnet type even when the user then cancels the file
  // dialog.
  if (FImportEDEFile != nullptr) FImportEDEFile->App_BACnet_Type = App_BACnet_Type;
  const std::optional<QString> chosen =
      dialogs_.OpenFile(this, QString(), Q(app_.settings.edeFolder), QStringLiteral("BACnet EDE File (*.csv)"));
  if (!chosen) return;
  const std::filesystem::path file(chosen->toStdU16String());
  // The dialog opens where the last chosen file was, whatever became of that file.
  app_.settings.edeFolder = file.parent_path().string();
  std::error_code error;
  // The error_code form keeps is_regular_file from throwing. Nothing happens when there is no
  // import window or the path is not a regular file.
  if (FImportEDEFile == nullptr || !std::filesystem::is_regular_file(file, error)) return;
  if (FImportEDEFile->Execute(file, App_BACnet_Type) != QDialog::Accepted) return;

  // The address is placed as typed in the import window, and the objects carry the import, read
  // and write marks set there.
  const EdePlacement placement = PlaceEdeObjects(FImportEDEFile->List_EDE_Var, FImportEDEFile->DeviceAddress(), Tables);
  for (PointGrid* grid : Grids()) {
    const QModelIndex current = grid->currentIndex();
    grid->Reload();
    if (current.isValid()) grid->setCurrentIndex(grid->Model().index(current.row(), current.column()));
  }
  const std::string notice = EdePlacementNotice(placement);
  // A message appears only when something was left out, reaches beyond the memory, repeats a row
  // or overlaps one.
  if (!notice.empty()) dialogs_.Information(this, Q(notice));
}

}  // namespace kp
