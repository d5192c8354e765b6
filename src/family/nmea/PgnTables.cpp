/*
 * Turns one bus's declaration of its receive or transmit table into a schema and an XML binding,
 * and checks rows against the limits it declares. The two Make functions build their columns
 * through Column, so a column whose header is 0 is hidden. Both table validators pass
 * ValidateTables a row check that shares one byte total by reference, so each accepted row adds
 * its bytes and the table fails once the total passes 1440. Each row check returns the first rule
 * that fails, carrying the declaration's message text.
 */
#include "family/nmea/PgnTables.h"

#include <string>
#include <utility>
#include <vector>

#include "base/NumberRule.h"
#include "base/Text.h"

namespace kp {
namespace {

// Used as the text after the Num Byte and total messages.
const std::string kMaxBytesText = std::to_string(kPgnMaxBytes);

// A column of the declared layout; a bus without it (header 0) neither stores nor shows it.
ColumnSpec Column(std::int32_t header, const char* attribute, Editor editor = Editor::Text, int width = 80) {
  // A hidden column gets no header, attribute, editor or width, as with the NMEA 2000 Data Page
  // (header 0).
  if (header == 0) return {.hidden = true};
  ColumnSpec column{.header = TextId{header}, .attribute = attribute, .editor = editor, .width = width};
  // A check box missing from a row reads "N".
  if (editor == Editor::Check) column.missing = Missing::Value("N");
  // Only Data Page uses a list here, with the choices 0 and 1.
  if (editor == Editor::List) column.items = {"0", "1"};
  return column;
}

// A cell of only blanks counts as not given.
bool Given(std::string_view cell) { return !Trim(cell).empty(); }

RuleError Rule(std::int32_t text, std::string suffix = {}) { return RuleError{TextId{text}, std::move(suffix)}; }

// The running total of a table's data bytes past the limit: a message about the table, without a row.
std::optional<RuleError> TotalFails(std::int64_t bytes, std::int32_t text) {
  // A total of exactly 1440 passes; 1441 fails.
  if (bytes <= kPgnMaxBytes) return std::nullopt;
  return RuleError{TextId{text}, kMaxBytesText, true};
}

}  // namespace

// Rows are keyed by PGN. The binding has a single section with an empty element name, so the rows
// sit directly under the root.
PgnReceiveTable MakePgnReceiveTable(const PgnReceiveDeclaration& declaration) {
  using C = PgnReceiveColumn;
  const auto& h = declaration.headers;
  return {declaration,
          TableSchema{.rows = kPgnRows,
                      .keyColumn = C::Pgn,
                      .numberHeader = TextId{declaration.numberHeader},
                      .rowMessage = TextId{declaration.rowPrefix},
                      .columns = {Column(h[C::DataPage], "DP", Editor::List, 70), Column(h[C::Pgn], "PGN"),
                                  Column(h[C::SourceAddress], "SA", Editor::Text, 95),
                                  Column(h[C::TransportProtocol], "TP", Editor::Check, 110),
                                  Column(h[C::FastPacket], "FP", Editor::Check), Column(h[C::StartByte], "TP_Start"),
                                  Column(h[C::NumByte], "TP_NByte"), Column(h[C::CancelData], "Delete", Editor::Check),
                                  Column(h[C::Mnemonic], "Mnemonic", Editor::Text, 150)}},
          XmlBinding{.root = declaration.root, .sections = {{.element = ""}}, .comment = ""}};
}

PgnTransmitTable MakePgnTransmitTable(const PgnTransmitDeclaration& declaration) {
  using C = PgnTransmitColumn;
  const auto& h = declaration.headers;
  ColumnSpec numByte = Column(h[C::NumByte], "TP_NByte");
  // Num Byte is the one column whose missing value comes from the declaration, not from the
  // check-box default.
  numByte.missing = Missing::Value(declaration.numByteMissing);
  // Saving is keyed by Priority but validation by PGN, so a row with a Priority and no PGN is
  // saved yet ends validation.
  return {
      declaration,
      TableSchema{.rows = kPgnRows,
                  .keyColumn = C::Priority,
                  .numberHeader = TextId{declaration.numberHeader},
                  .rowMessage = TextId{declaration.rowPrefix},
                  .validationKey = C::Pgn,
                  .columns = {Column(h[C::Priority], "Priority", Editor::Text, 60),
                              Column(h[C::DataPage], "DP", Editor::List, 70), Column(h[C::Pgn], "PGN"),
                              Column(h[C::SourceAddress], "SA", Editor::Text, 95),
                              Column(h[C::FastPacket], "FP", Editor::Check), numByte,
                              Column(h[C::Request], "On_Request", Editor::Check),
                              Column(h[C::DataChange], "On_Data_Change", Editor::Check),
                              Column(h[C::OnTimer], "On_Timer", Editor::Check), Column(h[C::SendTimer], "SendTimer"),
                              Column(h[C::Mnemonic], "Mnemonic", Editor::Text, 150)}},
      XmlBinding{.root = declaration.root, .sections = {{.element = ""}}, .comment = ""}};
}

std::optional<RuleError> ValidatePgnReceiveRow(const PgnReceiveDeclaration& d, RowRef row, std::int32_t& bytes) {
  using C = PgnReceiveColumn;
  // Data Page is checked only when the bus declares its message; NMEA 2000 declares 0 and skips
  // it.
  if (d.dataPage != 0 && !Given(row[C::DataPage])) return Rule(d.dataPage);
  if (!NumberInRange(row[C::Pgn], 0, d.pgnLast)) return Rule(d.pgn);
  // The source address range is fixed at 0 .. 239 here, while the transmit rule takes its upper
  // bound from the declaration.
  if (!NumberInRange(row[C::SourceAddress], 0, 239)) return Rule(d.sourceAddress);

  // Numbers that do not read count as -1; the sums are taken wide so that no text can overflow them.
  const std::int64_t start = NumberOr(row[C::StartByte], -1);
  // For example, a Num Byte of "abc" becomes -1 and fails the first range test that applies.
  const std::int64_t count = NumberOr(row[C::NumByte], -1);
  // The total is worked on a copy and written back only when the whole row passes, so a failing
  // row leaves bytes unchanged.
  std::int64_t total = bytes;
  // A group longer than a frame keeps a run of its bytes: up to byte 1785 through the transport protocol,
  // up to byte 223 as a fast packet.
  const auto run = [&](std::int64_t last, std::int32_t startText, std::int32_t sumText) -> std::optional<RuleError> {
    // For example, with the transport protocol, Start Byte 100 and Num Byte 50 add 50, while Start
    // 1000 and Num 800 reach 1800, past 1785, and fail the sum rule.
    if (start < 0 || start > last) return Rule(startText);
    if (count < 0 || start + count > last) return Rule(sumText);
    total += count;
    return std::nullopt;
  };
  // Transport Protocol wins when both boxes are ticked. Fast Packet is considered only when the
  // bus declares its message, as NMEA 2000 does with 1720.
  if (CheckTicked(row[C::TransportProtocol])) {
    if (auto error = run(kTransportLastByte, d.transportStart, d.transportSum)) return error;
  } else if (d.fastStart != 0 && CheckTicked(row[C::FastPacket])) {
    if (auto error = run(kFastPacketLastByte, d.fastStart, d.fastSum)) return error;
  } else {
    // A single frame: the whole frame, or a run of it given by both Start Byte and Num Byte.
    const bool hasStart = Given(row[C::StartByte]);
    const bool hasCount = Given(row[C::NumByte]);
    if (!hasStart && !hasCount) {
      // A single frame with neither cell given counts all 8 bytes.
      total += kSingleFrameBytes;
    } else {
      // Exactly one of the two given fails here.
      if (hasStart != hasCount) return Rule(d.singleBoth);
      if (start < 1 || start > kSingleFrameBytes) return Rule(d.singleStart);
      if (count < 1 || count > kSingleFrameBytes) return Rule(d.singleNum);
      // Start 3 with Num 5 gives 8 and passes; Start 4 with Num 5 gives 9 and fails.
      if (start + count > kSingleFrameBytes) return Rule(d.singleSum);
      // Start 2 with Num 4 adds 12: the run plus the 8 bytes of the frame.
      total += count + kSingleFrameBytes;
    }
  }
  // For example, 1436 bytes so far plus a whole single frame gives 1444, over 1440.
  if (auto error = TotalFails(total, d.tooManyBytes)) return error;
  // Fits an int32, being at most 1440 here.
  bytes = static_cast<std::int32_t>(total);
  return std::nullopt;
}

std::optional<RuleError> ValidatePgnTransmitRow(const PgnTransmitDeclaration& d, RowRef row, std::int32_t& bytes) {
  using C = PgnTransmitColumn;
  if (!NumberInRange(row[C::Priority], 0, 7)) return Rule(d.priority);
  if (d.dataPage != 0 && !Given(row[C::DataPage])) return Rule(d.dataPage);
  if (!NumberInRange(row[C::Pgn], 0, d.pgnLast)) return Rule(d.pgn);
  if (!NumberInRange(row[C::SourceAddress], 0, d.sourceAddressLast)) return Rule(d.sourceAddress);
  // Text that does not read becomes -1 and so is below any Num Byte minimum of 0 or more.
  const std::int32_t count = NumberOr(row[C::NumByte], -1);
  if (count < d.numByteFirst || count > kPgnMaxBytes) return Rule(d.numByte, kMaxBytesText);
  // For example, 1400 bytes so far plus a Num Byte of 50 gives 1450 and fails the table.
  if (auto error = TotalFails(static_cast<std::int64_t>(bytes) + count, d.tooManyBytes)) return error;
  bytes += count;
  // Send Timer is checked only when On Timer is ticked, and must then lie in 1 .. 65535.
  if (CheckTicked(row[C::OnTimer]) && !NumberInRange(row[C::SendTimer], 1, 65535)) return Rule(d.sendTimer);
  return std::nullopt;
}

std::optional<TableFailure> ValidatePgnReceive(const PgnReceiveTable& table, const PointTable& cells) {
  // The total starts at 0 on each call and is captured by reference, so the rows add to it in
  // order.
  std::int32_t bytes = 0;
  return ValidateTables({{&cells, [&](RowRef row) { return ValidatePgnReceiveRow(table.declaration, row, bytes); }}});
}

std::optional<TableFailure> ValidatePgnTransmit(const PgnTransmitTable& table, const PointTable& cells) {
  std::int32_t bytes = 0;
  return ValidateTables({{&cells, [&](RowRef row) { return ValidatePgnTransmitRow(table.declaration, row, bytes); }}});
}

}  // namespace kp
