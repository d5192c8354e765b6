#include "base/IpAddress.h"

#include <optional>

#include "base/NumberRule.h"

namespace kp {
namespace {

// A decimal integer within [0, max] under the number rule ("$" and "0x" forms are numbers too).
std::optional<std::int32_t> InRange(std::string_view part, std::int32_t max) {
  const auto value = ParseNumber(part);
  if (!value || *value < 0 || *value > max) return std::nullopt;
  return value;
}

}  // namespace

bool ParseIpAddress(std::string_view text, Ipv4Bytes& bytes) {
  if (text.empty()) return true;
  bool error = false;
  std::string_view rest = text;
  for (std::size_t n = 0; n < 4; ++n) {
    // Parts 1 to 3 end at the next "." (a missing "." gives an empty, hence bad, part and leaves the text
    // whole); part 4 is all that remains.
    std::string_view part = rest;
    if (n < 3) {
      const std::size_t dot = rest.find('.');
      part = dot == std::string_view::npos ? std::string_view{} : rest.substr(0, dot);
      if (dot != std::string_view::npos) rest = rest.substr(dot + 1);
    }
    const auto value = InRange(part, 255);
    bytes[n] = value ? static_cast<std::uint8_t>(*value) : 0;
    if (!value) error = true;
  }
  return error;
}

bool ParseIpAddressWithPort(std::string_view text, Ipv4Bytes& bytes, std::uint16_t& port) {
  bytes = {0, 0, 0, 0};
  port = 0;
  Ipv4Bytes read{};
  std::string_view rest = text;
  for (std::size_t n = 0; n < 3; ++n) {
    const std::size_t dot = rest.find('.');
    if (dot == std::string_view::npos) return false;
    const auto value = InRange(Trim(rest.substr(0, dot)), 255);
    if (!value) return false;
    read[n] = static_cast<std::uint8_t>(*value);
    rest = Trim(rest.substr(dot + 1));
  }
  const std::size_t colon = rest.find(':');
  if (colon == std::string_view::npos) return false;
  const auto last = InRange(Trim(rest.substr(0, colon)), 255);
  const auto portValue = InRange(Trim(rest.substr(colon + 1)), 65535);
  if (!last || !portValue) return false;
  read[3] = static_cast<std::uint8_t>(*last);
  bytes = read;
  port = static_cast<std::uint16_t>(*portValue);
  return true;
}

}  // namespace kp
