#pragma once

namespace kp {

// This program's version ("1.009"): the build's project version, set once in the top CMakeLists.txt.
inline constexpr const char* kSoftwareVersion = KP_SOFTWARE_VERSION;
// The comment that follows the root element of the configuration files this version writes.
inline constexpr const char* kVersionComment = "SW_VERSION = " KP_SOFTWARE_VERSION;

}  // namespace kp
