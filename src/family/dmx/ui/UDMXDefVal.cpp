/*
 * Builds the DMX default-value editor on TableEditor. The constructor sets up one grid over a
 * table with the DMX schema and hides the row buttons. The overrides give the base the file path,
 * the sizing done before each load, and the row validation.
 */
#include "family/dmx/ui/UDMXDefVal.h"

#include <QPushButton>

#include "family/dmx/DmxDefaultValues.h"
#include "table/ui/PointGrid.h"

namespace kp {
namespace {

// "DMX Default Value" (2600, 2601), "OK" (2602), "Cancel" (2603); the window has no row buttons.
constexpr TableEditorTexts kDmxTexts{
    .title = TextId{2600}, .description = TextId{2601}, .ok = TextId{2602}, .cancel = TextId{2603}};

}  // namespace

TFDMXDefVal::TFDMXDefVal(AppState& app, Dialogs& dialogs, QWidget* parent)
    : TableEditor(app, dialogs, parent, kDmxTexts), Table(DmxSchema()) {
  setObjectName(QStringLiteral("TFDMXDefVal"));
  resize(475, 337);
  ACG_DMX_Def_Val =
      BuildTables(DmxBinding(), {&Table}, {{.table = &Table, .gridName = "ACG_DMX_Def_Val"}}, CopyPaste::Hidden)
          .front();
  Btn_DelRow->hide();
  Btn_InsRow->hide();
}

std::filesystem::path TFDMXDefVal::TableFile() const { return DmxDefaultValuesPath(app_.workspace); }

void TFDMXDefVal::BeforeLoad() {
  // Sizing runs before the base loads the file, so the table has one row per channel; Reload makes
  // the grid show the new row count.
  Table.SetRowCount(DmxChannelCount(app_.workspace.ParGenPath()));
  ACG_DMX_Def_Val->Reload();
}

std::optional<TableFailure> TFDMXDefVal::ValidateTables() const { return ValidateDmxDefaultValues(Table); }

}  // namespace kp
