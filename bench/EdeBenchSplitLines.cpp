// bench_ede_split_lines EDE_FILE: reads the file and splits it into lines (CR, LF or CR LF), counting those
// that are not blank, and exits; the floor that bench/import-ede.sh sets `kp40318 import-ede` beside.
#include <cstdio>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: bench_ede_split_lines EDE_FILE\n", stderr);
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary | std::ios::ate);
  if (!in) {
    std::fprintf(stderr, "%s: cannot be read\n", argv[1]);
    return 2;
  }
  // The whole file in one read.
  std::string text(static_cast<std::size_t>(in.tellg()), '\0');
  in.seekg(0);
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r' && text[i] != '\n') continue;
    lines.emplace_back(text.data() + start, i - start);
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    start = i + 1;
  }
  if (start < text.size()) lines.emplace_back(text.data() + start, text.size() - start);
  std::size_t filled = 0;
  for (const std::string_view line : lines) filled += line.find_first_not_of(" \t") != std::string_view::npos ? 1 : 0;
  std::printf("%zu lines, %zu not blank\n", lines.size(), filled);
  return 0;
}
