#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "memmap/MemoryMap.h"

namespace kp {

// The picture of the exchange memory that the window draws and `kp40318 memory-map --svg` writes: the 1440
// bytes as a grid of kMapColumns cells per line, each cell coloured by the tables that use its byte, the
// bytes where rows of one table overlap framed in red.
inline constexpr std::uint32_t kMapColumns = 48;
inline constexpr std::uint32_t kMapLines = kExchangeMemoryBytes / kMapColumns;
static_assert(kMapColumns * kMapLines == kExchangeMemoryBytes);

// The colour ("#rrggbb") of a byte by the tables that use it (the usage bits without kOverlapMark), one for
// each combination of the three tables.
std::string_view UsageColour(std::uint8_t usage);
inline constexpr std::string_view kOverlapColour = "#d00000";

// What the cell of `byte` names: "Byte 5: BACnet_Read row 2, KNX_in_Write row 1", or "Byte 5: unused".
std::string ByteDescription(const MemoryMap& map, std::uint32_t byte);

// The picture as a stand-alone SVG document, with a legend and a title per cell naming its rows.
std::string MemoryMapSvg(const MemoryMap& map);

}  // namespace kp
