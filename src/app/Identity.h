#pragma once

#include "base/Version.h"

// The identity of the configured product and of this program, fixed for the build.
namespace kp {

inline constexpr const char* ProductCode = "KP40318";
inline constexpr const char* ProductDescription = "BACnet Master / KNX - Converter";
inline constexpr const char* ProductTitle = "Quorvane - Configurator KP40318 - BACnet Master / KNX ";
inline constexpr const char* SoftwareVersion = kSoftwareVersion;
inline constexpr const char* DocumentCode = "UG40318";
inline constexpr const char* DeviceCode = "GT40318";

// The maker's web server (scheme and host, no trailing slash) and the pages the program opens there.
inline constexpr const char* MakerServer = KP_MAKER_SERVER;
inline constexpr const char* HomePagePath = "/HOME/default.asp?frompg=";
inline constexpr const char* DownloadPagePath = "/Home/download/download.asp#GT40318";
inline constexpr const char* VersionQueryPath = "/home/download/GetversionSW.asp?nomesw=";

}  // namespace kp
