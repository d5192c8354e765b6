#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kp {

// Decodes a text file's bytes into UTF-8: a byte-order mark selects UTF-8, UTF-16 LE or UTF-16 BE; without
// one the bytes are taken as UTF-8 when they are valid UTF-8, else as Windows-1252. Unpaired surrogates, a
// dangling odd byte and each byte that breaks a UTF-8 mark's promise become U+FFFD, so the result is always
// valid UTF-8. Linear in the size of the input.
std::string DecodeTextFile(std::string_view bytes);

// True when `bytes` is well-formed UTF-8 (no overlong forms, no surrogates, nothing above U+10FFFF).
bool IsValidUtf8(std::string_view bytes);

// Splits text into lines ended by CR LF, LF or CR. A final line without an ending is kept; an ending at the
// very end does not make an extra empty line. The views point into `text`.
std::vector<std::string_view> SplitLines(std::string_view text);

// Calls `visit` with each line of `text` as SplitLines gives them, without holding them all at once.
template <typename Visit>
void ForEachLine(std::string_view text, Visit&& visit) {
  std::size_t start = 0;
  std::size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (c == '\r' || c == '\n') {
      visit(text.substr(start, i - start));
      i += (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ? 2 : 1;
      start = i;
    } else {
      ++i;
    }
  }
  if (start < text.size()) visit(text.substr(start));
}

// Appends the UTF-8 form of a code point.
void AppendUtf8(std::string& out, char32_t cp);

}  // namespace kp
