#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace kp {

// Leading and trailing blanks and control characters removed (the trimming used by every editor). Inline:
// the compiler calls it for every value of a configuration.
inline std::string_view Trim(std::string_view text) {
  const auto blank = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

// Letters compared without regard to case, A-Z only: the switches and names of the configuration files
// ("Y", "No", "Read") are plain ASCII, and a letter outside it must match exactly.
inline char UpperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
inline bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (UpperAscii(a[i]) != UpperAscii(b[i])) return false;
  }
  return true;
}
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
