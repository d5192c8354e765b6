/*
 * Fills the window texts that need numbers with fmt, one formatted message per function; the fixed
 * texts are constants in the header.
 */
#include "family/can/CanTexts.h"

#include <fmt/format.h>

namespace kp::can_text {

std::string ByteCaption(std::size_t byte) { return fmt::format("Byte {}", byte); }

std::string ByteFieldError(std::size_t byte, std::int32_t lastPosition) {
  // The last placeholder takes kNone, so the word the message offers is the same word a byte field
  // shows and accepts for no position.
  return fmt::format("Byte {} must be between 0 and {} or {}", byte, lastPosition, kNone);
}

std::string PositionClash(std::int32_t position, std::string_view cobId, std::size_t byte, std::string_view firstCobId,
                          std::size_t firstByte) {
  return fmt::format("Error!! Exchange memory byte {} of CobID {}, Byte {} is already used by CobID {}, Byte {}",
                     position, cobId, byte, firstCobId, firstByte);
}

}  // namespace kp::can_text
