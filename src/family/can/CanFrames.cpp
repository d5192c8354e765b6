/*
 * Describes the CAN frame lists and reads and writes the matching info files, which hold for each
 * listed frame the exchange-memory position of each of its eight bytes. LoadCanInfo ties them
 * together: the list fixes the frames and each one's Dimension, the info rows are matched to
 * frames by order, and positions past a frame's Dimension are not kept. BuildInfoDocument writes
 * that layout back for CanInfoToXml and SaveCanInfo, and FindPositionClash looks for two bytes
 * claiming one position.
 */
#include "family/can/CanFrames.h"

#include <fmt/format.h>

#include <algorithm>
#include <pugixml.hpp>

#include "base/NumberRule.h"
#include "base/Text.h"
#include "family/can/CanTexts.h"

namespace kp {
namespace {

// A rule whose whole text is one of the CAN texts (CanTexts.h): an index outside the text table reads as the
// empty text, so the message is the row prefix, the row number and the suffix.
RuleError OwnText(std::string_view text) { return RuleError{TextId{-1}, std::string(text)}; }

ColumnSpec Required(std::int32_t header, const char* attribute, int width) {
  return {.header = TextId{header}, .attribute = attribute, .missing = Missing::Required, .width = width};
}

ColumnSpec RequiredList(std::int32_t header, const char* attribute, int width, std::vector<std::string> items) {
  return {.header = TextId{header},
          .attribute = attribute,
          .editor = Editor::List,
          .items = std::move(items),
          .missing = Missing::Required,
          .width = width};
}

std::vector<std::string> TypeItems() { return {std::string(kCan20A), std::string(kCan20B)}; }

// The rules both lists share: Type, Cob-ID, Dimension.
std::optional<RuleError> TypeCobIdDimension(RowRef row) {
  using C = CanReceiveFrameColumn;
  // Checks run in order: an empty Type, a Cob-ID that is no number, a Cob-ID outside the range its
  // Type picks, then Dimension outside 1 to 8.
  const std::string type = WithoutBlanks(row[C::Type]);
  if (type.empty()) return OwnText(can_text::kTypeEmpty);
  const std::optional<std::int32_t> cobId = ParseNumber(row[C::CobId]);
  if (!cobId) return OwnText(can_text::kCobIdNotNumber);
  // Unlike the access tables, the 2.0A match here ignores case as well as blanks; any other
  // non-empty Type uses the 29-bit range.
  const bool standard = EqualsIgnoreCase(type, WithoutBlanks(kCan20A));
  if (*cobId < 0 || *cobId > (standard ? kCanLastStandardId : kCanLastExtendedId)) {
    // Out-of-range Cob-IDs use the receive access table's text ids, 1045 for 11 bits and 1046 for
    // 29 bits, in both directions.
    return RuleError{TextId{standard ? 1045 : 1046}, {}};
  }
  if (!NumberInRange(row[C::Dimension], 1, static_cast<std::int32_t>(kCanDataBytes)))
    return RuleError{TextId{1047}, {}};
  return std::nullopt;
}

static_assert(std::size_t{CanReceiveFrameColumn::CobId} == CanSendFrameColumn::CobId &&
              std::size_t{CanReceiveFrameColumn::Type} == CanSendFrameColumn::Type &&
              std::size_t{CanReceiveFrameColumn::Dimension} == CanSendFrameColumn::Dimension);

// The position of `name` in kConfigurationFileNames, found by linear search; CanFramesPath and
// CanInfoPath use it to index workspace.files.
std::size_t FileIndex(std::string_view name) {
  return static_cast<std::size_t>(std::find(kConfigurationFileNames.begin(), kConfigurationFileNames.end(), name) -
                                  kConfigurationFileNames.begin());
}

const char* const kByteAttributes[kCanDataBytes] = {"B1", "B2", "B3", "B4", "B5", "B6", "B7", "B8"};

// The info document: the root, one row per frame with all eight bytes.
void BuildInfoDocument(CanDirection direction, const std::vector<TRecInfo>& infos, pugi::xml_document& doc) {
  pugi::xml_node root = StartDocument(doc, std::string(CanInfoRoot(direction)).c_str(), "");
  for (const TRecInfo& info : infos) {
    pugi::xml_node row = root.append_child("row");
    for (std::size_t b = 0; b < kCanDataBytes; ++b) {
      // All eight bytes are written whatever the frame's Dimension; kNoPosition is stored as -1,
      // which LoadCanInfo passes over without a note.
      const int value = info.PosB[b] == kNoPosition ? -1 : info.PosB[b];
      row.append_attribute(kByteAttributes[b]).set_value(value);
    }
  }
}

}  // namespace

std::filesystem::path CanFramesPath(const Workspace& workspace, CanDirection direction) {
  return workspace
      .files[FileIndex(direction == CanDirection::Receive ? "CAN_Receive_Frames.xml" : "CAN_Send_Frames.xml")];
}

std::filesystem::path CanInfoPath(const Workspace& workspace, CanDirection direction) {
  return workspace.files[FileIndex(direction == CanDirection::Receive ? "CAN_Receive_Info.xml" : "CAN_Send_Info.xml")];
}

// A blank Cob-ID or a number of 0 or less ends the list: "0" and "-5" end it, "12" does not, and
// neither does text that is no number.
bool CobIdEndsList(std::string_view cobId) {
  if (Trim(cobId).empty()) return true;
  const std::optional<std::int32_t> value = ParseNumber(cobId);
  return value && *value <= 0;
}

const TableSchema& CanFramesSchema(CanDirection direction) {
  // Captions the text table holds for the CAN access tables; Send Frame Type and Timer Send get theirs from
  // the window (CanTexts.h).
  static const TableSchema receive{
      .rows = kCanFrameRows,
      .keyColumn = CanReceiveFrameColumn::CobId,
      .numberHeader = TextId{1008},
      .rowMessage = TextId{1044},
      .keyEnds = CobIdEndsList,
      .columns = {Required(1010, "Cob_Id", 80), RequiredList(1011, "Type", 100, TypeItems()),
                  Required(1012, "Dimension", 70), Required(1013, "TimeOut", 80), Required(1022, "Mnemonic", 140)}};
  static const TableSchema send{
      .rows = kCanFrameRows,
      .keyColumn = CanSendFrameColumn::CobId,
      .numberHeader = TextId{1108},
      .rowMessage = TextId{1147},
      .keyEnds = CobIdEndsList,
      .columns = {Required(1110, "Cob_Id", 80), RequiredList(1111, "Type", 100, TypeItems()),
                  Required(1112, "Dimension", 70), RequiredList(-1, "Send_Type", 110, {"On Data Change", "On Timer"}),
                  Required(-1, "Timer_Send", 80), Required(1124, "Mnemonic", 140)}};
  return direction == CanDirection::Receive ? receive : send;
}

const XmlBinding& CanFramesBinding(CanDirection direction) {
  // Rows sit in a required section element under the root, unlike the access tables whose rows lie
  // directly under it.
  static const XmlBinding receive{.root = "BACnet_Master_to_CAN_Receive",
                                  .sections = {{.element = "Receive_Frames", .required = true}},
                                  .comment = "",
                                  .rootChecked = true};
  static const XmlBinding send{.root = "BACnet_Master_to_CAN_Send",
                               .sections = {{.element = "Send_Frames", .required = true}},
                               .comment = "",
                               .rootChecked = true};
  return direction == CanDirection::Receive ? receive : send;
}

std::optional<RuleError> ValidateCanReceiveFrame(RowRef row) {
  if (std::optional<RuleError> error = TypeCobIdDimension(row)) return error;
  // TimeOut, 0 to kCanFrameLastTime, is checked only after the shared rules pass, with the
  // window's own text.
  if (!NumberInRange(row[CanReceiveFrameColumn::TimeOut], 0, kCanFrameLastTime))
    return OwnText(can_text::kReceiveTimeOut);
  return std::nullopt;
}

std::optional<RuleError> ValidateCanSendFrame(RowRef row) {
  if (std::optional<RuleError> error = TypeCobIdDimension(row)) return error;
  // Timer_Send is checked whatever Send_Type says, unlike the access table's Time, which counts
  // only with OnTimer.
  if (!NumberInRange(row[CanSendFrameColumn::TimerSend], 0, kCanFrameLastTime)) return OwnText(can_text::kSendTimer);
  return std::nullopt;
}

std::optional<TableFailure> ValidateCanFrames(CanDirection direction, const PointTable& table) {
  return ValidateTables(
      {{&table, direction == CanDirection::Receive ? ValidateCanReceiveFrame : ValidateCanSendFrame}});
}

// ---- Frame info

std::string_view CanInfoRoot(CanDirection direction) {
  return direction == CanDirection::Receive ? "CAN_Receive_Frames_Info" : "CAN_Send_Frames_Info";
}

// Joins the list error, the info error and the notes, in that order, one per line; nothing when
// all three are empty.
std::optional<std::string> CanInfoLoad::Notice() const {
  std::vector<std::string> lines;
  if (framesError) lines.push_back(framesError->Message());
  if (infoError) lines.push_back(infoError->Message());
  lines.insert(lines.end(), notes.begin(), notes.end());
  if (lines.empty()) return std::nullopt;
  std::string text = lines.front();
  for (std::size_t i = 1; i < lines.size(); ++i) text += "\n" + lines[i];
  return text;
}

CanInfoLoad LoadCanInfo(CanDirection direction, const std::filesystem::path& framesFile,
                        const std::filesystem::path& infoFile, CanFrameInfos& frames) {
  CanInfoLoad load;
  frames = {};
  PointTable list(CanFramesSchema(direction));
  const TableLoad listLoad = LoadTables(framesFile, CanFramesBinding(direction), {&list});
  // A list that fails to load is recorded but does not stop the load: the rows the table reports
  // as used still become frames.
  load.framesError = listLoad.error;
  const std::size_t used = list.UsedRows();
  for (std::size_t row = 0; row < used; ++row) {
    frames.cobIds.push_back(list.Cell(row, CanReceiveFrameColumn::CobId));
    TRecInfo info;
    // Dimension is clamped to 0 to 8 and a cell that is no number counts as 0: "12" gives 8, "-3"
    // and "abc" give 0, so such a frame keeps no byte positions.
    info.Dim = static_cast<std::uint8_t>(std::clamp(NumberOr(list.Cell(row, CanReceiveFrameColumn::Dimension), 0), 0,
                                                    static_cast<std::int32_t>(kCanDataBytes)));
    frames.Data_arr.push_back(info);
  }

  pugi::xml_document doc;
  XmlFileRead read = ReadXmlFile(infoFile, doc);
  load.infoFound = read.found;
  // A read error ends the load with the frames' positions as constructed; a missing info file is
  // no error and leaves them likewise.
  if (read.error) {
    load.infoError = std::move(read.error);
    return load;
  }
  if (!read.found) return load;
  const pugi::xml_node root = RootOf(doc);
  if (!root) {
    load.infoError =
        LoadError{.file = infoFile, .kind = LoadFault::NoRoot, .fault = "the document has no root element"};
    return load;
  }
  if (CanInfoRoot(direction) != root.name()) {
    load.infoError = LoadError{.file = infoFile,
                               .kind = LoadFault::WrongLayout,
                               .fault = fmt::format("the root element is {}, not {}: the file holds another layout",
                                                    root.name(), CanInfoRoot(direction))};
    return load;
  }
  std::size_t row = 0;
  for (const pugi::xml_node element : root.children()) {
    // Non-element nodes are skipped; rows are matched to frames by element order, the first
    // element to frame 0.
    if (element.type() != pugi::node_element) continue;
    if (row >= frames.Data_arr.size()) {
      load.notes.push_back(
          fmt::format("{}: row {} and the rows after it belong to no frame of the list and were "
                      "not loaded; saving drops them",
                      infoFile.string(), row + 1));
      // Info rows beyond the list's frames end the loop with a note naming the first extra row,
      // counted from 1.
      break;
    }
    TRecInfo& info = frames.Data_arr[row];
    for (std::size_t b = 0; b < kCanDataBytes; ++b) {
      const pugi::xml_attribute attribute = element.attribute(kByteAttributes[b]);
      if (!attribute) {
        load.infoError = LoadError{.file = infoFile,
                                   .kind = LoadFault::MissingAttribute,
                                   .row = row + 1,
                                   .attribute = kByteAttributes[b],
                                   .fault = fmt::format("the attribute \"{}\" is missing", kByteAttributes[b])};
        // A row missing any of B1 to B8 discards the positions read so far for that row, keeping
        // only its Dim, and the later rows are not read.
        info = TRecInfo{.Dim = info.Dim};
        return load;
      }
      // A value that is no number becomes -2 and so falls into the note below; -1 is the file's
      // none and is passed over silently.
      const std::int32_t value = NumberOr(attribute.value(), -2);
      // With kCanLastPosition 1439, "1440" or "x" gives a note and leaves the byte as it was; "25"
      // is stored only for a byte within the frame's Dim, so B5="25" in a row of Dim 3 is dropped
      // without a note.
      if (value != -1 && (value < 0 || value > kCanLastPosition)) {
        load.notes.push_back(fmt::format(
            "{}: row {}: {} \"{}\" is no position 0 to {} (-1 for none) and is shown as {}", infoFile.string(), row + 1,
            kByteAttributes[b], attribute.value(), kCanLastPosition, can_text::kNone));
      } else if (value >= 0 && b < info.Dim) {
        info.PosB[b] = static_cast<std::uint16_t>(value);
      }
    }
    ++row;
  }
  return load;
}

std::string CanInfoToXml(CanDirection direction, const std::vector<TRecInfo>& infos) {
  pugi::xml_document doc;
  BuildInfoDocument(direction, infos, doc);
  return DocumentText(doc);
}

std::optional<std::string> SaveCanInfo(CanDirection direction, const std::filesystem::path& file,
                                       const std::vector<TRecInfo>& infos) {
  pugi::xml_document doc;
  BuildInfoDocument(direction, infos, doc);
  return SaveDocument(doc, file);
}

std::string BytePositionText(std::uint16_t position) {
  return position == kNoPosition ? std::string(can_text::kNone) : std::to_string(position);
}

std::optional<std::uint16_t> ParseBytePosition(std::string_view text) {
  // Empty text or None in any case means no position; otherwise only a number from 0 to 1439 is
  // accepted, so "1440" or "abc" gives nothing.
  if (text.empty() || EqualsIgnoreCase(text, can_text::kNone)) return kNoPosition;
  const std::optional<std::int32_t> value = ParseNumber(text);
  if (!value || *value < 0 || *value > kCanLastPosition) return std::nullopt;
  return static_cast<std::uint16_t>(*value);
}

std::optional<CanPositionClash> FindPositionClash(const std::vector<TRecInfo>& infos) {
  struct Claim {
    std::size_t frame, byte;
  };
  // One slot per exchange-memory position, remembering its first claimant.
  std::vector<std::optional<Claim>> claims(static_cast<std::size_t>(MAX_Byte));
  // Frames and bytes are scanned in order, all eight bytes whatever Dim, and the first repeat is
  // returned: frame 0 B2 and frame 3 B1 both at 10 give position 10, frame 3 byte 0, first frame 0
  // byte 1.
  for (std::size_t f = 0; f < infos.size(); ++f) {
    for (std::size_t b = 0; b < kCanDataBytes; ++b) {
      const std::uint16_t position = infos[f].PosB[b];
      if (position >= claims.size()) continue;  // none
      if (const std::optional<Claim>& first = claims[position]) {
        return CanPositionClash{position, f, b, first->frame, first->byte};
      }
      claims[position] = Claim{f, b};
    }
  }
  return std::nullopt;
}

std::string PositionClashMessage(const CanPositionClash& clash, const CanFrameInfos& frames) {
  // A frame index past the list gives an empty Cob-ID rather than failing.
  const auto cobId = [&](std::size_t frame) {
    return frame < frames.cobIds.size() ? std::string_view(frames.cobIds[frame]) : std::string_view();
  };
  // Byte indexes are counted from 0 in the clash and from 1 in the message, so byte 0 reads as
  // byte 1.
  return can_text::PositionClash(clash.position, cobId(clash.frame), clash.byte + 1, cobId(clash.firstFrame),
                                 clash.firstByte + 1);
}

}  // namespace kp
