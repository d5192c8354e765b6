#pragma once

// The English texts of the CAN frame lists and frame-info windows that have no entry of their own in the text
// table (their entries hold other windows' texts or a blank): every such text in one place, ready for
// translation. Texts that the text table does hold ("Error row ", "!! CobID must be between 0 and 2047",
// "Dimension", ...) are taken from it by index where they are used.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kp::can_text {

// Frame-list rules, after "Error row " and the row number.
inline constexpr std::string_view kCobIdNotNumber = "!! CobID must be an integer";
inline constexpr std::string_view kTypeEmpty = "!! Type must be chosen";
inline constexpr std::string_view kReceiveTimeOut = "!! TimeOut must be between 0 and 10000000";
inline constexpr std::string_view kSendTimer = "!! Timer Send must be between 0 and 10000000";

// Frame-list column captions the text table lacks.
inline constexpr std::string_view kSendFrameType = "Send Frame Type";
inline constexpr std::string_view kTimerSend = "Timer Send";

// Window captions.
inline constexpr std::string_view kReceiveFramesTitle = "Receive CAN Frames";
inline constexpr std::string_view kSendFramesTitle = "Send CAN Frames";

// Frame-info window.
inline constexpr std::string_view kReceiveInfoTitle = "Receive CAN Frames Info";
inline constexpr std::string_view kSendInfoTitle = "Send CAN Frames Info";
inline constexpr std::string_view kFrames = "Frames (CobID)";
inline constexpr std::string_view kNotInUse = "Not in use";
inline constexpr std::string_view kNone = "none";  // a data byte without a position, shown and typed

// "Byte 3"
std::string ByteCaption(std::size_t byte);
// The message of a byte field left with a text that is no position: "Byte 3 must be between 0 and 1439 or
// none".
std::string ByteFieldError(std::size_t byte, std::int32_t lastPosition);
// The clash of two data bytes on one exchange-memory byte, naming both frames and bytes.
std::string PositionClash(std::int32_t position, std::string_view cobId, std::size_t byte, std::string_view firstCobId,
                          std::size_t firstByte);

}  // namespace kp::can_text
