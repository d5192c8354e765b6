/*
 * Describes the DMX default-value table to the generic table machinery: its file path, column
 * schema, XML binding, channel count and row rule. The schema and the binding are built once, as
 * function-local statics, and every caller shares them. The channel count read from ParGen decides
 * how many rows the table gets before the file is loaded.
 */
#include "family/dmx/DmxDefaultValues.h"

#include "base/NumberRule.h"
#include "params/ParGen.h"

namespace kp {

std::filesystem::path DmxDefaultValuesPath(const Workspace& workspace) {
  // Returning empty here, instead of the bare relative file name that joining an empty directory
  // would give, lets callers tell that no configuration is open.
  return workspace.projectDir.empty() ? std::filesystem::path{} : workspace.projectDir / kDmxFileName;
}

const TableSchema& DmxSchema() {
  static const TableSchema schema{.rows = kDmxDefaultChannels,
                                  .keyColumn = kNoKey,
                                  .numberHeader = TextId{2604},
                                  .numberWidth = 100,
                                  .rowMessage = TextId{2607},
                                  .columns = {
                                      {.header = TextId{2605},
                                       .attribute = "Default_Value",
                                       .missing = Missing::Value("0"),
                                       .width = 100,
                                       .newRow = "0"},
                                      {.header = TextId{2606}, .attribute = "Mnemonic", .width = 250},
                                  }};
  return schema;
}

const XmlBinding& DmxBinding() {
  static const XmlBinding binding{.root = "DMX_Default_Values",
                                  .sections = {{.element = "", .required = false}},
                                  .rowElement = "Row",
                                  .comment = "SW_VERSION = 1.001"};
  return binding;
}

std::size_t DmxChannelCount(const std::filesystem::path& parGen) {
  const std::optional<std::string> text = ParGenElement(parGen, kDmxChannelsElement);
  if (!text) return kDmxDefaultChannels;
  const std::optional<std::int32_t> count = ParseNumber(*text);
  // Unreadable text and out-of-range counts both fall back to 512: "0" or "70000" give 512, while
  // "24" gives 24 rows.
  if (!count || *count < 1 || *count > kDmxMaxChannels) return kDmxDefaultChannels;
  return static_cast<std::size_t>(*count);
}

std::optional<RuleError> ValidateDmxRow(RowRef row) {
  const std::optional<std::int32_t> value = ParseNumber(row[DmxColumn::DefaultValue]);
  // Text that ParseNumber cannot read fails just like an out-of-range number: "256" and "-1" fail,
  // "255" passes.
  if (!value || *value < 0 || *value > 255) return RuleError{TextId{2608}, {}};
  return std::nullopt;
}

std::optional<TableFailure> ValidateDmxDefaultValues(const PointTable& table) {
  return ValidateTables({{&table, ValidateDmxRow}});
}

}  // namespace kp
