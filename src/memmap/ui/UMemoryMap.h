#pragma once

#include <QWidget>
#include <cstdint>
#include <functional>
#include <optional>

#include "app/ui/TFForm.h"
#include "memmap/MemoryMap.h"

class QCheckBox;
class QLabel;
class QListWidget;
class QPushButton;

namespace kp {

// The picture of the 1440 bytes: one cell per byte, kMapColumns to a line, coloured by the tables that use
// the byte (UsageColour), overlaps framed in red. Hovering a cell names its rows in the tooltip and in the
// window's label; a click names them too.
class MapCells : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kCell = 14;

  explicit MapCells(QWidget* parent = nullptr);

  void SetMap(const MemoryMap* map);
  // The byte under a point of the widget, or nothing between or beyond the cells.
  static std::optional<std::uint32_t> ByteAt(QPoint point);

  std::function<void(std::uint32_t)> hovered;
  std::function<void(std::uint32_t)> clicked;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  const MemoryMap* map_ = nullptr;
};

// "Exchange Memory Map": a view of where the rows of the BACnet and KNX tables lie in the converter's
// exchange memory, with the list of findings. It reads the configuration's files at each opening; a table
// window that opens it hands over its own table instead (SetSource), so the map shows the rows as that window
// holds them. A click on a finding asks `showRow` to select that row in its table window. Arrange BACnet
// gives the BACnet rows Positions without overlaps after a question: in the BACnet window's own tables when
// it handed them over (its OK saves them), else in BACnet_Master_Access.xml, written through the table
// document. Nothing else is ever written.
class TFMemoryMap : public TFForm {
  Q_OBJECT

 public:
  TFMemoryMap(AppState& app, Dialogs& dialogs, QWidget* parent = nullptr);

  void FormShow() override;
  void Set_Lang() override;

  // Tables of an open table window to show instead of their file (nullptr: the file). The tables must
  // outlive the window's next opening.
  void SetSource(BacnetAccessTable* bacnet, const PointTable* knx);

  void LB_FindingsClick(int index);
  void Btn_ArrangeClick();
  void Img_MapHover(std::uint32_t byte);
  void Img_MapClick(std::uint32_t byte);

  const MemoryMap& Map() const { return map_; }
  // True when Arrange BACnet changed the handed-over BACnet tables during the last opening.
  bool BacnetChanged() const { return bacnetChanged_; }

  // Selects a row in its table window; set by whoever opens the map.
  std::function<void(MapRowId)> showRow;

  MapCells* Img_Map;
  QListWidget* LB_Findings;
  QLabel* L_Byte;
  QLabel* L_Summary;
  QCheckBox* CB_Separate;
  QPushButton* Btn_Arrange;
  QPushButton* Btn_Close;

 private:
  void Rebuild();

  BacnetAccessTable* bacnetSource_ = nullptr;
  const PointTable* knxSource_ = nullptr;
  ConfigurationTables files_;
  MemoryMap map_;
  bool bacnetChanged_ = false;
};

}  // namespace kp
