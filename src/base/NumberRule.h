#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "base/Text.h"

namespace kp {

// The one text-to-integer rule of the program: leading blanks are skipped, then an optional "-" or "+",
// then decimal digits, or hexadecimal digits after "$", "x", "X", "0x" or "0X", running to the end of the
// text. Anything else (empty text, a sign or prefix without digits, trailing blanks, other characters, a
// decimal value outside the signed 32-bit range, more than eight significant hexadecimal digits) is not a
// number. Eight hexadecimal digits may set the sign bit: "$FFFFFFFF" is -1.
std::optional<std::int32_t> ParseNumber(std::string_view text);

// ParseNumber, or `fallback` when the text is not a number.
std::int32_t NumberOr(std::string_view text, std::int32_t fallback);

// True when the text is a number by the rule within [low, high]: the range check of every table rule.
inline bool NumberInRange(std::string_view text, std::int32_t low, std::int32_t high) {
  const std::optional<std::int32_t> value = ParseNumber(text);
  return value && *value >= low && *value <= high;
}

}  // namespace kp
