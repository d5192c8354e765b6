/*
 * Shows the exchange-memory map in a window. MapCells paints one cell per byte from a MemoryMap it
 * only points to, and reports the byte under the mouse through its hovered and clicked callbacks.
 * TFMemoryMap turns those bytes into byte descriptions and a selected finding. TFMemoryMap owns
 * the map: FormShow loads the configuration's files, and Rebuild builds the map from them or from
 * the tables handed over by SetSource. Rebuild then refills the findings list in the map's finding
 * order, so a list row and a finding share one index. Btn_ArrangeClick rearranges the BACnet rows,
 * in the handed-over tables or in the file, and rebuilds afterwards.
 */
#include "memmap/ui/UMemoryMap.h"

#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <algorithm>

#include "lang/AddedTexts.h"
#include "memmap/Arrange.h"
#include "memmap/MemoryMapPicture.h"

namespace kp {
namespace {

// Takes the text's data and size, so the view need not end in a null, and reads it as UTF-8.
QString QAdded(Added id) {
  return QString::fromUtf8(AddedText(id).data(), static_cast<qsizetype>(AddedText(id).size()));
}

// Parses a colour such as kOverlapColour ("#d00000"); the view's size is passed, so it need not
// end in a null.
QColor ColourOf(std::string_view hex) {
  return QColor::fromString(QLatin1StringView(hex.data(), static_cast<qsizetype>(hex.size())));
}

// The map with its left margin is 8 + 48 × 14 = 680 pixels wide, so the findings list starts 12
// pixels further, at x = 692.
constexpr int kListLeft = 8 + static_cast<int>(kMapColumns) * MapCells::kCell + 12;
constexpr int kListWidth = 460;
// 30 lines of 14 pixels (420) plus 70 for the two labels under the map and the margins: 490.
constexpr int kBodyHeight = static_cast<int>(kMapLines) * MapCells::kCell + 70;

}  // namespace

MapCells::MapCells(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("Img_Map"));
  // Mouse tracking makes move events arrive without a pressed button, which hovering needs.
  setMouseTracking(true);
  // Fixed at 48 × 14 by 30 × 14 pixels (672 × 420), so every point inside the widget maps to a
  // byte.
  setFixedSize(static_cast<int>(kMapColumns) * kCell, static_cast<int>(kMapLines) * kCell);
}

void MapCells::SetMap(const MemoryMap* map) {
  // Only the pointer is kept; TFMemoryMap passes its own member map_, which lives as long as the
  // window. Update schedules the repaint.
  map_ = map;
  update();
}

std::optional<std::uint32_t> MapCells::ByteAt(QPoint point) {
  if (point.x() < 0 || point.y() < 0) return std::nullopt;
  const auto column = static_cast<std::uint32_t>(point.x() / kCell);
  const auto line = static_cast<std::uint32_t>(point.y() / kCell);
  if (column >= kMapColumns || line >= kMapLines) return std::nullopt;
  return line * kMapColumns + column;
}

void MapCells::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  const QColor overlap = ColourOf(kOverlapColour);
  for (std::uint32_t byte = 0; byte < kExchangeMemoryBytes; ++byte) {
    // With no map yet, every byte is drawn as unused (usage 0).
    const std::uint8_t usage = map_ != nullptr ? map_->usage[byte] : 0;
    // Each cell is one pixel smaller than its pitch, which leaves a one-pixel gap between cells;
    // byte 50 is drawn at (28, 14).
    const QRect cell(static_cast<int>(byte % kMapColumns) * kCell, static_cast<int>(byte / kMapColumns) * kCell,
                     kCell - 1, kCell - 1);
    painter.fillRect(cell, ColourOf(UsageColour(usage)));
    // The frame is a 2-pixel pen on the cell shrunk by one pixel on each side, so it stays inside
    // the cell.
    if ((usage & kOverlapMark) != 0) {
      painter.setPen(QPen(overlap, 2));
      painter.drawRect(cell.adjusted(1, 1, -1, -1));
    }
  }
}

void MapCells::mouseMoveEvent(QMouseEvent* event) {
  // Either callback may be unset; the event still goes on to QWidget.
  if (const std::optional<std::uint32_t> byte = ByteAt(event->position().toPoint()); byte && hovered) hovered(*byte);
  QWidget::mouseMoveEvent(event);
}

void MapCells::mousePressEvent(QMouseEvent* event) {
  if (const std::optional<std::uint32_t> byte = ByteAt(event->position().toPoint()); byte && clicked) clicked(*byte);
  QWidget::mousePressEvent(event);
}

TFMemoryMap::TFMemoryMap(AppState& app, Dialogs& dialogs, QWidget* parent) : TFForm(app, dialogs, parent) {
  setObjectName(QStringLiteral("TFMemoryMap"));
  // Width is the list's right edge plus 8 (692 + 460 + 8 = 1160); height is the body plus the room
  // above and below it (48 + 490 + 41 = 579).
  resize(kListLeft + kListWidth + 8, 48 + kBodyHeight + 41);

  Img_Map = new MapCells(Body());
  Img_Map->move(8, 8);
  Img_Map->hovered = [this](std::uint32_t byte) { Img_MapHover(byte); };
  Img_Map->clicked = [this](std::uint32_t byte) { Img_MapClick(byte); };

  L_Byte = new QLabel(Body());
  L_Byte->setObjectName(QStringLiteral("L_Byte"));
  L_Byte->setGeometry(8, 8 + Img_Map->height() + 6, Img_Map->width(), 18);
  L_Summary = new QLabel(Body());
  L_Summary->setObjectName(QStringLiteral("L_Summary"));
  L_Summary->setGeometry(8, 8 + Img_Map->height() + 28, Img_Map->width(), 18);

  LB_Findings = new QListWidget(Body());
  LB_Findings->setObjectName(QStringLiteral("LB_Findings"));
  LB_Findings->setGeometry(kListLeft, 8, kListWidth, kBodyHeight - 16);
  connect(LB_Findings, &QListWidget::itemClicked, this,
          [this](QListWidgetItem* item) { LB_FindingsClick(LB_Findings->row(item)); });

  Btn_Close = PanelButton("Btn_Close", 16);
  connect(Btn_Close, &QPushButton::clicked, this, &QDialog::reject);
  Btn_Arrange = PanelButton("Btn_Arrange", 134);
  connect(Btn_Arrange, &QPushButton::clicked, this, &TFMemoryMap::Btn_ArrangeClick);
  CB_Separate = new QCheckBox(ButtonPanel());
  CB_Separate->setObjectName(QStringLiteral("CB_Separate"));
  CB_Separate->setGeometry(256, 6, 260, 28);
  TFMemoryMap::Set_Lang();
}

void TFMemoryMap::Set_Lang() {
  setWindowTitle(QAdded(Added::MemoryMapTitle));
  L_SW_Desc->setText(QAdded(Added::MemoryMapTitle));
  Btn_Close->setText(QAdded(Added::MemoryMapClose));
  Btn_Arrange->setText(QAdded(Added::MemoryMapArrange));
  CB_Separate->setText(QAdded(Added::MemoryMapSeparate));
  LB_Findings->setToolTip(QAdded(Added::MemoryMapFindings));
}

void TFMemoryMap::SetSource(BacnetAccessTable* bacnet, const PointTable* knx) {
  bacnetSource_ = bacnet;
  knxSource_ = knx;
}

void TFMemoryMap::FormShow() {
  // Each opening starts unchanged, so BacnetChanged reports only what Arrange BACnet does from
  // here on.
  bacnetChanged_ = false;
  // Emptied before the load so that the loop below sees only this load's errors.
  files_.errors.clear();
  LoadConfigurationTables(app_.workspace.projectDir, files_);
  for (const LoadError& error : files_.errors) {
    // A table window that hands over its own table has shown its file's fault already.
    const bool handedOver = (bacnetSource_ != nullptr && error.file == app_.workspace.BACnetAccessPath()) ||
                            (knxSource_ != nullptr && error.file == app_.workspace.KnxAccessPath());
    if (!handedOver) dialogs_.Error(this, Q(error.Message()));
  }
  // The label may still name a byte of the previous opening's map.
  L_Byte->clear();
  Rebuild();
}

void TFMemoryMap::Rebuild() {
  // The file tables come first, and each handed-over table replaces its file's, so the map shows
  // an open window's unsaved rows.
  MapTables tables = files_.Tables();
  if (bacnetSource_ != nullptr) {
    tables.bacnetRead = &bacnetSource_->read;
    tables.bacnetWrite = &bacnetSource_->write;
  }
  if (knxSource_ != nullptr) tables.knx = knxSource_;
  // map_ is assigned in place, so the pointer the cells keep stays valid across rebuilds; SetMap
  // also triggers the repaint.
  map_ = BuildMemoryMap(tables);
  Img_Map->SetMap(&map_);

  LB_Findings->clear();
  for (const Finding& finding : map_.findings) {
    auto* item = new QListWidgetItem(Q(FindingLine(finding)), LB_Findings);
    if (finding.kind == FindingKind::Overlap || finding.kind == FindingKind::BeyondLimit) {
      item->setForeground(ColourOf(kOverlapColour));
    }
  }
  // Used counts every byte with any usage bit set, overlaps counts only Overlap findings, and
  // rows.size() is the number of rows in the map.
  const auto used = std::count_if(map_.usage.begin(), map_.usage.end(), [](std::uint8_t usage) { return usage != 0; });
  const auto overlaps = std::count_if(map_.findings.begin(), map_.findings.end(),
                                      [](const Finding& finding) { return finding.kind == FindingKind::Overlap; });
  L_Summary->setText(Q(AddedText(Added::MemoryMapSummary, map_.rows.size(), used, overlaps)));
}

void TFMemoryMap::LB_FindingsClick(int index) {
  // Guards against an index outside the findings, such as the -1 that QListWidget::row gives for
  // an item not in the list.
  if (index < 0 || static_cast<std::size_t>(index) >= map_.findings.size()) return;
  const Finding& finding = map_.findings[static_cast<std::size_t>(index)];
  // A finding whose first byte lies beyond the memory is described as byte 0 instead, so
  // ByteDescription always gets a byte inside the memory.
  L_Byte->setText(Q(ByteDescription(map_, finding.firstByte < kExchangeMemoryBytes ? finding.firstByte : 0)));
  if (showRow) showRow(finding.row);
}

void TFMemoryMap::Img_MapHover(std::uint32_t byte) {
  const QString text = Q(ByteDescription(map_, byte));
  // The same text goes to the tooltip and to the label under the map.
  Img_Map->setToolTip(text);
  L_Byte->setText(text);
}

void TFMemoryMap::Img_MapClick(std::uint32_t byte) {
  L_Byte->setText(Q(ByteDescription(map_, byte)));
  // The first finding about a row at this byte becomes the current one in the list.
  const std::vector<MapRowId> rows = map_.RowsAt(byte);
  for (std::size_t i = 0; i < map_.findings.size(); ++i) {
    // When no finding concerns these rows, the list's current row stays as it was.
    if (std::find(rows.begin(), rows.end(), map_.findings[i].row) != rows.end()) {
      LB_Findings->setCurrentRow(static_cast<int>(i));
      break;
    }
  }
}

void TFMemoryMap::Btn_ArrangeClick() {
  // Separate read/write follows the check box's state at the moment of the click.
  const ArrangeOptions options{.separateReadWrite = CB_Separate->isChecked()};
  std::string lines;
  // Each line is added after a newline, so the question reads: its text, an empty line, then one
  // moved row per line.
  const auto listed = [&lines](const Arrangement& arrangement) {
    for (const std::string& line : ArrangementLines(arrangement)) lines += "\n" + line;
  };

  if (bacnetSource_ != nullptr) {
    // The BACnet window's own tables: arranged on a copy, taken over after the question.
    BacnetAccessTable arranged = *bacnetSource_;
    const Arrangement arrangement = ArrangeBacnet(arranged, options);
    // When nothing moved, nothing is asked and the tables stay as they were.
    if (!arrangement.Changed()) {
      dialogs_.Information(this, QAdded(Added::MemoryMapNothingMoved));
      return;
    }
    listed(arrangement);
    // "Set BACnet Access" (600), the window whose OK saves them.
    const std::string question =
        AddedText(Added::MemoryMapArrangeInWindowQuestion, arrangement.moved.size(), Text(600)) + "\n" + lines;
    // A no leaves the handed-over tables untouched, since only the copy was arranged.
    if (!dialogs_.Question(this, Q(question))) {
      return;
    }
    // Only the read and write tables are taken over. bacnetChanged_ tells the opener that its
    // tables now differ, and the rebuild shows the new Positions.
    bacnetSource_->read = arranged.read;
    bacnetSource_->write = arranged.write;
    bacnetChanged_ = true;
    Rebuild();
    return;
  }

  // A first run with false gives the plan to ask about. After a yes the file is arranged again
  // with true, from the file as it is then, and that result is not compared with the plan.
  const FileArrangement planned = ArrangeBacnetFile(app_.workspace.projectDir, options, false);
  if (planned.loadError) {
    dialogs_.Error(this, Q(planned.loadError->Message()));
    return;
  }
  if (!planned.arrangement.Changed()) {
    dialogs_.Information(this, QAdded(Added::MemoryMapNothingMoved));
    return;
  }
  listed(planned.arrangement);
  const std::string file = app_.workspace.BACnetAccessPath().filename().string();
  if (!dialogs_.Question(
          this, Q(AddedText(Added::MemoryMapArrangeQuestion, planned.arrangement.moved.size(), file) + "\n" + lines))) {
    return;
  }
  const FileArrangement done = ArrangeBacnetFile(app_.workspace.projectDir, options, true);
  // A write failure is reported, yet the files are still reloaded so the map shows what the file
  // now holds.
  if (done.notWritten) dialogs_.Error(this, Q(*done.notWritten));
  files_.errors.clear();
  LoadConfigurationTables(app_.workspace.projectDir, files_);
  Rebuild();
}

}  // namespace kp
