#pragma once

#include <string>
#include <vector>

#include "family/nmea/PgnTables.h"
#include "lang/TextTable.h"

namespace kp::test {

using Cells = std::vector<std::string>;

// A table of a declared layout filled with `rows` (cells in column order, absent columns included).
template <typename Declaration>
PointTable Filled(const PgnTable<Declaration>& declared, const std::vector<Cells>& rows) {
  PointTable table(declared.schema);
  for (std::size_t r = 0; r < rows.size(); ++r) {
    for (std::size_t c = 0; c < rows[r].size(); ++c) table.SetCell(r, c, rows[r][c]);
  }
  return table;
}

// The message of the window's error box for `rows`, or "ok".
inline std::string Outcome(const std::optional<TableFailure>& failure) {
  static const TextTable texts = [] {
    TextTable t;
    t.LoadDefaultTexts();
    return t;
  }();
  return failure ? failure->error.Message(texts) : std::string("ok");
}

inline std::string ReceiveOutcome(const PgnReceiveTable& declared, const std::vector<Cells>& rows) {
  return Outcome(ValidatePgnReceive(declared, Filled(declared, rows)));
}

inline std::string TransmitOutcome(const PgnTransmitTable& declared, const std::vector<Cells>& rows) {
  return Outcome(ValidatePgnTransmit(declared, Filled(declared, rows)));
}

}  // namespace kp::test
