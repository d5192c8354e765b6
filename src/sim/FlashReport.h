#pragma once

// What a converter's flash holds, in an engineer's terms: the firmware's status record, and the
// configuration decoded from Bank 1 at 0x68000 and Bank 2 at 0x59800 by the compiler's inspector.

#include <cstdint>
#include <iosfwd>
#include <span>

namespace kp::sim {

inline constexpr std::uint32_t kFirmwareCssAddress = 0x78100;
inline constexpr std::uint32_t kBank1Address = 0x68000;
inline constexpr std::uint32_t kBank2Address = 0x59800;

// Writes the report of a whole flash (512 KiB) to `out`.
void PrintFlashReport(std::ostream& out, std::span<const std::uint8_t> flash);

}  // namespace kp::sim
