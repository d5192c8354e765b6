#pragma once

#include <cstddef>
#include <string>

namespace kp::bench {

// An EDE file in the common layout (header, line of mandatory marks on line 7, column titles on line 8)
// with `objects` data lines cycling through the object types the BACnet table knows, CR LF line ends and
// some non-ASCII descriptions.
inline std::string EdeFile(std::size_t objects) {
  static const int kTypes[] = {0, 1, 2, 3, 4, 5, 13, 14, 19, 21, 22, 23, 45, 46, 48};
  std::string text =
      "# Proposal_Engineering-Data-Exchange - B.I.G.-EU;;;;;;;;;;;;;;;\r\n"
      "PROJECT_NAME;Benchmark;;;;;;;;;;;;;;\r\n"
      "VERSION_OF_REFERENCEFILE;1;;;;;;;;;;;;;;\r\n"
      "TIMESTAMP_OF_LAST_CHANGE;19.12.2025;;;;;;;;;;;;;;\r\n"
      "AUTHOR_OF_LAST_CHANGE;Bench;;;;;;;;;;;;;;\r\n"
      "VERSION_OF_LAYOUT;2.2;;;;;;;;;;;;;;\r\n"
      "#mandatory;mandatory;mandatory;mandatory;mandatory;optional;optional;optional;optional;optional;optional;"
      "optional;optional;optional;optional;optional\r\n"
      "# keyname;device obj.-instance;object-name;object-type;object-instance;description;present-value-default;"
      "min-present-value;max-present-value;settable;supports COV;hi-limit;low-limit;state-text-reference;"
      "unit-code;vendor-specific-address\r\n";
  text.reserve(text.size() + objects * 130);
  for (std::size_t i = 0; i < objects; ++i) {
    const std::string n = std::to_string(i);
    const int type = kTypes[i % std::size(kTypes)];
    text += "Building03Room" + n + "Point;10;Point_" + n + ";" + std::to_string(type) + ";" + n +
            ";Raumf\xC3\xBChler Geb\xC3\xA4ude " + n + ";20;0;100;" + (i % 3 == 0 ? "Y" : "") + ";Y;24;18;;62;T1." + n +
            ";\r\n";
  }
  return text;
}

// The text (UTF-8) as UTF-16 LE with a byte-order mark.
inline std::string ToUtf16Le(const std::string& utf8) {
  std::string out = "\xFF\xFE";
  out.reserve(utf8.size() * 2 + 2);
  for (std::size_t i = 0; i < utf8.size();) {
    const auto b = static_cast<unsigned char>(utf8[i]);
    char32_t cp = b;
    std::size_t length = 1;
    if (b >= 0xE0) {
      cp = ((b & 0x0FU) << 12) | ((static_cast<unsigned char>(utf8[i + 1]) & 0x3FU) << 6) |
           (static_cast<unsigned char>(utf8[i + 2]) & 0x3FU);
      length = 3;
    } else if (b >= 0xC0) {
      cp = ((b & 0x1FU) << 6) | (static_cast<unsigned char>(utf8[i + 1]) & 0x3FU);
      length = 2;
    }
    out += static_cast<char>(cp & 0xFF);
    out += static_cast<char>((cp >> 8) & 0xFF);
    i += length;
  }
  return out;
}

}  // namespace kp::bench
