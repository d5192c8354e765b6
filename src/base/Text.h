#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace kp {

// Leading and trailing blanks and control characters removed (the trimming used by every editor).
std::string_view Trim(std::string_view text);

// Letters compared without regard to case, A-Z only: the switches and names of the configuration files
// ("Y", "No", "Read") are plain ASCII, and a letter outside it must match exactly.
char UpperAscii(char c);
bool EqualsIgnoreCase(std::string_view a, std::string_view b);
// The order of EqualsIgnoreCase: like std::string_view's, with a-z read as A-Z.
bool LessIgnoreCase(std::string_view a, std::string_view b);

// One character of a UTF-8 text: its code point and the bytes it takes.
struct Utf8Char {
  char32_t code = 0;
  std::size_t length = 0;
};

// The well-formed UTF-8 sequence starting at `pos` (no overlong form, no surrogate, nothing above
// U+10FFFF, not cut short by the end of the text); nothing when the bytes there are not one.
std::optional<Utf8Char> ReadUtf8(std::string_view text, std::size_t pos);

}  // namespace kp
