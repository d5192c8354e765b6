/*
 * A dialog that lists the entries of a GroupAddressRead, lets the user filter and mark them, and
 * collects the row defaults for the import. Load fills List_GA and the range list, then
 * ApplyFilters rebuilds shown_, the List_GA indexes that pass the range and text filters.
 * GroupAddressModel reads List_GA only through shown_, so a grid row number is not a List_GA
 * position. Marks set in the grid or by the select buttons are stored on List_GA items. Chosen and
 * Defaults hand back the marked entries and the values typed into the lower panel.
 */
#include "knx/ui/UImportGroupAddresses.h"

#include <QAbstractTableModel>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

#include "app/ui/QtText.h"
#include "base/Text.h"
#include "knx/KnxAddress.h"

namespace kp {

// The address grid: one row per shown address; the mark is a check box, everything else is read-only.
class GroupAddressModel final : public QAbstractTableModel {
 public:
  // Holds the form by reference and is parented to it, so the form outlives the model and can be
  // read on every call.
  explicit GroupAddressModel(TFImportGroupAddresses& form) : QAbstractTableModel(&form), form_(form) {}

  int rowCount(const QModelIndex& parent = {}) const override {
    // A flat table: only the invisible root has rows, one per entry of ShownRows.
    return parent.isValid() ? 0 : static_cast<int>(form_.ShownRows().size());
  }
  int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : GaGridColumn::Count; }

  QVariant data(const QModelIndex& index, int role) const override {
    if (!index.isValid() || static_cast<std::size_t>(index.row()) >= form_.ShownRows().size()) return {};
    // A grid row indexes ShownRows, and that entry in turn indexes List_GA.
    const TFImportGroupAddresses::Item& item = form_.List_GA[form_.ShownRows()[static_cast<std::size_t>(index.row())]];
    if (index.column() == GaGridColumn::Import) {
      // The Import column shows only a check state, with no text.
      return role == Qt::CheckStateRole ? QVariant(item.chosen ? Qt::Checked : Qt::Unchecked) : QVariant{};
    }
    if (role != Qt::DisplayRole) return {};
    const GroupAddressCells& cells = item.cells;
    switch (index.column()) {
      case GaGridColumn::Address:
        return ::kp::Q(item.entry.address);
      case GaGridColumn::Name:
        return ::kp::Q(item.entry.name);
      case GaGridColumn::Range:
        return ::kp::Q(item.entry.RangePath());
      case GaGridColumn::Dpt:
        return ::kp::Q(item.entry.dpt.text);
      case GaGridColumn::BitMode:
        // Bit mode and length appear only for a known datapoint type. Otherwise they stay blank
        // and the Note column reports the unknown type.
        return cells.known ? QString(cells.bitMode ? QStringLiteral("0..7") : QStringLiteral("No")) : QString();
      case GaGridColumn::Length:
        return cells.known ? QString::number(cells.length) : QString();
      case GaGridColumn::Format:
        return ::kp::Q(cells.format);
      case GaGridColumn::Note:
        // An entry already in the table says so, even when its type is also unknown.
        if (item.inTable) return Q(ga_text::kInTable);
        return cells.known ? QString() : Q(ga_text::kUnknownType);
      default:
        return {};
    }
  }

  // Only check-state edits on the Import column are taken. SetChosen maps the grid row through
  // shown_ and refreshes the marks.
  bool setData(const QModelIndex& index, const QVariant& value, int role) override {
    if (!index.isValid() || role != Qt::CheckStateRole || index.column() != GaGridColumn::Import) return false;
    form_.SetChosen(static_cast<std::size_t>(index.row()), value.toInt() == Qt::Checked);
    return true;
  }

  Qt::ItemFlags flags(const QModelIndex& index) const override {
    if (!index.isValid()) return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (index.column() == GaGridColumn::Import) flags |= Qt::ItemIsUserCheckable;
    return flags;
  }

  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    if (role != Qt::DisplayRole) return {};
    // Vertical headers number the shown rows from 1, not their List_GA positions.
    if (orientation == Qt::Vertical) return section + 1;
    return section >= 0 && section < GaGridColumn::Count ? Q(ga_text::kColumns[section]) : QVariant{};
  }

  // Uses a full reset because ApplyFilters can change both the count and the identity of the shown
  // rows.
  void Reset() {
    beginResetModel();
    endResetModel();
  }
  void MarksChanged() {
    // Reports a check-state change over column 0 of every shown row without resetting the view.
    if (rowCount() > 0) emit dataChanged(index(0, 0), index(rowCount() - 1, 0), {Qt::CheckStateRole});
  }

 private:
  TFImportGroupAddresses& form_;
};

TFImportGroupAddresses::TFImportGroupAddresses(AppState& app, Dialogs& dialogs, QWidget* parent)
    : TFForm(app, dialogs, parent) {
  setObjectName(QStringLiteral("TFImportGroupAddresses"));
  resize(980, 480);

  auto* layout = new QVBoxLayout(Body());
  layout->setContentsMargins(0, 0, 0, 0);

  auto* filters = new QWidget(Body());
  auto* filterLayout = new QHBoxLayout(filters);
  filterLayout->setContentsMargins(8, 4, 8, 4);
  CB_Range = new QComboBox(filters);
  CB_Range->setObjectName(QStringLiteral("CB_Range"));
  CB_Range->setMinimumWidth(260);
  E_Filter = new QLineEdit(filters);
  E_Filter->setObjectName(QStringLiteral("E_Filter"));
  E_Filter->setClearButtonEnabled(true);
  filterLayout->addWidget(CB_Range);
  filterLayout->addWidget(E_Filter, 1);
  layout->addWidget(filters);

  model_ = new GroupAddressModel(*this);
  ACG_GA = new QTableView(Body());
  ACG_GA->setObjectName(QStringLiteral("ACG_GA"));
  ACG_GA->setModel(model_);
  ACG_GA->verticalHeader()->setDefaultSectionSize(20);
  // One width per GaGridColumn, in column order.
  const int widths[GaGridColumn::Count] = {50, 70, 240, 200, 90, 60, 50, 120, 80};
  for (int c = 0; c < GaGridColumn::Count; ++c) ACG_GA->setColumnWidth(c, widths[c]);
  layout->addWidget(ACG_GA, 1);

  auto* defaults = new QWidget(Body());
  defaults->setObjectName(QStringLiteral("P_Defaults"));
  auto* defaultsLayout = new QHBoxLayout(defaults);
  defaultsLayout->setContentsMargins(8, 4, 8, 4);
  L_SourceAdd = new QLabel(defaults);
  E_SourceAdd = new QLineEdit(defaults);
  E_SourceAdd->setObjectName(QStringLiteral("E_SourceAdd"));
  E_SourceAdd->setFixedWidth(90);
  CB_APCI = new QComboBox(defaults);
  CB_APCI->setObjectName(QStringLiteral("CB_APCI"));
  CB_APCI->addItems({QStringLiteral("Write"), QStringLiteral("Read")});
  CB_Priority = new QComboBox(defaults);
  CB_Priority->setObjectName(QStringLiteral("CB_Priority"));
  for (const std::string_view priority : kKnxPriorities) CB_Priority->addItem(Q(priority));
  // New rows default to priority Low and, since it is first in CB_APCI, to Write.
  CB_Priority->setCurrentText(QStringLiteral("Low"));
  CK_OnCommand = new QCheckBox(defaults);
  CK_OnCommand->setObjectName(QStringLiteral("CK_OnCommand"));
  CK_OnChange = new QCheckBox(defaults);
  CK_OnChange->setObjectName(QStringLiteral("CK_OnChange"));
  CK_OnTimer = new QCheckBox(defaults);
  CK_OnTimer->setObjectName(QStringLiteral("CK_OnTimer"));
  E_PollTime = new QLineEdit(defaults);
  E_PollTime->setObjectName(QStringLiteral("E_PollTime"));
  E_PollTime->setFixedWidth(70);
  // The check boxes and poll time start from GroupAddressRowDefaults' values, so Defaults returns
  // them unchanged if the user edits nothing.
  const GroupAddressRowDefaults initial;
  CK_OnCommand->setChecked(initial.onCommand == "Y");
  CK_OnChange->setChecked(initial.onChange == "Y");
  CK_OnTimer->setChecked(initial.onTimer == "Y");
  E_PollTime->setText(::kp::Q(initial.pollTime));
  defaultsLayout->addWidget(L_SourceAdd);
  defaultsLayout->addWidget(E_SourceAdd);
  defaultsLayout->addWidget(CB_APCI);
  defaultsLayout->addWidget(CB_Priority);
  defaultsLayout->addWidget(CK_OnCommand);
  defaultsLayout->addWidget(CK_OnChange);
  defaultsLayout->addWidget(CK_OnTimer);
  defaultsLayout->addWidget(E_PollTime);
  defaultsLayout->addStretch(1);
  layout->addWidget(defaults);

  Btn_OK = PanelButton("Btn_OK", 16);
  Btn_Cancel = PanelButton("Btn_Cancel", 134);
  Btn_SelectAll = PanelButton("Btn_SelectAll", 252);
  Btn_UnselectAll = PanelButton("Btn_UnselectAll", 370);
  connect(Btn_OK, &QPushButton::clicked, this, &TFImportGroupAddresses::Btn_OKClick);
  connect(Btn_Cancel, &QPushButton::clicked, this, &TFImportGroupAddresses::Btn_CancelClick);
  connect(Btn_SelectAll, &QPushButton::clicked, this, &TFImportGroupAddresses::Btn_SelectAllClick);
  connect(Btn_UnselectAll, &QPushButton::clicked, this, &TFImportGroupAddresses::Btn_UnselectAllClick);
  // Either filter rebuilds the shown rows on every change of range or text.
  connect(CB_Range, &QComboBox::currentIndexChanged, this, &TFImportGroupAddresses::ApplyFilters);
  connect(E_Filter, &QLineEdit::textChanged, this, &TFImportGroupAddresses::ApplyFilters);
  TFImportGroupAddresses::Set_Lang();
}

TFImportGroupAddresses::~TFImportGroupAddresses() = default;

void TFImportGroupAddresses::Set_Lang() {
  setWindowTitle(Q(ga_text::kWindowCaption));
  L_SW_Desc->setText(Q(ga_text::kWindowCaption));
  Btn_OK->setText(QText(702));
  Btn_Cancel->setText(QText(703));
  Btn_SelectAll->setText(Q(ga_text::kSelectAll));
  Btn_UnselectAll->setText(Q(ga_text::kUnselectAll));
  E_Filter->setPlaceholderText(Q(ga_text::kTextFilter));
  L_SourceAdd->setText(Q(ga_text::kSourceAddress));
  CK_OnCommand->setText(Q(ga_text::kOnCommand));
  CK_OnChange->setText(Q(ga_text::kOnChange));
  CK_OnTimer->setText(Q(ga_text::kOnTimer));
  E_PollTime->setToolTip(Q(ga_text::kPollTime));
  // The range combo stays empty until Load, so its first "all" entry can only be retitled after
  // that.
  if (CB_Range->count() > 0) CB_Range->setItemText(0, Q(ga_text::kRangeFilterAll));
}

void TFImportGroupAddresses::Load(const GroupAddressRead& read, const std::vector<std::string>& inTable,
                                  const std::string& sourceAddress) {
  // Each Load replaces the list and the ranges completely.
  List_GA.clear();
  ranges_.clear();
  for (const GroupAddressEntry& entry : read.addresses) {
    Item item{.entry = entry, .cells = CellsForDatapointType(entry.dpt)};
    item.inTable = std::find(inTable.begin(), inTable.end(), entry.address) != inTable.end();
    // An entry is premarked only when it is not yet in the table and its type is known.
    item.chosen = !item.inTable && item.cells.known;
    // Ranges are collected in first-seen order without duplicates: a main range as (main, "") and
    // then each main/middle pair. For example, entries in A/B1 and A/B2 give (A,""), (A,B1),
    // (A,B2).
    const std::pair<std::string, std::string> main{entry.mainRange, {}};
    if (!entry.mainRange.empty() && std::find(ranges_.begin(), ranges_.end(), main) == ranges_.end()) {
      ranges_.push_back(main);
    }
    const std::pair<std::string, std::string> middle{entry.mainRange, entry.middleRange};
    if (!entry.middleRange.empty() && std::find(ranges_.begin(), ranges_.end(), middle) == ranges_.end()) {
      ranges_.push_back(middle);
    }
    List_GA.push_back(std::move(item));
  }
  {
    // Signals are blocked while the combo and text box are rebuilt. This way ApplyFilters runs
    // once at the end against the complete ranges_, not on each clear or addItem.
    const QSignalBlocker blockRange(CB_Range);
    const QSignalBlocker blockFilter(E_Filter);
    CB_Range->clear();
    CB_Range->addItem(Q(ga_text::kRangeFilterAll));
    for (const auto& [main, middle] : ranges_) {
      // Combo item k+1 stands for ranges_[k], shown as "main" or "main / middle".
      CB_Range->addItem(middle.empty() ? ::kp::Q(main) : ::kp::Q(main) + QStringLiteral(" / ") + ::kp::Q(middle));
    }
    E_Filter->clear();
  }
  E_SourceAdd->setText(::kp::Q(sourceAddress));
  ApplyFilters();
}

void TFImportGroupAddresses::ApplyFilters() {
  const int rangeIndex = CB_Range->currentIndex();
  // Index 0 is the "all" entry and maps to no range; index i maps to ranges_[i-1].
  const std::pair<std::string, std::string>* range =
      rangeIndex > 0 && static_cast<std::size_t>(rangeIndex) <= ranges_.size()
          ? &ranges_[static_cast<std::size_t>(rangeIndex - 1)]
          : nullptr;
  const QString text = E_Filter->text().trimmed();
  shown_.clear();
  for (std::size_t k = 0; k < List_GA.size(); ++k) {
    const GroupAddressEntry& e = List_GA[k].entry;
    // A main-only range, with an empty middle, keeps every entry of that main range. A pair keeps
    // only that middle range.
    if (range != nullptr &&
        (e.mainRange != range->first || (!range->second.empty() && e.middleRange != range->second))) {
      continue;
    }
    if (!text.isEmpty()) {
      // The trimmed text must appear, ignoring case, in the address, name, range path, description
      // or datapoint type. The description is searched even though the grid never shows it.
      const bool match = ::kp::Q(e.address).contains(text, Qt::CaseInsensitive) ||
                         ::kp::Q(e.name).contains(text, Qt::CaseInsensitive) ||
                         ::kp::Q(e.RangePath()).contains(text, Qt::CaseInsensitive) ||
                         ::kp::Q(e.description).contains(text, Qt::CaseInsensitive) ||
                         ::kp::Q(e.dpt.text).contains(text, Qt::CaseInsensitive);
      if (!match) continue;
    }
    shown_.push_back(k);
  }
  model_->Reset();
}

void TFImportGroupAddresses::SetChosen(std::size_t row, bool chosen) {
  // `row` is a grid row; rows outside shown_ are ignored.
  if (row >= shown_.size()) return;
  List_GA[shown_[row]].chosen = chosen;
  model_->MarksChanged();
}

void TFImportGroupAddresses::Btn_SelectAllClick() {
  // Only shown rows are touched, and rows already in the table stay unmarked. Entries of unknown
  // type do get marked here.
  for (const std::size_t k : shown_) {
    if (!List_GA[k].inTable) List_GA[k].chosen = true;
  }
  model_->MarksChanged();
}

void TFImportGroupAddresses::Btn_UnselectAllClick() {
  // Clears the marks of shown rows only; hidden rows keep theirs.
  for (const std::size_t k : shown_) List_GA[k].chosen = false;
  model_->MarksChanged();
}

void TFImportGroupAddresses::Btn_OKClick() {
  // The source address must be an individual address, with 0.0.0 allowed, which is the rule
  // ValidateKnxRow applies to Source_Address. On failure the dialog stays open.
  if (CheckKnxAddress(Trim(S(E_SourceAdd->text())), false, true) != 0) {
    dialogs_.Error(this, Q(ga_text::kBadSourceAddress));
    return;
  }
  accept();
}

void TFImportGroupAddresses::Btn_CancelClick() { reject(); }

int TFImportGroupAddresses::Execute() { return dialogs_.ExecModal(*this); }

// Walks all of List_GA, not only the shown rows, so marks on entries hidden by the filters are
// still returned, in read order.
std::vector<GroupAddressEntry> TFImportGroupAddresses::Chosen() const {
  std::vector<GroupAddressEntry> chosen;
  for (const Item& item : List_GA) {
    if (item.chosen) chosen.push_back(item.entry);
  }
  return chosen;
}

// The source address is trimmed, the poll time is taken as typed, and each check box becomes "Y"
// or "N".
GroupAddressRowDefaults TFImportGroupAddresses::Defaults() const {
  GroupAddressRowDefaults defaults;
  defaults.sourceAddress = std::string(Trim(S(E_SourceAdd->text())));
  defaults.apci = S(CB_APCI->currentText());
  defaults.priority = S(CB_Priority->currentText());
  defaults.onCommand = CK_OnCommand->isChecked() ? "Y" : "N";
  defaults.onChange = CK_OnChange->isChecked() ? "Y" : "N";
  defaults.onTimer = CK_OnTimer->isChecked() ? "Y" : "N";
  defaults.pollTime = S(E_PollTime->text());
  return defaults;
}

}  // namespace kp
