#pragma once

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace kp::test {

// The lines of a generated text, split at `end` (the text must end with it).
inline std::vector<std::string> SplitLines(std::string_view text, std::string_view end) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t at = text.find(end); at != std::string_view::npos; at = text.find(end, start)) {
    lines.emplace_back(text.substr(start, at - start));
    start = at + end.size();
  }
  if (start != text.size()) lines.emplace_back(text.substr(start));
  return lines;
}

// The lines from `header` to the first empty line after it (without it); empty when the header is missing.
inline std::vector<std::string> Block(const std::vector<std::string>& lines, std::string_view header) {
  auto first = std::ranges::find(lines, header);
  if (first == lines.end()) return {};
  return {first, std::find(first, lines.end(), std::string())};
}

inline bool Contains(const std::vector<std::string>& lines, std::string_view line) {
  return std::ranges::find(lines, line) != lines.end();
}

}  // namespace kp::test
