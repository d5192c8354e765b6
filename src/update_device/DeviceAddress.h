#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace kp {

// The four parts of a remembered converter address, as the update window puts them into its boxes.
using AddressParts = std::array<std::string, 4>;

// Valid_IP: the text without surrounding blanks is cut at its first three "." characters (each part taken
// without surrounding blanks). Gives the parts, unchanged, when there are four and each reads as a number
// from 0 to 255 under the program's number rule; nothing otherwise (a missing ".", a part that is not a
// number or out of range).
std::optional<AddressParts> SplitDeviceAddress(std::string_view text);

// The parts joined with "." as typed (no trimming, no checking): the ping target and the job file's address.
std::string JoinDeviceAddress(const AddressParts& parts);

// True when `text` is a numeric IPv4 address the echo client and the updater can use (the program's address
// rule, ParseIpAddress); no name is ever looked up.
bool IsNumericIpv4(std::string_view text);

}  // namespace kp
