#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>

#include "app/Workspace.h"
#include "table/PointTable.h"
#include "table/TableDocument.h"

namespace kp {

// The default value of every DMX channel (DMX_Default_Values.xml): one row per channel, the k-th Row element
// being channel k, with the value the channel takes by default (0 to 255) and a free mnemonic. The number of
// channels comes from DMX_Num_Channels of ParGen.xml.
struct DmxColumn {
  enum : std::size_t { DefaultValue, Mnemonic, Count };
};

inline constexpr std::size_t kDmxDefaultChannels = 512;
// The most channels a table takes; a larger count in ParGen.xml is no usable count.
inline constexpr std::int32_t kDmxMaxChannels = 65535;
inline constexpr const char* kDmxFileName = "DMX_Default_Values.xml";
inline constexpr const char* kDmxChannelsElement = "DMX_Num_Channels";

// The file in the open configuration (empty while none is open).
std::filesystem::path DmxDefaultValuesPath(const Workspace& workspace);

// The table's columns; its row count is set by the channel count (PointTable::SetRowCount).
const TableSchema& DmxSchema();
// Root DMX_Default_Values, Row elements right under it, the comment "SW_VERSION = 1.001" after the root.
const XmlBinding& DmxBinding();

// The number of channels: DMX_Num_Channels of `parGen` as a number from 1 to kDmxMaxChannels; 512 when the
// file, the element or such a number is missing.
std::size_t DmxChannelCount(const std::filesystem::path& parGen);

// The first failing rule of a channel: the default value must be a number from 0 to 255.
std::optional<RuleError> ValidateDmxRow(RowRef row);
// The first failing channel, with the "Error row " prefix.
std::optional<TableFailure> ValidateDmxDefaultValues(const PointTable& table);

}  // namespace kp
