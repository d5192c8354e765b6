#pragma once

// Rows and EDE texts shared by the BACnet table tests.

#include <cstddef>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "table/PointTable.h"

namespace kp::test {

using Cells = std::vector<std::string>;

// A valid enabled read row: the Present Value of Analog Input 3 of 192.168.1.20, four bytes at position 0.
inline const Cells kBacnetReadRow = {
    "Y", "192.168.1.20", "Analog Input", "3", "Present Value (85)", "4", "N", "", "", "", "1000", "0", "0",
    "0", "Temp - Room 1"};
// A valid enabled write row: the Present Value of Analog Output 7, a Real of four bytes at position 4.
inline const Cells kBacnetWriteRow = {"Y",
                                      "192.168.1.20",
                                      "Analog Output",
                                      "Real",
                                      "7",
                                      "Present Value (85)",
                                      "0",
                                      "4",
                                      "N",
                                      "",
                                      "",
                                      "",
                                      "N",
                                      "N",
                                      "",
                                      "0",
                                      "4",
                                      "0",
                                      "Valve"};

// `cells` with some of them replaced: {{column, text}, ...}.
inline Cells With(Cells cells, std::initializer_list<std::pair<std::size_t, const char*>> changes) {
  for (const auto& [column, text] : changes) cells[column] = text;
  return cells;
}

inline void SetRow(PointTable& table, std::size_t row, const Cells& cells) {
  for (std::size_t c = 0; c < cells.size(); ++c) table.SetCell(row, c, cells[c]);
}

inline Cells RowOf(const PointTable& table, std::size_t row) {
  Cells cells;
  for (std::size_t c = 0; c < table.ColumnCount(); ++c) cells.push_back(table.Cell(row, c));
  return cells;
}

// The first eight lines of an EDE file as device makers write them: the data starts on the next line.
inline const std::string kEdeHeader =
    "# Engineering-Data-Exchange;;;;;;;;;;;;;;;\n"
    "PROJECT_NAME;Plant;;;;;;;;;;;;;;\n"
    "VERSION_OF_REFERENCEFILE;1;;;;;;;;;;;;;;\n"
    "TIMESTAMP_OF_LAST_CHANGE;19.12.2025;;;;;;;;;;;;;;\n"
    "AUTHOR_OF_LAST_CHANGE;Tester;;;;;;;;;;;;;;\n"
    "VERSION_OF_LAYOUT;2.2;;;;;;;;;;;;;;\n"
    "#mandatory;mandatory;mandatory;mandatory;mandatory;optional;optional;optional;optional;optional;optional;"
    "optional;optional;optional;optional;optional\n"
    "# keyname;device obj.-instance;object-name;object-type;object-instance;description;present-value-default;"
    "min-present-value;max-present-value;settable;supports COV;hi-limit;low-limit;state-text-reference;"
    "unit-code;vendor-specific-address\n";

}  // namespace kp::test
