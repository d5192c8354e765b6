#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace kp {

using Ipv4Bytes = std::array<std::uint8_t, 4>;

// Dotted IPv4 address without port. Returns true when the text is NOT valid (callers rely on this sense).
// Parts are not trimmed (leading blanks are tolerated by the number rule, trailing ones are not). A bad part
// sets its byte to 0 and the later parts are still read; an empty text leaves `bytes` untouched.
bool ParseIpAddress(std::string_view text, Ipv4Bytes& bytes);

// "a.b.c.d:port" with blanks allowed around every part. Returns true when the text IS valid; only then are
// `bytes` and `port` given the values read, otherwise they are all 0.
bool ParseIpAddressWithPort(std::string_view text, Ipv4Bytes& bytes, std::uint16_t& port);

}  // namespace kp
