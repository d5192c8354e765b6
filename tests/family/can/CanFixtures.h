/*
 * Provides helpers for the CAN table tests. Rows are vectors of cell texts in schema column order,
 * written into and read back from a PointTable, and a validator's result is turned into its
 * message text with the default texts.
 */
#pragma once

#include <string>
#include <vector>

#include "lang/TextTable.h"
#include "table/PointTable.h"

namespace kp::test {

using Cells = std::vector<std::string>;

inline Cells With(Cells cells, std::size_t column, const std::string& text) {
  cells[column] = text;
  return cells;
}

// Writes only as many columns as `cells` holds; any later columns keep their previous contents.
inline void SetRow(PointTable& table, std::size_t row, const Cells& cells) {
  for (std::size_t c = 0; c < cells.size(); ++c) table.SetCell(row, c, cells[c]);
}

inline Cells RowOf(const PointTable& table, std::size_t row) {
  Cells cells;
  for (std::size_t c = 0; c < table.ColumnCount(); ++c) cells.push_back(table.Cell(row, c));
  return cells;
}

// The message of the first failing row of a one-table validation, or "ok".
template <typename Validate>
std::string MessageOf(const PointTable& table, Validate validate) {
  TextTable texts;
  texts.LoadDefaultTexts();
  const auto failure = validate(table);
  return failure ? failure->error.Message(texts) : std::string("ok");
}

}  // namespace kp::test
