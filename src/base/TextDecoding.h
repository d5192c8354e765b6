#pragma once

#include <cstring>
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
  // Line ends are found with memchr rather than byte by byte: lines of the files read here are tens to hundreds
  // of bytes long, and looking at each byte would cost more than the rest of reading them.
  const char* const begin = text.data();
  const char* const end = begin + text.size();
  const char* start = begin;
  const char* lf = nullptr;  // the next LF at or after `start`, or nullptr when there is none
  bool lfKnown = false;      // whether `lf` was looked up (once none is found, none will be)
  while (start < end) {
    if (!lfKnown || (lf != nullptr && lf < start)) {
      lf = static_cast<const char*>(std::memchr(start, '\n', static_cast<std::size_t>(end - start)));
      lfKnown = true;
    }
    const char* const stop = lf != nullptr ? lf : end;
    const auto* cr = static_cast<const char*>(std::memchr(start, '\r', static_cast<std::size_t>(stop - start)));
    if (cr != nullptr) {
      visit(std::string_view(start, static_cast<std::size_t>(cr - start)));
      start = cr + 1;
      if (start < end && *start == '\n') ++start;
    } else if (lf != nullptr) {
      visit(std::string_view(start, static_cast<std::size_t>(lf - start)));
      start = lf + 1;
    } else {
      visit(std::string_view(start, static_cast<std::size_t>(end - start)));
      start = end;
    }
  }
}

// Appends the UTF-8 form of a code point.
void AppendUtf8(std::string& out, char32_t cp);

}  // namespace kp
