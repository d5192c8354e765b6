/*
 * Implements the EDE import window. FormShow reads EDE_File through ReadEdeFile into List_EDE_Var,
 * collects the device instances in file order, refills the device box and resets the grid.
 * EdeObjectModel reads List_EDE_Var through its form reference and keeps no copy, so every change
 * to the list must be followed by Reset or ColumnChanged before the view shows it. A click on a
 * check box goes from setData to ACG_EDE_VarCheckClick, which applies the marking rule, while the
 * selection buttons and the device choice rewrite the import marks of the whole list. OK closes
 * the window only when CheckEdeDeviceAddress passes for App_BACnet_Type.
 */
#include "bacnet/ui/UImportEDEFile.h"

#include <QAbstractTableModel>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>
#include <map>
#include <set>

#include "lang/AddedTexts.h"

namespace kp {

// The object grid: one row per listed object (one empty row when there is none). The marks are check boxes
// that go through the window's marking rule; the object's fields are read-only.
class EdeObjectModel final : public QAbstractTableModel {
 public:
  explicit EdeObjectModel(TFImportEDEFile& form) : QAbstractTableModel(&form), form_(form) {}

  // At least one row even when the list is empty; that placeholder row has no object fields and no
  // check boxes, because data and flags both test the row against Objects().size().
  int rowCount(const QModelIndex& parent = {}) const override {
    if (parent.isValid()) return 0;
    return std::max(1, static_cast<int>(Objects().size()));
  }
  int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : EdeGridColumn::Count; }

  QVariant data(const QModelIndex& index, int role) const override {
    if (!index.isValid()) return {};
    const int column = index.column();
    // The N column is answered before the row bound is checked, so the placeholder row also shows
    // "1".
    if (column == EdeGridColumn::N) {
      if (role == Qt::DisplayRole) return index.row() + 1;
      if (role == Qt::TextAlignmentRole) return static_cast<int>(Qt::AlignCenter);
      return {};
    }
    const auto row = static_cast<std::size_t>(index.row());
    if (row >= Objects().size()) return {};
    const TBACnet_Var& v = Objects()[row];
    // Commandable is drawn as a check box too, but flags never makes it user-checkable, so it only
    // shows the object's flag.
    if (IsCheckColumn(column)) {
      if (role != Qt::CheckStateRole) return {};
      return Flag(v, column) ? Qt::Checked : Qt::Unchecked;
    }
    if (role != Qt::DisplayRole) return {};
    switch (column) {
      case EdeGridColumn::Name:
        return Q(v.object_name);
      case EdeGridColumn::ObjectType:
        return v.object_type;
      case EdeGridColumn::Instance:
        return v.object_instance;
      case EdeGridColumn::Description:
        return Q(v.description);
      case EdeGridColumn::Device:
        return v.device_obj_instance;
      default:
        return {};
    }
  }

  bool setData(const QModelIndex& index, const QVariant& value, int role) override {
    if (!index.isValid() || role != Qt::CheckStateRole) return false;
    const int column = index.column();
    if (column != EdeGridColumn::Import && column != EdeGridColumn::Read && column != EdeGridColumn::Write) {
      return false;
    }
    // The model never writes a mark itself; the window decides and returns whether the mark was
    // taken.
    const bool taken =
        form_.ACG_EDE_VarCheckClick(static_cast<std::size_t>(index.row()), column, value.toInt() == Qt::Checked);
    emit dataChanged(index, index, {role});  // a refused mark shows its old state again
    return taken;
  }

  Qt::ItemFlags flags(const QModelIndex& index) const override {
    if (!index.isValid()) return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    const int column = index.column();
    const bool listed = static_cast<std::size_t>(index.row()) < Objects().size();
    if (listed &&
        (column == EdeGridColumn::Import || column == EdeGridColumn::Read || column == EdeGridColumn::Write)) {
      flags |= Qt::ItemIsUserCheckable;
    }
    return flags;
  }

  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    if (role != Qt::DisplayRole) return {};
    if (orientation == Qt::Vertical) return section + 1;
    // Before SetHeaders runs, headers_ is empty and every section gets no title.
    return section < headers_.size() ? headers_[section] : QVariant{};
  }

  void SetHeaders(QStringList headers) {
    headers_ = std::move(headers);
    emit headerDataChanged(Qt::Horizontal, 0, EdeGridColumn::Count - 1);
  }
  void Reset() {
    beginResetModel();
    endResetModel();
  }
  void ColumnChanged(int column) {
    // With an empty list rowCount is still 1, so the range is row 0 only and stays valid.
    emit dataChanged(index(0, column), index(rowCount() - 1, column), {Qt::CheckStateRole});
  }

  static bool IsCheckColumn(int column) {
    return column == EdeGridColumn::Import || column == EdeGridColumn::Read || column == EdeGridColumn::Write ||
           column == EdeGridColumn::Commandable;
  }
  // The default branch serves Commandable, so any column outside IsCheckColumn would also read
  // commandable; callers pass only check columns.
  static bool Flag(const TBACnet_Var& v, int column) {
    switch (column) {
      case EdeGridColumn::Import:
        return v.import;
      case EdeGridColumn::Read:
        return v.read;
      case EdeGridColumn::Write:
        return v.write;
      default:
        return v.commandable;
    }
  }

 private:
  const std::vector<TBACnet_Var>& Objects() const { return form_.List_EDE_Var; }

  TFImportEDEFile& form_;
  QStringList headers_;
};

TFImportEDEFile::TFImportEDEFile(AppState& app, Dialogs& dialogs, QWidget* parent) : TFForm(app, dialogs, parent) {
  setObjectName(QStringLiteral("TFImportEDEFile"));
  resize(863, 337);

  auto* layout = new QVBoxLayout(Body());
  layout->setContentsMargins(0, 0, 0, 0);
  auto* addressStrip = new QWidget(Body());
  addressStrip->setObjectName(QStringLiteral("P_Address"));
  auto* addressLayout = new QHBoxLayout(addressStrip);
  addressLayout->setContentsMargins(8, 4, 8, 4);
  L_ID_IP = new QLabel(addressStrip);
  L_ID_IP->setObjectName(QStringLiteral("L_ID_IP"));
  E_ID_IP = new QLineEdit(addressStrip);
  E_ID_IP->setObjectName(QStringLiteral("E_ID_IP"));
  E_ID_IP->setFixedWidth(160);
  L_Reading = new QLabel(addressStrip);
  L_Reading->setObjectName(QStringLiteral("L_Reading"));
  addressLayout->addWidget(L_ID_IP);
  addressLayout->addWidget(E_ID_IP);
  addressLayout->addSpacing(16);
  addressLayout->addWidget(L_Reading, 1);
  layout->addWidget(addressStrip);

  model_ = new EdeObjectModel(*this);
  ACG_EDE_Var = new QTableView(Body());
  ACG_EDE_Var->setObjectName(QStringLiteral("ACG_EDE_Var"));
  ACG_EDE_Var->setModel(model_);
  ACG_EDE_Var->verticalHeader()->hide();
  ACG_EDE_Var->verticalHeader()->setDefaultSectionSize(20);
  // Widths follow EdeGridColumn order: N, Import, Read, Write, Name, ObjectType, Instance,
  // Description, Commandable, Device.
  const int widths[EdeGridColumn::Count] = {40, 50, 50, 50, 180, 80, 80, 250, 80, 80};
  for (int c = 0; c < EdeGridColumn::Count; ++c) ACG_EDE_Var->setColumnWidth(c, widths[c]);
  layout->addWidget(ACG_EDE_Var);

  Btn_OK = PanelButton("Btn_OK", 16);
  Btn_Cancel = PanelButton("Btn_Cancel", 134);
  Btn_SelectAll = PanelButton("Btn_SelectAll", 252);
  Btn_UnselectAll = PanelButton("Btn_UnselectAll", 370);
  // Fixed captions, not taken from the text table.
  Btn_SelectAll->setText(QStringLiteral("Select All"));
  Btn_UnselectAll->setText(QStringLiteral("Unselect All"));
  connect(Btn_OK, &QPushButton::clicked, this, &TFImportEDEFile::Btn_OKClick);
  connect(Btn_Cancel, &QPushButton::clicked, this, &TFImportEDEFile::Btn_CancelClick);
  connect(Btn_SelectAll, &QPushButton::clicked, this, &TFImportEDEFile::Btn_SelectAllClick);
  connect(Btn_UnselectAll, &QPushButton::clicked, this, &TFImportEDEFile::Btn_UnselectAllClick);
  // Beside the selection buttons: the objects of one device (files often describe several).
  CB_Device = new QComboBox(Btn_UnselectAll->parentWidget());
  CB_Device->setObjectName(QStringLiteral("CB_Device"));
  CB_Device->setGeometry(Btn_UnselectAll->geometry().right() + 16, Btn_UnselectAll->y(), 260,
                         Btn_UnselectAll->height());
  // activated fires only on a choice by the user, not on the setCurrentIndex in FillDevices, so
  // refilling the box never changes any mark.
  connect(CB_Device, &QComboBox::activated, this, &TFImportEDEFile::CB_DeviceChange);
  // Called last because it uses model_ and CB_Device, which must exist by now.
  Set_Lang();
}

TFImportEDEFile::~TFImportEDEFile() = default;

void TFImportEDEFile::Set_Lang() {
  setWindowTitle(QText(700));
  L_SW_Desc->setText(QText(701));
  Btn_OK->setText(QText(702));
  Btn_Cancel->setText(QText(703));
  QStringList headers;
  // Columns N to Commandable (0 to 8) take texts 704 to 712; the Device column's title comes from
  // the added texts.
  for (int c = 0; c < EdeGridColumn::Device; ++c) headers << QText(704 + c);
  headers << Q(std::string(AddedText(Added::EdeDeviceHeader)));
  model_->SetHeaders(headers);
  L_ID_IP->setText(QText(715));
  L_Reading->setText(Q(EdeReadingText(reading_)));
  FillDevices();
}

void TFImportEDEFile::FillDevices() {
  CB_Device->clear();
  CB_Device->addItem(Q(std::string(AddedText(Added::EdeChooseDevice))));
  // Objects per device for the item labels; every instance in devices_ comes from List_EDE_Var, so
  // each has a count of at least one after FormShow.
  std::map<std::int32_t, std::size_t> counts;
  for (const TBACnet_Var& v : List_EDE_Var) ++counts[v.device_obj_instance];
  for (const std::int32_t device : devices_) {
    CB_Device->addItem(Q(AddedText(Added::EdeDeviceItem, device, counts[device])));
  }
  CB_Device->setCurrentIndex(0);
  // With no devices only the prompt remains and the box is disabled.
  CB_Device->setEnabled(!devices_.empty());
}

void TFImportEDEFile::FormShow() {
  E_ID_IP->setFocus();
  List_EDE_Var.clear();
  EdeRead read = ReadEdeFile(EDE_File);
  List_EDE_Var = std::move(read.objects);
  readStatus_ = read.status;
  reading_ = read.reading;
  devices_.clear();
  // The set keeps first occurrences, so devices 5, 3, 5, 7 give devices_ = 5, 3, 7 and combo items
  // 1 to 3.
  std::set<std::int32_t> seen;
  for (const TBACnet_Var& v : List_EDE_Var) {
    if (seen.insert(v.device_obj_instance).second) devices_.push_back(v.device_obj_instance);
  }
  L_Reading->setText(Q(EdeReadingText(reading_)));
  FillDevices();
  // Needed because List_EDE_Var was replaced under the model.
  model_->Reset();
  ACG_EDE_Var->scrollToTop();
  // Shown after the grid is refreshed, so the window behind the box already shows the empty state.
  if (!read.Ok()) dialogs_.Information(this, Q(EdeStatusMessage(read, EDE_File)));
}

bool TFImportEDEFile::ACG_EDE_VarCheckClick(std::size_t row, int column, bool checked) {
  // The placeholder row and any row past the list take no mark.
  if (row >= List_EDE_Var.size()) return false;
  TBACnet_Var& v = List_EDE_Var[row];
  switch (column) {
    case EdeGridColumn::Import:
      v.import = checked;
      return true;
    case EdeGridColumn::Read:
      v.read = checked;
      return true;
    case EdeGridColumn::Write:
      if (checked && !v.commandable) {
        dialogs_.Error(this, Q(Text(713) + std::to_string(row + 1) + Text(714)));
        model_->ColumnChanged(EdeGridColumn::Write);  // the box shows the unchanged mark ("N") again
        return false;
      }
      v.write = checked;
      return true;
    default:
      return false;
  }
}

void TFImportEDEFile::Btn_SelectAllClick() {
  // Read and write marks are left as they are.
  for (TBACnet_Var& v : List_EDE_Var) v.import = true;
  model_->ColumnChanged(EdeGridColumn::Import);
}

void TFImportEDEFile::Btn_UnselectAllClick() {
  for (TBACnet_Var& v : List_EDE_Var) v.import = false;
  model_->ColumnChanged(EdeGridColumn::Import);
}

void TFImportEDEFile::SelectDevice(std::int32_t device) {
  // Every object gets a mark, true exactly for the chosen device, so marks from an earlier choice
  // are cleared.
  for (TBACnet_Var& v : List_EDE_Var) v.import = v.device_obj_instance == device;
  model_->ColumnChanged(EdeGridColumn::Import);
}

void TFImportEDEFile::CB_DeviceChange(int index) {
  // Item 0 is the prompt and is ignored; item i stands for devices_[i - 1], e.g. with devices 5,
  // 3, 7 item 2 selects device 3.
  if (index < 1 || static_cast<std::size_t>(index) > devices_.size()) return;
  SelectDevice(devices_[static_cast<std::size_t>(index) - 1]);
}

void TFImportEDEFile::Btn_OKClick() {
  // The check returns the text to show, or nothing when the address fits the type; on an error the
  // window stays open with the typed address kept.
  if (const std::optional<TextId> error = CheckEdeDeviceAddress(DeviceAddress(), App_BACnet_Type)) {
    dialogs_.Error(this, QText(error->index));
    return;
  }
  accept();
}

void TFImportEDEFile::Btn_CancelClick() { reject(); }

// The file is read only later, when the window is shown (FormShow), so both values must be set
// before the modal run.
int TFImportEDEFile::Execute(const std::filesystem::path& file, std::int32_t bacnetType) {
  EDE_File = file;
  App_BACnet_Type = bacnetType;
  return dialogs_.ExecModal(*this);
}

// No trimming: surrounding blanks reach CheckEdeDeviceAddress and the caller unchanged.
std::string TFImportEDEFile::DeviceAddress() const { return S(E_ID_IP->text()); }

}  // namespace kp
