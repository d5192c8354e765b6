/*
 * Implements the dialog that gives each input and output byte of every DeviceNet slave an
 * exchange-memory offset and a mnemonic. FormShow reloads the slaves and offsets into
 * List_Slaves_DN, the working copy. It then builds a read-only slave grid and two tabbed byte
 * grids that show one slave at a time. Before the selection moves, and before OK checks and saves,
 * CopyBytesBack writes the grid cells into the selected slave, so edits survive switching.
 * replaceNeedsAsking_ records that the shown data did not come cleanly from the files, and OK then
 * asks before overwriting.
 */
#include "family/devicenet/ui/UDeviceNet_Master_Define_Offset.h"

#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <string>
#include <utility>

#include "table/ui/PointGrid.h"

namespace kp {
namespace {

// "None" and "0" .. "1439": the choices of an Offset cell.
const std::vector<std::string>& OffsetItems() {
  // Built once on first use: kNoOffset first, then the items NumberItems gives for 0 ..
  // kDeviceNetLastOffset.
  static const std::vector<std::string> items = [] {
    std::vector<std::string> list{kNoOffset};
    for (std::string& item : NumberItems(0, kDeviceNetLastOffset)) list.push_back(std::move(item));
    return list;
  }();
  return items;
}

struct ByteColumn {
  enum : std::size_t { Byte, Offset, Mnemonic };
};

// The columns carry no attribute because this grid is filled from List_Slaves_DN rather than bound
// to a file; there is one row per slave.
TableSchema SlavesSchema(std::size_t rows) {
  return {.rows = rows,
          .columns = {{.header = TextId{1605}, .width = 50},
                      {.header = TextId{1606}, .width = 90},
                      {.header = TextId{1607}, .width = 90},
                      {.header = TextId{1608}, .width = 200}}};
}

// The byte grid of "Byte IN" (headers from 1613) or "Byte OUT" (from 1616).
TableSchema BytesSchema(std::size_t rows, std::int32_t firstHeader) {
  return {.rows = rows,
          .columns = {{.header = TextId{firstHeader}, .width = 50},
                      {.header = TextId{firstHeader + 1}, .editor = Editor::List, .items = OffsetItems(), .width = 80},
                      {.header = TextId{firstHeader + 2}, .width = 200}}};
}

// Grid adds its view to holder->layout(), so every holder gets a margin-free vertical layout here.
QWidget* Holder(QWidget* parent, const char* name) {
  auto* holder = new QWidget(parent);
  holder->setObjectName(QString::fromLatin1(name));
  auto* layout = new QVBoxLayout(holder);
  layout->setContentsMargins(0, 0, 0, 0);
  return holder;
}

}  // namespace

// A grid sized to its rows: the schema and table live as long as the grid that shows them.
struct TFDeviceNet_Master_Define_Offset::Grid {
  // schema is declared before table, so it is already built when table is constructed from it.
  Grid(TableSchema tableSchema, const AppState& app, QWidget* holder, const char* name)
      : schema(std::move(tableSchema)), table(schema) {
    view = new PointGrid(table, app, holder);
    view->setObjectName(QString::fromLatin1(name));
    view->setColumnHidden(0, true);  // the first column numbers the rows itself
    holder->layout()->addWidget(view);
  }
  // The view is deleted in the body, before table and schema are destroyed, so it never shows a
  // table that is gone.
  ~Grid() { delete view; }
  Grid(const Grid&) = delete;
  Grid& operator=(const Grid&) = delete;

  TableSchema schema;
  PointTable table;
  PointGrid* view;
};

TFDeviceNet_Master_Define_Offset::TFDeviceNet_Master_Define_Offset(AppState& app, Dialogs& dialogs, QWidget* parent)
    : TFForm(app, dialogs, parent) {
  setObjectName(QStringLiteral("TFDeviceNet_Master_Define_Offset"));
  resize(480, 550);
  auto* layout = new QVBoxLayout(Body());
  layout->setContentsMargins(8, 4, 8, 4);
  L_Select = new QLabel(Body());
  L_Select->setObjectName(QStringLiteral("L_Select"));
  layout->addWidget(L_Select);
  slavesHolder_ = Holder(Body(), "P_Slaves");
  layout->addWidget(slavesHolder_, 1);
  L_Hint_Offset = new QLabel(Body());
  L_Hint_Offset->setObjectName(QStringLiteral("L_Hint_Offset"));
  L_Hint_None = new QLabel(Body());
  L_Hint_None->setObjectName(QStringLiteral("L_Hint_None"));
  layout->addWidget(L_Hint_Offset);
  layout->addWidget(L_Hint_None);
  PageControl = new QTabWidget(Body());
  PageControl->setObjectName(QStringLiteral("PageControl"));
  PageControl->addTab(Holder(PageControl, "TS_ByteIN"), QString());
  PageControl->addTab(Holder(PageControl, "TS_ByteOUT"), QString());
  layout->addWidget(PageControl, 2);

  Btn_OK = PanelButton("Btn_OK", 16);
  Btn_Cancel = PanelButton("Btn_Cancel", 134);
  connect(Btn_OK, &QPushButton::clicked, this, &TFDeviceNet_Master_Define_Offset::Btn_OKClick);
  connect(Btn_Cancel, &QPushButton::clicked, this, &TFDeviceNet_Master_Define_Offset::Btn_CancelClick);
  // Sets the texts before FormShow has built any grid; Set_Lang skips null grids.
  TFDeviceNet_Master_Define_Offset::Set_Lang();
}

TFDeviceNet_Master_Define_Offset::~TFDeviceNet_Master_Define_Offset() = default;

void TFDeviceNet_Master_Define_Offset::Set_Lang() {
  setWindowTitle(QText(1600));
  L_SW_Desc->setText(QText(1601));
  Btn_OK->setText(QText(1602));
  Btn_Cancel->setText(QText(1603));
  L_Select->setText(QText(1604));
  L_Hint_Offset->setText(QText(1609));
  L_Hint_None->setText(QText(1610));
  PageControl->setTabText(0, QText(1611));
  PageControl->setTabText(1, QText(1612));
  for (PointGrid* grid : {ACG_DN_Slaves, ACG_ByteIN, ACG_ByteOUT}) {
    if (grid != nullptr) grid->Set_Lang();
  }
}

std::filesystem::path TFDeviceNet_Master_Define_Offset::OffsetsFile() const {
  return app_.workspace.projectDir / kDeviceNetOffsetsFile;
}

void TFDeviceNet_Master_Define_Offset::FormShow() {
  List_Slaves_DN.clear();
  // Selected is cleared so the first ACG_DN_SlavesSelectCell call is not ignored as a repeat, and
  // so CopyBytesBack does not write the old grids into the newly loaded slaves.
  Selected.reset();
  replaceNeedsAsking_ = false;
  PageControl->setCurrentIndex(0);

  Loaded<std::vector<TSlave_DN>> slaves = ReadDeviceNetSlaves(app_.workspace.projectDir / kDeviceNetNetworkFile);
  if (slaves) {
    List_Slaves_DN = std::move(*slaves);
  } else {
    // Without the slaves the offsets cannot be shown; saving would drop every one of them.
    dialogs_.Error(this, Q(slaves.error().Message()));
    std::error_code code;
    replaceNeedsAsking_ = std::filesystem::exists(OffsetsFile(), code);
  }
  // Offsets are read even when the slaves failed; with no slaves they have nowhere to go. A broken
  // offsets file means saving would replace content that was never shown, so OK must ask.
  if (const std::optional<LoadError> error = ReadDeviceNetOffsets(OffsetsFile(), List_Slaves_DN)) {
    dialogs_.Error(this, Q(error->Message()));
    replaceNeedsAsking_ = true;
  }

  // The old view is deleted before the new one is added to the same holder.
  slaves_.reset();
  slaves_ = std::make_unique<Grid>(SlavesSchema(List_Slaves_DN.size()), app_, slavesHolder_, "ACG_DN_Slaves");
  ACG_DN_Slaves = slaves_->view;
  // This grid is only for choosing a slave; its cells come from the network file.
  ACG_DN_Slaves->setEditTriggers(QAbstractItemView::NoEditTriggers);
  for (std::size_t r = 0; r < List_Slaves_DN.size(); ++r) {
    for (std::size_t c = 0; c < DeviceNetColumn::Count; ++c) slaves_->table.SetCell(r, c, List_Slaves_DN[r].cells[c]);
  }
  ACG_DN_Slaves->Reload();
  connect(ACG_DN_Slaves->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this](const QModelIndex& current) {
            if (current.isValid()) ACG_DN_SlavesSelectCell(static_cast<std::size_t>(current.row()));
          });
  // SetCurrentCell may report row 0 as current, which ACG_DN_SlavesSelectCell then ignores because
  // Selected is already 0.
  if (List_Slaves_DN.empty()) {
    ShowBytes();
  } else {
    ACG_DN_SlavesSelectCell(0);
    ACG_DN_Slaves->SetCurrentCell(0, 0);
  }
}

void TFDeviceNet_Master_Define_Offset::ACG_DN_SlavesSelectCell(std::size_t slave) {
  // Reselecting the shown slave, or a row past the list, leaves the grids as they are.
  if (slave >= List_Slaves_DN.size() || Selected == slave) return;
  CopyBytesBack();
  Selected = slave;
  ShowBytes();
}

void TFDeviceNet_Master_Define_Offset::CopyBytesBack() {
  // There is nothing to copy before the first selection or before both byte grids exist.
  if (!Selected || *Selected >= List_Slaves_DN.size() || !in_ || !out_) return;
  TSlave_DN& slave = List_Slaves_DN[*Selected];
  const auto copy = [](const PointTable& table, std::vector<std::string>& offsets,
                       std::vector<std::string>& mnemonics) {
    for (std::size_t k = 0; k < table.RowCount() && k < offsets.size(); ++k) {
      offsets[k] = table.Cell(k, ByteColumn::Offset);
      mnemonics[k] = table.Cell(k, ByteColumn::Mnemonic);
    }
  };
  copy(in_->table, slave.SL_ByteIN, slave.SL_ByteIN_M);
  copy(out_->table, slave.SL_ByteOUT, slave.SL_ByteOUT_M);
}

void TFDeviceNet_Master_Define_Offset::ShowBytes() {
  // With no slave selected, both byte grids are built from this empty list and so have no rows.
  static const std::vector<std::string> kNone;
  const TSlave_DN* slave = Selected ? &List_Slaves_DN[*Selected] : nullptr;
  const auto show = [&](std::unique_ptr<Grid>& grid, int page, std::int32_t firstHeader, const char* name,
                        const std::vector<std::string>& offsets, const std::vector<std::string>& mnemonics) {
    grid.reset();
    grid = std::make_unique<Grid>(BytesSchema(offsets.size(), firstHeader), app_, PageControl->widget(page), name);
    for (std::size_t k = 0; k < offsets.size(); ++k) {
      // Bytes are numbered from 0, the numbering OutputClash reports.
      grid->table.SetCell(k, ByteColumn::Byte, std::to_string(k));
      grid->table.SetCell(k, ByteColumn::Offset, offsets[k]);
      grid->table.SetCell(k, ByteColumn::Mnemonic, mnemonics[k]);
    }
    grid->view->Reload();
    return grid->view;
  };
  ACG_ByteIN = show(in_, 0, 1613, "ACG_ByteIN", slave ? slave->SL_ByteIN : kNone, slave ? slave->SL_ByteIN_M : kNone);
  ACG_ByteOUT =
      show(out_, 1, 1616, "ACG_ByteOUT", slave ? slave->SL_ByteOUT : kNone, slave ? slave->SL_ByteOUT_M : kNone);
}

// The grid being edited is copied back first so its cells take part in the clash check. A clash
// shows the message and keeps the dialog open.
bool TFDeviceNet_Master_Define_Offset::Controllo_dati() {
  CopyBytesBack();
  const std::optional<OutputClash> clash = FindOutputClash(List_Slaves_DN);
  if (!clash) return true;
  dialogs_.Error(this, Q(OutputClashMessage(app_.texts, *clash)));
  return false;
}

void TFDeviceNet_Master_Define_Offset::Btn_OKClick() {
  if (!Controllo_dati()) return;
  // After the clash check and before saving, the user may still decline to replace a file whose
  // content was not loaded.
  if (replaceNeedsAsking_) {
    if (!dialogs_.Question(this, Q(ReplaceUnloadedFileQuestion(OffsetsFile(), "offsets shown")))) return;
  }
  if (const std::optional<std::string> error = SaveDeviceNetOffsets(OffsetsFile(), List_Slaves_DN)) {
    dialogs_.Error(this, Q(*error));
    return;
  }
  // Cleared only after a successful save, since the file now holds what the dialog shows.
  replaceNeedsAsking_ = false;
  accept();
}

// The edits live only in List_Slaves_DN and the grids, which the next FormShow reloads from the
// files.
void TFDeviceNet_Master_Define_Offset::Btn_CancelClick() { reject(); }

}  // namespace kp
