/*
 * Turns the bytes of a text file into UTF-8. DecodeTextFile chooses by byte-order mark and by
 * validity between passing UTF-8 through, repairing it, decoding UTF-16 of either byte order, and
 * mapping single bytes through Windows-1252. The decoders write non-ASCII code points through
 * AppendUtf8. IsValidUtf8 and RepairUtf8 both skip ASCII runs with SkipAscii and hand each
 * remaining character to ReadUtf8. SplitLines collects what ForEachLine visits.
 */
#include "base/TextDecoding.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <optional>

#include "base/Text.h"

namespace kp {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Windows-1252 code points of the bytes 0x80..0x9F; the five undefined bytes keep their C1 value.
constexpr std::array<char16_t, 32> kCp1252High = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                                  0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                                  0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                                  0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

std::string DecodeUtf16(std::string_view bytes, bool bigEndian) {
  std::string out;
  // Each 2-byte unit yields at most 3 UTF-8 bytes, so 1.5 times the input holds any result; a
  // 4-byte surrogate pair yields 4.
  out.reserve(bytes.size() + bytes.size() / 2);
  const auto unit = [&](std::size_t i) -> char16_t {
    const auto b0 = static_cast<unsigned char>(bytes[i]);
    const auto b1 = static_cast<unsigned char>(bytes[i + 1]);
    return static_cast<char16_t>(bigEndian ? (b0 << 8) | b1 : (b1 << 8) | b0);
  };
  std::size_t i = 0;
  while (i + 1 < bytes.size()) {
    const char16_t u = unit(i);
    i += 2;
    // A high surrogate followed by a low one combines: D83D DE00 gives 0x10000 + (0x3D << 10) +
    // 0x200 = 0x1F600. Without its partner it becomes U+FFFD, and the next unit is read on its
    // own.
    if (u >= 0xD800 && u <= 0xDBFF) {
      if (i + 1 < bytes.size()) {
        const char16_t low = unit(i);
        if (low >= 0xDC00 && low <= 0xDFFF) {
          i += 2;
          AppendUtf8(out, 0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) + (low - 0xDC00));
          continue;
        }
      }
      AppendUtf8(out, kReplacement);
    } else if (u >= 0xDC00 && u <= 0xDFFF) {
      AppendUtf8(out, kReplacement);
    } else {
      AppendUtf8(out, u);
    }
  }
  // An odd trailing byte cannot form a unit, so it becomes one U+FFFD.
  if (i < bytes.size()) AppendUtf8(out, kReplacement);
  return out;
}

std::string DecodeCp1252(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 4);
  for (const char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x80) {
      out.push_back(c);
    } else if (b < 0xA0) {
      // Bytes 0x80..0x9F index the 32-entry table from 0. Bytes from 0xA0 up are taken as the code
      // point of the same value.
      AppendUtf8(out, kCp1252High[b - 0x80]);
    } else {
      AppendUtf8(out, b);
    }
  }
  return out;
}

// The position of the first byte from `i` on that is not ASCII (or the end), eight bytes at a time where it
// can: the bulk of every configuration file is ASCII.
std::size_t SkipAscii(std::string_view bytes, std::size_t i) {
  // Any byte at 0x80 or above has its top bit set, so one AND tests eight bytes. memcpy reads the
  // word with no alignment demand.
  constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;
  while (i + 8 <= bytes.size()) {
    std::uint64_t word = 0;
    std::memcpy(&word, bytes.data() + i, sizeof word);
    if ((word & kHighBits) != 0) break;
    i += 8;
  }
  while (i < bytes.size() && static_cast<unsigned char>(bytes[i]) < 0x80) ++i;
  return i;
}

}  // namespace

void AppendUtf8(std::string& out, char32_t cp) {
  // The code point's range picks the length: U+00E9 gives 0xC0 | (0xE9 >> 6) = 0xC3, then 0x80 |
  // 0x29 = 0xA9.
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

bool IsValidUtf8(std::string_view bytes) {
  std::size_t i = 0;
  while (i < bytes.size()) {
    i = SkipAscii(bytes, i);
    if (i == bytes.size()) break;
    const std::optional<Utf8Char> next = ReadUtf8(bytes, i);
    if (!next) return false;
    i += next->length;
  }
  return true;
}

namespace {

// UTF-8 text whose invalid bytes each become U+FFFD: a file marked as UTF-8 that breaks its mark still gives
// valid UTF-8 inside the program, so what is saved again reads back as itself.
std::string RepairUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  std::size_t i = 0;
  while (i < bytes.size()) {
    const std::size_t ascii = SkipAscii(bytes, i);
    out.append(bytes.substr(i, ascii - i));
    i = ascii;
    if (i == bytes.size()) break;
    // Only the bad lead byte is replaced and stepped over, then reading resumes. E2 82 41 gives
    // U+FFFD twice (E2, then the stray 82) and then "A".
    if (const std::optional<Utf8Char> next = ReadUtf8(bytes, i)) {
      out.append(bytes.substr(i, next->length));
      i += next->length;
    } else {
      AppendUtf8(out, kReplacement);
      ++i;
    }
  }
  return out;
}

}  // namespace

std::string DecodeTextFile(std::string_view bytes) {
  const auto starts = [&](std::string_view mark) { return bytes.substr(0, mark.size()) == mark; };
  // The mark is dropped. Text behind it that is already valid is copied as it is, otherwise it is
  // repaired.
  if (starts("\xEF\xBB\xBF")) {
    const std::string_view text = bytes.substr(3);
    return IsValidUtf8(text) ? std::string(text) : RepairUtf8(text);
  }
  if (starts("\xFF\xFE")) return DecodeUtf16(bytes.substr(2), false);
  if (starts("\xFE\xFF")) return DecodeUtf16(bytes.substr(2), true);
  // Without a mark, valid UTF-8 wins. Windows-1252 is the fallback and cannot fail, since every
  // byte maps to a code point.
  if (IsValidUtf8(bytes)) return std::string(bytes);
  return DecodeCp1252(bytes);
}

std::vector<std::string_view> SplitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  ForEachLine(text, [&lines](std::string_view line) { lines.push_back(line); });
  return lines;
}

}  // namespace kp
