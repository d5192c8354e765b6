#pragma once

#include <filesystem>
#include <functional>
#include <optional>

#include "family/nmea/PgnTables.h"
#include "table/ui/TableEditor.h"

namespace kp {

class PointGrid;

// The frame of the parameter-group table windows of NMEA 2000 and J1939 (receive and transmit): one grid of
// 250 rows over a declared table, its file in the open configuration, reset and loaded at every opening; OK
// validates up to the first row without a PGN and saves; Cancel drops the edits; Insert Row and Delete Row
// act on the current row. Each window is this frame with its declaration and texts.
class TFPgnFrames : public TableEditor {
  Q_OBJECT

 public:
  PointTable Table;  // the cells of the grid
  PointGrid* Grid;

 protected:
  using Validator = std::function<std::optional<TableFailure>(const PointTable&)>;

  template <typename Declaration>
  TFPgnFrames(AppState& app, Dialogs& dialogs, QWidget* parent, const TableEditorTexts& texts, const char* objectName,
              const char* gridName, const PgnTable<Declaration>& table, Validator validate)
      : TFPgnFrames(app, dialogs, parent, texts, objectName, gridName, table.schema, table.binding,
                    table.declaration.file, std::move(validate)) {}

  std::filesystem::path TableFile() const override;
  std::optional<TableFailure> ValidateTables() const override;

 private:
  TFPgnFrames(AppState& app, Dialogs& dialogs, QWidget* parent, const TableEditorTexts& texts, const char* objectName,
              const char* gridName, const TableSchema& schema, const XmlBinding& binding, const char* file,
              Validator validate);

  const char* file_;
  Validator validate_;
};

}  // namespace kp
