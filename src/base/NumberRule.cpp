/*
 * Turns text into a signed 32-bit integer by the program's single number rule: skip leading
 * blanks, read a sign and an optional hexadecimal prefix, then take digits up to the end of the
 * text. Any stray character or out-of-range value gives nothing.
 */
#include "base/NumberRule.h"

namespace kp {
namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::optional<std::int32_t> ParseNumber(std::string_view text) {
  const char* p = text.data();
  const char* const end = p + text.size();
  while (p != end && *p == ' ') ++p;
  bool negative = false;
  if (p != end && (*p == '-' || *p == '+')) {
    negative = *p == '-';
    ++p;
  }
  bool hex = false;
  if (p != end && (*p == '$' || *p == 'x' || *p == 'X')) {
    hex = true;
    ++p;
  } else if (end - p >= 2 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
    hex = true;
    p += 2;
  }
  if (p == end) return std::nullopt;

  if (hex) {
    std::uint32_t value = 0;
    int significant = 0;
    for (; p != end; ++p) {
      const int digit = HexDigit(*p);
      if (digit < 0) return std::nullopt;
      if (significant > 0 || digit != 0) ++significant;
      // Leading zeros are not counted, so "0x000000FF" passes as 255. "$100000000" fails at its
      // ninth digit, before the shift would drop a digit.
      if (significant > 8) return std::nullopt;
      value = (value << 4) | static_cast<std::uint32_t>(digit);
    }
    // Negation wraps modulo 2^32, so "-$1" gives 0xFFFFFFFF, which is read back as -1.
    if (negative) value = 0U - value;
    return static_cast<std::int32_t>(value);
  }

  std::int64_t value = 0;
  // The negative limit is one larger, so "-2147483648" reaches the 32-bit minimum. Checking after
  // each digit keeps the 64-bit sum far from overflow.
  const std::int64_t limit = negative ? 2147483648LL : 2147483647LL;
  for (; p != end; ++p) {
    const auto digit = static_cast<unsigned>(static_cast<unsigned char>(*p)) - unsigned{'0'};
    if (digit > 9) return std::nullopt;
    value = value * 10 + digit;
    if (value > limit) return std::nullopt;
  }
  return static_cast<std::int32_t>(negative ? -value : value);
}

std::int32_t NumberOr(std::string_view text, std::int32_t fallback) { return ParseNumber(text).value_or(fallback); }

}  // namespace kp
