#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/Workspace.h"
#include "base/XmlFile.h"
#include "family/can/CanAccess.h"
#include "table/PointTable.h"
#include "table/TableDocument.h"

namespace kp {

// The CAN frame lists of the converter family: the frames the converter receives (CAN_Receive_Frames.xml, root
// BACnet_Master_to_CAN_Receive, section Receive_Frames) or sends (CAN_Send_Frames.xml, root
// BACnet_Master_to_CAN_Send, section Send_Frames), 500 rows each, no version comment. A list ends at its
// first row whose Cob-ID is empty or a number not above 0; a Cob-ID that is no number does not end it (the
// rows after it would be dropped unseen) but fails the validation.
struct CanReceiveFrameColumn {
  enum : std::size_t { CobId, Type, Dimension, TimeOut, Mnemonic, Count };
};
struct CanSendFrameColumn {
  enum : std::size_t { CobId, Type, Dimension, SendType, TimerSend, Mnemonic, Count };
};

inline constexpr std::size_t kCanFrameRows = 500;
inline constexpr std::int32_t kCanFrameLastTime = 10000000;

enum class CanDirection { Receive, Send };

// The files of a configuration: the frame list (or access table) and the frame info of a direction.
std::filesystem::path CanFramesPath(const Workspace& workspace, CanDirection direction);
std::filesystem::path CanInfoPath(const Workspace& workspace, CanDirection direction);

// True when a Cob-ID cell ends a frame list: empty after trimming, or a number of 0 or less.
bool CobIdEndsList(std::string_view cobId);

const TableSchema& CanFramesSchema(CanDirection direction);
const XmlBinding& CanFramesBinding(CanDirection direction);

// The first failing rule of a frame, or nothing: Type chosen, Cob-ID a number within the range of the type
// (11 bits for "2.0A (11 bits)" compared without blanks and letter case, else 29 bits), Dimension 1 to 8,
// TimeOut (receive) or Timer Send (send) 0 to 10000000. Send Frame Type is not checked.
std::optional<RuleError> ValidateCanReceiveFrame(RowRef row);
std::optional<RuleError> ValidateCanSendFrame(RowRef row);
std::optional<TableFailure> ValidateCanFrames(CanDirection direction, const PointTable& table);

// ---- Frame info: which exchange-memory byte each data byte of a listed frame comes from or goes to.

// A data byte without a position.
inline constexpr std::uint16_t kNoPosition = 0xFFFF;

// The info of one frame: its Dimension and the position of data bytes 1 to 8 (PosB[0] is byte 1).
struct TRecInfo {
  std::uint8_t Dim = 0;
  std::array<std::uint16_t, kCanDataBytes> PosB{kNoPosition, kNoPosition, kNoPosition, kNoPosition,
                                                kNoPosition, kNoPosition, kNoPosition, kNoPosition};

  bool operator==(const TRecInfo&) const = default;
};

// The frames of a frame list as the info window holds them: the Cob-ID texts (its list box) and the info of
// each frame (Data_arr), in list order.
struct CanFrameInfos {
  std::vector<std::string> cobIds;
  std::vector<TRecInfo> Data_arr;
};

// The info file of a direction: CAN_Receive_Info.xml / CAN_Send_Info.xml and their roots.
std::string_view CanInfoRoot(CanDirection direction);

// What loading the frame list and the info file gave. The frames and positions read before a fault stay.
struct CanInfoLoad {
  std::optional<LoadError> framesError{};  // the frame list could not be loaded whole
  bool infoFound = false;
  std::optional<LoadError> infoError{};  // the info file could not be loaded
  std::vector<std::string> notes{};      // what of a readable info file could not be shown

  // The info file exists but what the window shows is not all it holds: replacing it needs asking.
  bool ReplaceNeedsAsking() const { return infoFound && (framesError || infoError || !notes.empty()); }
  // What the user should read after loading, one message per line; nothing when everything was read.
  std::optional<std::string> Notice() const;
};

// Reads the frame list (one frame per row in use, Dim from its Dimension, no positions), then fills the
// positions from the info file, row i for frame i, as far as both go; bytes beyond a frame's Dim stay
// without a position. In the file a position is 0 to 1439 and -1 is none; anything else is shown as none
// and noted.
CanInfoLoad LoadCanInfo(CanDirection direction, const std::filesystem::path& framesFile,
                        const std::filesystem::path& infoFile, CanFrameInfos& frames);

// The info document: one row per frame with all eight bytes, B1 to B8, -1 for none.
std::string CanInfoToXml(CanDirection direction, const std::vector<TRecInfo>& infos);
std::optional<std::string> SaveCanInfo(CanDirection direction, const std::filesystem::path& file,
                                       const std::vector<TRecInfo>& infos);

// The text of a byte field: a position in decimal, or "none".
std::string BytePositionText(std::uint16_t position);
// What a byte field's text sets: empty or "none" in any letter case gives kNoPosition, a number 0 to 1439 that
// position; nothing for any other text.
std::optional<std::uint16_t> ParseBytePosition(std::string_view text);

// Two data bytes claiming one exchange-memory byte: the frame and byte (0-based) that claimed it second, and
// the first claimant.
struct CanPositionClash {
  std::uint16_t position = 0;
  std::size_t frame = 0, byte = 0;
  std::size_t firstFrame = 0, firstByte = 0;

  bool operator==(const CanPositionClash&) const = default;
};
// The first clash, frames in list order and their bytes 1 to 8.
std::optional<CanPositionClash> FindPositionClash(const std::vector<TRecInfo>& infos);
// The message of a clash, naming both frames by Cob-ID and their bytes 1-based.
std::string PositionClashMessage(const CanPositionClash& clash, const CanFrameInfos& frames);

}  // namespace kp
