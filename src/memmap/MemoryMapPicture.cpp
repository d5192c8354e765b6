/*
 * Draws the map's usage array as an SVG grid of kMapColumns cells per line, one square per byte of
 * the exchange memory. Each square is coloured by the tables that use the byte and framed thicker
 * in kOverlapColour where two rows of a table overlap. A used square carries a title naming the
 * rows. Byte numbers run down the left and a legend sits below the grid. Every text taken from
 * AddedText is escaped before it goes into the markup.
 */
#include "memmap/MemoryMapPicture.h"

#include <fmt/format.h>

#include <array>
#include <vector>

#include "lang/AddedTexts.h"

namespace kp {
namespace {

constexpr int kCell = 14;    // pixels per cell
constexpr int kMargin = 40;  // room for the byte numbers on the left and the legend below

// Text for an XML attribute or element: the five characters XML reserves written as references.
std::string Escaped(std::string_view text) {
  std::string out;
  // The output is at least as long as the input.
  out.reserve(text.size());
  for (const char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&apos;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

}  // namespace

std::string_view UsageColour(std::uint8_t usage) {
  // none, read, write, read+write, KNX, read+KNX, write+KNX, all three
  static constexpr std::array<std::string_view, 8> kColours = {"#f2f2f2", "#5b9bd5", "#70ad47", "#44a0a0",
                                                               "#ed7d31", "#9e6fb8", "#c9a227", "#7f7f7f"};
  // The low three bits are the three UsageBit values, so the mask drops kOverlapMark and gives an
  // index from 0 to 7. A byte used by read and KNX, 0x01 | 0x04 = 5, takes entry 5, and 0x85 with
  // the overlap mark gives 5 as well.
  return kColours[usage & 0x07U];
}

std::string ByteDescription(const MemoryMap& map, std::uint32_t byte) {
  // An unused byte gets its own text; otherwise the rows are joined with commas in the order of
  // map.rows.
  const std::vector<MapRowId> rows = map.RowsAt(byte);
  if (rows.empty()) return AddedText(Added::MemoryMapByteUnused, byte);
  std::string names;
  for (const MapRowId& id : rows) {
    if (!names.empty()) names += ", ";
    names += AddedText(Added::MemoryMapRow, MapTableName(id.table), id.row);
  }
  return AddedText(Added::MemoryMapByteRows, byte, names);
}

std::string MemoryMapSvg(const MemoryMap& map) {
  // The width is the left margin, the grid and 8 pixels of padding; the height is 8 pixels above,
  // the grid, the margin for the legend and 8 pixels below.
  const int width = kMargin + static_cast<int>(kMapColumns) * kCell + 8;
  const int gridHeight = static_cast<int>(kMapLines) * kCell;
  const int height = 8 + gridHeight + kMargin + 8;
  std::string svg = fmt::format(
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"{0}\" height=\"{1}\" viewBox=\"0 0 {0} {1}\" "
      "font-family=\"sans-serif\" font-size=\"9\">\n<title>{2}</title>\n",
      width, height, Escaped(AddedText(Added::MemoryMapTitle)));

  // The number of the first byte of each line.
  for (std::uint32_t line = 0; line < kMapLines; ++line) {
    // The baseline lies 10 pixels into the cell line, and the label is the line's first byte, line
    // × kMapColumns.
    svg +=
        fmt::format("<text x=\"2\" y=\"{}\">{}</text>\n", 8 + static_cast<int>(line) * kCell + 10, line * kMapColumns);
  }
  for (std::uint32_t byte = 0; byte < kExchangeMemoryBytes; ++byte) {
    // Byte b sits in column b % kMapColumns of line b / kMapColumns, so byte kMapColumns + 2 is
    // the third cell of the second line.
    const int x = kMargin + static_cast<int>(byte % kMapColumns) * kCell;
    const int y = 8 + static_cast<int>(byte / kMapColumns) * kCell;
    const std::uint8_t usage = map.usage[byte];
    const bool overlap = (usage & kOverlapMark) != 0;
    svg += fmt::format(R"(<rect x="{}" y="{}" width="{}" height="{}" fill="{}" stroke="{}" stroke-width="{}">)", x, y,
                       kCell - 1, kCell - 1, UsageColour(usage), overlap ? kOverlapColour : "#ffffff", overlap ? 2 : 1);
    // Only used bytes get a tooltip; a title inside the rect is shown on hover.
    if (usage != 0) svg += fmt::format("<title>{}</title>", Escaped(ByteDescription(map, byte)));
    svg += "</rect>\n";
  }

  // The legend: one swatch per table and the overlap frame.
  const int legendY = 8 + gridHeight + 12;
  const std::array<std::pair<std::uint8_t, std::string_view>, 3> tables = {
      std::pair{UsageBit(MapTable::BacnetRead), MapTableName(MapTable::BacnetRead)},
      std::pair{UsageBit(MapTable::BacnetWrite), MapTableName(MapTable::BacnetWrite)},
      std::pair{UsageBit(MapTable::Knx), MapTableName(MapTable::Knx)}};
  int x = kMargin;
  for (const auto& [bit, name] : tables) {
    svg += fmt::format(
        "<rect x=\"{}\" y=\"{}\" width=\"12\" height=\"12\" fill=\"{}\"/>"
        "<text x=\"{}\" y=\"{}\">{}</text>\n",
        x, legendY, UsageColour(bit), x + 16, legendY + 10, Escaped(name));
    // Legend entries stand 130 pixels apart, and the overlap swatch follows the three table
    // swatches at the next step.
    x += 130;
  }
  svg += fmt::format(
      "<rect x=\"{}\" y=\"{}\" width=\"12\" height=\"12\" fill=\"#ffffff\" stroke=\"{}\" "
      "stroke-width=\"2\"/><text x=\"{}\" y=\"{}\">{}</text>\n",
      x, legendY, kOverlapColour, x + 16, legendY + 10, Escaped(AddedText(Added::MemoryMapLegendOverlap)));
  svg += "</svg>\n";
  return svg;
}

}  // namespace kp
