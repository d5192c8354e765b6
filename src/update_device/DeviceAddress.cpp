/*
 * Splits a dotted four-part address into parts and range-checks each one, joins parts back without
 * checking, and tests for a numeric IPv4 address through ParseIpAddress.
 */
#include "update_device/DeviceAddress.h"

#include "base/IpAddress.h"
#include "base/NumberRule.h"

namespace kp {

std::optional<AddressParts> SplitDeviceAddress(std::string_view text) {
  AddressParts parts;
  std::string_view rest = Trim(text);
  for (std::size_t n = 0; n < 3; ++n) {
    const std::size_t dot = rest.find('.');
    if (dot == std::string_view::npos) return std::nullopt;
    parts[n] = std::string(Trim(rest.substr(0, dot)));
    rest = Trim(rest.substr(dot + 1));
  }
  parts[3] = std::string(rest);
  for (const std::string& part : parts) {
    // A part that is not a number counts as out of range.
    const std::int32_t value = NumberOr(part, 1000);
    if (value < 0 || value > 255) return std::nullopt;
  }
  return parts;
}

std::string JoinDeviceAddress(const AddressParts& parts) {
  return parts[0] + '.' + parts[1] + '.' + parts[2] + '.' + parts[3];
}

bool IsNumericIpv4(std::string_view text) {
  Ipv4Bytes bytes{};
  // ParseIpAddress returns true on failure, so the text is numeric exactly when it returns false.
  return !ParseIpAddress(text, bytes);
}

}  // namespace kp
