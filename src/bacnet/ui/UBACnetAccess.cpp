#include "bacnet/ui/UBACnetAccess.h"

#include <fmt/format.h>

#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <filesystem>

#include "table/ui/PointGrid.h"
#include "bacnet/EdeImport.h"
#include "bacnet/ui/UImportEDEFile.h"

namespace kp {
namespace {

constexpr int kHeight = 337;
constexpr int kWideWidth = 1305;
constexpr int kNarrowWidth = 1000;
constexpr int kWideScreen = 1270;

}  // namespace

TFBACnetAccess::TFBACnetAccess(AppState& app, Dialogs& dialogs, QWidget* parent) : TFForm(app, dialogs, parent) {
  setObjectName(QStringLiteral("TFBACnetAccess"));
  const QScreen* screen = QGuiApplication::primaryScreen();
  const bool wide = screen != nullptr && screen->geometry().width() > kWideScreen;
  resize(wide ? kWideWidth : kNarrowWidth, kHeight);

  auto* layout = new QVBoxLayout(Body());
  layout->setContentsMargins(0, 0, 0, 0);
  PageControl = new QTabWidget(Body());
  PageControl->setObjectName(QStringLiteral("PageControl"));
  layout->addWidget(PageControl);

  const auto page = [this](const char* name, PointTable& table, const char* gridName, PointGrid*& grid) {
    auto* tab = new QWidget(PageControl);
    tab->setObjectName(QString::fromLatin1(name));
    auto* tabLayout = new QVBoxLayout(tab);
    tabLayout->setContentsMargins(0, 0, 0, 0);
    grid = new PointGrid(table, app_, tab);
    grid->setObjectName(QString::fromLatin1(gridName));
    tabLayout->addWidget(grid);
    PageControl->addTab(tab, QString());
    return tab;
  };
  TS_Read = page("TS_Read", Tables.read, "ACG_BACnet_Read", ACG_BACnet_Read);
  TS_Write = page("TS_Write", Tables.write, "ACG_BACnet_Write", ACG_BACnet_Write);
  ACG_BACnet_Read->SetCellHint([this](std::size_t row, std::size_t column) { return Str_Hint_Read(row, column); });
  ACG_BACnet_Write->SetCellHint([this](std::size_t row, std::size_t column) { return Str_Hint_Write(row, column); });

  Btn_OK = PanelButton("Btn_OK", 16);
  Btn_Cancel = PanelButton("Btn_Cancel", 134);
  Btn_DelRow = PanelButton("Btn_DelRow", 252);
  Btn_InsRow = PanelButton("Btn_InsRow", 370);
  Btn_Import_CSV = PanelButton("Btn_Import_CSV", 488);
  connect(Btn_OK, &QPushButton::clicked, this, &TFBACnetAccess::Btn_OKClick);
  connect(Btn_Cancel, &QPushButton::clicked, this, &TFBACnetAccess::Btn_CancelClick);
  connect(Btn_DelRow, &QPushButton::clicked, this, &TFBACnetAccess::Btn_DelRowClick);
  connect(Btn_InsRow, &QPushButton::clicked, this, &TFBACnetAccess::Btn_InsRowClick);
  connect(Btn_Import_CSV, &QPushButton::clicked, this, &TFBACnetAccess::Btn_Import_CSVClick);
  TFBACnetAccess::Set_Lang();
}

void TFBACnetAccess::Set_Lang() {
  setWindowTitle(QText(600));
  L_SW_Desc->setText(QText(601));
  Btn_OK->setText(QText(602));
  Btn_Cancel->setText(QText(603));
  Btn_DelRow->setText(QText(604));
  Btn_InsRow->setText(QText(605));
  Btn_Import_CSV->setText(QText(659));
  PageControl->setTabText(0, QText(606));
  PageControl->setTabText(1, QText(607));
  ApplyHeaders();
}

void TFBACnetAccess::ApplyHeaders() {
  const bool slaveId = App_BACnet_Type == kBacnetMstp;
  for (PointGrid* grid : {ACG_BACnet_Read, ACG_BACnet_Write}) {
    const TableSchema& schema = grid->Table().Schema();
    QStringList headers;
    headers.push_back(QText(schema.numberHeader.index));
    for (const ColumnSpec& column : schema.columns) headers.push_back(QText(column.header.index));
    // "IP Address" (609, 621) becomes "Slave ID" (610, 622) with MS/TP.
    const std::size_t address = BacnetReadColumn::Address;
    if (slaveId) headers[static_cast<qsizetype>(address) + 1] = QText(schema.columns[address].header.index + 1);
    grid->Model().SetHeaders(std::move(headers));
    const bool shown = App_BACnet_Type == kBacnetIp || App_BACnet_Type == kBacnetMstp;
    grid->SetColumnShown(address, shown);
  }
}

void TFBACnetAccess::FormShow() {
  PageControl->setCurrentIndex(0);
  const std::optional<int> type = ReadBacnetType(app_.workspace.ParGenPath());
  if (!type) dialogs_.Error(this, QText(657));
  App_BACnet_Type = type.value_or(kBacnetIp);
  Tables.SetBacnetType(App_BACnet_Type);
  ApplyHeaders();

  const std::filesystem::path file = app_.workspace.BACnetAccessPath();
  const TableLoad load = LoadBacnetAccess(file, Tables);
  loadFailed_ = load.error.has_value();
  for (PointGrid* grid : {ACG_BACnet_Read, ACG_BACnet_Write}) {
    grid->Reload();
    grid->SetCurrentCell(0, 0);
    grid->scrollToTop();
  }
  if (load.error) {
    // The rows read before the fault stay; the window opens all the same and nothing is written.
    dialogs_.Error(this, Q(load.error->Message()));
  } else if (load.rowsBeyondCapacity > 0) {
    dialogs_.Error(this, Q(fmt::format("{}: {} rows beyond the table's {} rows were not loaded; saving the table "
                                       "drops them",
                                       file.string(), load.rowsBeyondCapacity, kBacnetRows)));
  }
}

bool TFBACnetAccess::Controllo_dati() {
  if (const std::optional<RowError> error = ValidateBacnetAccess(Tables)) {
    dialogs_.Error(this, Q(error->Message(app_.texts)));
    return false;
  }
  return true;
}

void TFBACnetAccess::Btn_OKClick() {
  if (!Controllo_dati()) return;
  // A file that could not be loaded is not replaced unasked: it may hold rows the window never showed.
  if (loadFailed_ &&
      !dialogs_.Question(this, Q(fmt::format("{} could not be loaded when this window opened. Replace it with the "
                                             "rows shown?",
                                             app_.workspace.BACnetAccessPath().string())))) {
    return;
  }
  if (const std::optional<std::string> error = SaveBacnetAccess(app_.workspace.BACnetAccessPath(), Tables)) {
    dialogs_.Error(this, Q(*error));
    return;
  }
  loadFailed_ = false;
  accept();
}

void TFBACnetAccess::Btn_CancelClick() { reject(); }

PointGrid* TFBACnetAccess::ActiveGrid() const {
  return PageControl->currentIndex() == 1 ? ACG_BACnet_Write : ACG_BACnet_Read;
}

void TFBACnetAccess::Btn_InsRowClick() {
  PointGrid* grid = ActiveGrid();
  const std::size_t row = grid->CurrentRow();
  const QModelIndex current = grid->currentIndex();
  InsertGridRow(row, grid->Table());
  // The new row is enabled, as every row of a freshly loaded table: it is validated once it gets a key, and
  // never compiled unchecked.
  grid->Table().ResetRow(row);
  grid->Reload();
  grid->setCurrentIndex(grid->Model().index(static_cast<int>(row), std::max(current.column(), 1)));
}

void TFBACnetAccess::Btn_DelRowClick() { ActiveGrid()->DeleteRow(dialogs_, TextId{636}); }

std::string TFBACnetAccess::Str_Hint_Read(std::size_t row, std::size_t column) const {
  if (column != BacnetReadColumn::Property || row >= Tables.read.RowCount()) return {};
  const std::optional<int> bytes =
      ReadPropertyBytes(Tables.read.Cell(row, BacnetReadColumn::ObjectType), Tables.read.Cell(row, column));
  return bytes ? std::to_string(*bytes) : std::string{};
}

std::string TFBACnetAccess::Str_Hint_Write(std::size_t /*row*/, std::size_t /*column*/) const { return {}; }

void TFBACnetAccess::Btn_Import_CSVClick() {
  if (FImportEDEFile != nullptr) FImportEDEFile->App_BACnet_Type = App_BACnet_Type;
  const std::optional<QString> chosen =
      dialogs_.OpenFile(this, QString(), Q(app_.settings.edeFolder), QStringLiteral("BACnet EDE File (*.csv)"));
  if (!chosen) return;
  const std::filesystem::path file(chosen->toStdU16String());
  // The dialog opens where the last chosen file was, whatever became of that file.
  app_.settings.edeFolder = file.parent_path().string();
  std::error_code error;
  if (FImportEDEFile == nullptr || !std::filesystem::is_regular_file(file, error)) return;
  if (FImportEDEFile->Execute(file, App_BACnet_Type) != QDialog::Accepted) return;

  const EdePlacement placement = PlaceEdeObjects(FImportEDEFile->List_EDE_Var, FImportEDEFile->DeviceAddress(), Tables);
  for (PointGrid* grid : {ACG_BACnet_Read, ACG_BACnet_Write}) {
    const QModelIndex current = grid->currentIndex();
    grid->Reload();
    if (current.isValid()) grid->setCurrentIndex(grid->Model().index(current.row(), current.column()));
  }
  const std::string notice = EdePlacementNotice(placement);
  if (!notice.empty()) dialogs_.Information(this, Q(notice));
}

}  // namespace kp
