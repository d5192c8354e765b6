#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "app/Identity.h"

namespace kp {

// How long one version check may last in all (name lookup, connection, request and reply), and also the
// longest the server may stay silent. The window that asked keeps working meanwhile.
inline constexpr std::chrono::milliseconds kVersionCheckTimeout{5000};

// The largest reply body the check reads; a longer one is not a version text and counts as no answer.
inline constexpr std::size_t kMaxVersionReplyBytes = std::size_t{64} * 1024;

// The parts of a plain-HTTP server address "http://host[:port][/base]" (the scheme may be left out; an IPv6
// host is written in brackets). `basePath` has no trailing slash.
struct HttpServer {
  std::string host;
  std::uint16_t port = 80;
  std::string basePath;
};

// Nothing when the text is not a plain-HTTP address (another scheme such as https, an empty host, a port
// that is not a number from 1 to 65535, user information), when the host is neither a name (letters, digits,
// '-', '.', '_') nor a bracketed IPv6 address, or when the base path holds a blank, a control character, a
// '?', a '#' or a byte outside ASCII: the address becomes the start of the query's URL and must not change
// its meaning there.
std::optional<HttpServer> ParseHttpServer(std::string_view address);

// The URL of the version query for `product` on the web server at `server`:
// "http://host[:port][/base]" + VersionQueryPath + product, the port written only when it is not 80.
// Nothing when `server` is not a usable plain-HTTP address (ParseHttpServer).
std::optional<std::string> VersionQueryUrl(std::string_view server, std::string_view product = ProductCode);

// A version text as a comparable number: the text after its first blank (the whole text without one),
// trimmed; its characters 1, 3, 4 and 5 (the second, normally the point, is skipped) read as an integer.
// -1 when they are not an integer or the trimmed text has fewer than five characters. "1.009" gives 1009,
// "VER. 1.010" gives 1010.
std::int32_t Conv_Version(std::string_view Ver_str);

// True when the server's reply names a version newer than `localVersion`. An empty reply or "VER. 0.000" (in
// any letter case) means that the server knows no version.
bool IsNewerVersionReply(std::string_view reply, std::string_view localVersion);

// The decision on a complete HTTP reply to the version query: only a success status (200 to 299) whose body
// names a newer version (IsNewerVersionReply) reports one. Every other status counts as "no newer version".
bool IsNewerVersionResponse(int status, std::string_view body, std::string_view localVersion);

}  // namespace kp
