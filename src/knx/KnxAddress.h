#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace kp {

// KNX address forms (blanks around each part are ignored):
//   individual address  area.line.device   area 0..15, line 0..15, device 0..255
//   group address       main/middle/sub    main 0..31, middle 0..7, sub 0..255
//                       main/sub           main 0..31, sub 0..2047
//   either kind         a plain number     1..65535
// Parts and plain numbers are read with the program's number rule.

// 0 when `text` is a valid address of the asked kind, 1 when it is not. `group` asks for a group address,
// otherwise an individual address; `allowZero` accepts the individual address 0.0.0 (it has no effect on
// group addresses, which are never all zero). Callers pass the text trimmed.
int CheckKnxAddress(std::string_view text, bool group, bool allowZero);

// True when `text` contains no "." (an empty text too): it is then read as a group address.
bool IsKnxGroupAddress(std::string_view text);

// The application service of a telegram: "WRITE" 128 (group value write), "READ" 0 (group value read),
// compared upper-cased; any other text read as a number, 0 when it is not one.
std::int32_t KnxApciCode(std::string_view text);

// The KNX priority bits: "SYSTEM" 0, "NORMAL" 1, "URGENT" 2, "LOW" 3 (upper-cased); anything else 2.
std::int32_t KnxPriorityCode(std::string_view text);

// The data conversions in list order; a conversion's code is its position times 0x1000 (bits 12..15 of
// the point's flag word).
inline constexpr std::array<std::string_view, 10> kKnxFormats = {"None",
                                                                 "Swap16",
                                                                 "Swap32",
                                                                 "Swap All",
                                                                 "Int to Float",
                                                                 "Float to Int",
                                                                 "Float16 to Float32",
                                                                 "Float16 to Int",
                                                                 "Float16 to Int * 10",
                                                                 "Float16 to Int * 100"};

// The code of a conversion text compared upper-cased; 0 for a text outside the list.
std::int32_t KnxFormatCode(std::string_view text);

// The priorities as the table offers and accepts them (exact spelling).
inline constexpr std::array<std::string_view, 4> kKnxPriorities = {"System", "Urgent", "Normal", "Low"};

}  // namespace kp
