/*
 * Implements the shared parameter-group window. The private constructor takes the schema, binding
 * and file from a PgnTable, builds the single grid, and keeps the file name and validator to
 * answer TableFile and ValidateTables.
 */
#include "family/nmea/ui/UPgnFrames.h"

#include <utility>

namespace kp {

TFPgnFrames::TFPgnFrames(AppState& app, Dialogs& dialogs, QWidget* parent, const TableEditorTexts& texts,
                         const char* objectName, const char* gridName, const TableSchema& schema,
                         const XmlBinding& binding, const char* file, Validator validate)
    : TableEditor(app, dialogs, parent, texts), Table(schema), file_(file), validate_(std::move(validate)) {
  setObjectName(QString::fromLatin1(objectName));
  resize(1000, 337);
  // There is one spec, so front() is the only grid.
  Grid = BuildTables(binding, {&Table}, {{.table = &Table, .gridName = gridName}}, CopyPaste::Hidden).front();
}

// The declared file name is taken under the project directory.
std::filesystem::path TFPgnFrames::TableFile() const { return app_.workspace.projectDir / file_; }

std::optional<TableFailure> TFPgnFrames::ValidateTables() const { return validate_(Table); }

}  // namespace kp
