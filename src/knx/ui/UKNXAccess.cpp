/*
 * Edits the KNX point table in one grid built over Table on the table-editor frame, and adds two
 * panel buttons. The import path runs from the file dialog through ReadGroupAddressExport and the
 * import window's Load and Execute, then PlaceGroupAddresses writes into Table and the grid
 * reloads. The memory map window is created on first use and calls ShowMapRow back. A row set
 * through ShowRowAtOpening is shown by the next FormShow and then dropped.
 */
#include "knx/ui/UKNXAccess.h"

#include <QPushButton>

#include "app/ui/QtText.h"
#include "knx/GroupAddressImport.h"
#include "knx/KnxAccess.h"
#include "knx/ui/UImportGroupAddresses.h"
#include "lang/AddedTexts.h"
#include "memmap/ui/UMemoryMap.h"
#include "table/ui/PointGrid.h"

namespace kp {
namespace {

// "KNX Set Access" (2100) .. "Insert Row" (2105); the delete question 2151.
constexpr TableEditorTexts kKnxAccessTexts = TableEditorTexts::Run(2100, 2151);

}  // namespace

TFKNXAccess::TFKNXAccess(AppState& app, Dialogs& dialogs, QWidget* parent)
    : TableEditor(app, dialogs, parent, kKnxAccessTexts), Table(KnxWriteSchema()) {
  setObjectName(QStringLiteral("TFKNXAccess"));
  resize(1141, 337);
  ACG_KNX_in_Write =
      BuildTables(KnxAccessBinding(), {nullptr, &Table},
                  {{.table = &Table, .gridName = "ACG_KNX_in_Write", .copied = &Do_Copy_In_Write}}, CopyPaste::Shown)
          .front();
  FImportGroupAddresses = new TFImportGroupAddresses(app, dialogs, this);
  Btn_Import_GA = PanelButton("Btn_Import_GA", NextButtonLeft());
  Btn_Import_GA->setFixedWidth(160);
  connect(Btn_Import_GA, &QPushButton::clicked, this, &TFKNXAccess::Btn_Import_GAClick);
  // Placed from the import button's right edge, so that button's fixed width must be set before
  // its geometry is read.
  Btn_MemoryMap = PanelButton("Btn_MemoryMap", Btn_Import_GA->geometry().right() + 9);
  connect(Btn_MemoryMap, &QPushButton::clicked, this, &TFKNXAccess::Btn_MemoryMapClick);
  // Called only after both buttons and the import window exist, because it sets their texts;
  // FMemoryMap is still null here, which the method checks.
  TFKNXAccess::Set_Lang();
}

void TFKNXAccess::Set_Lang() {
  TableEditor::Set_Lang();
  Btn_Import_GA->setText(
      QString::fromUtf8(ga_text::kImportButton.data(), static_cast<qsizetype>(ga_text::kImportButton.size())));
  FImportGroupAddresses->Set_Lang();
  Btn_MemoryMap->setText(Q(std::string(AddedText(Added::MemoryMapOpen))));
  if (FMemoryMap != nullptr) FMemoryMap->Set_Lang();
}

void TFKNXAccess::FormShow() {
  TableEditor::FormShow();
  // Reset after use so that a later opening does not jump to the same row again.
  if (rowAtOpening_) ShowMapRow(*rowAtOpening_);
  rowAtOpening_.reset();
}

void TFKNXAccess::ShowMapRow(MapRowId row) {
  // Map rows count from 1, so row 0 names no row; map row 1 selects grid row 0.
  if (row.table != MapTable::Knx || row.row == 0) return;
  ACG_KNX_in_Write->ShowRow(row.row - 1);
}

void TFKNXAccess::Btn_MemoryMapClick() {
  // Created at the first use: the map is not one of the windows the program opens at start-up.
  if (FMemoryMap == nullptr) FMemoryMap = new TFMemoryMap(app_, dialogs_, this);
  FMemoryMap->SetSource(nullptr, &Table);
  FMemoryMap->showRow = [this](MapRowId row) { ShowMapRow(row); };
  dialogs_.ExecModal(*FMemoryMap);
}

void TFKNXAccess::Btn_Import_GAClick() {
  const auto q = [](std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  };
  const std::string start =
      app_.settings.gaFolder.empty() ? app_.workspace.projectDir.string() : app_.settings.gaFolder;
  const std::optional<QString> chosen =
      dialogs_.OpenFile(this, q(ga_text::kOpenCaption), Q(start), q(ga_text::kFileFilter));
  if (!chosen) return;
  // Built from UTF-16 so that non-ASCII folder and file names survive the conversion to a path.
  const std::filesystem::path file(chosen->toStdU16String());
  // The dialog opens where the last chosen file was, whatever became of that file.
  app_.settings.gaFolder = file.parent_path().string();
  const GroupAddressRead read = ReadGroupAddressExport(file);
  if (!read.Ok()) {
    dialogs_.Error(this, Q(GroupAddressReadMessage(read, file.string())));
    return;
  }
  // Addresses already in Table are passed so the window can start them unchosen.
  FImportGroupAddresses->Load(read, GroupAddressesInTable(Table), KnxDeviceSourceAddress(app_.workspace.ParGenPath()));
  if (FImportGroupAddresses->Execute() != QDialog::Accepted) return;

  const GroupAddressPlacement placement =
      PlaceGroupAddresses(FImportGroupAddresses->Chosen(), FImportGroupAddresses->Defaults(), Table);
  // The index is taken before Reload and rebuilt from its row and column against the reloaded
  // model, so the cursor stays where it was.
  const QModelIndex current = ACG_KNX_in_Write->currentIndex();
  ACG_KNX_in_Write->Reload();
  if (current.isValid()) {
    ACG_KNX_in_Write->setCurrentIndex(ACG_KNX_in_Write->Model().index(current.row(), current.column()));
  }
  // An empty notice means every chosen address was placed, so no message is shown.
  const std::string notice = GroupAddressLeftOutMessage(placement);
  if (!notice.empty()) dialogs_.Information(this, Q(notice));
}

std::filesystem::path TFKNXAccess::TableFile() const { return app_.workspace.KnxAccessPath(); }

std::optional<TableFailure> TFKNXAccess::ValidateTables() const { return ValidateKnxAccess(Table); }

}  // namespace kp
