#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "app/Identity.h"

namespace kp {

// How long one version check may last in all (name lookup, connection, request and reply). The check runs
// on the user-interface thread, so it is kept short.
inline constexpr std::chrono::milliseconds kVersionCheckTimeout{5000};

// The parts of a plain-HTTP server address "http://host[:port][/base]" (the scheme may be left out; an IPv6
// host is written in brackets). `basePath` has no trailing slash.
struct HttpServer {
  std::string host;
  std::uint16_t port = 80;
  std::string basePath;
};

// Nothing when the text is not a plain-HTTP address (another scheme such as https, an empty host, a port
// that is not a number from 1 to 65535).
std::optional<HttpServer> ParseHttpServer(std::string_view address);

struct HttpReply {
  int status = 0;
  std::string body;
};

// One blocking HTTP/1.0 GET of `path` (beginning with "/") on `server`. Nothing on any failure: an address
// that cannot be parsed or resolved, no connection, a reply that is not HTTP or is cut short, a body larger
// than 64 KiB, or `timeout` running out. The whole exchange, the name lookup included, ends within about
// `timeout`. Uses no cookies and follows no redirections.
std::optional<HttpReply> HttpGet(const HttpServer& server, std::string_view path, std::chrono::milliseconds timeout);

// A version text as a comparable number: the text after its first blank (the whole text without one),
// trimmed; its characters 1, 3, 4 and 5 (the second, normally the point, is skipped) read as an integer.
// -1 when they are not an integer or the trimmed text has fewer than five characters. "1.009" gives 1009,
// "VER. 1.010" gives 1010.
std::int32_t Conv_Version(std::string_view Ver_str);

// True when the server's reply names a version newer than `localVersion`. An empty reply or "VER. 0.000" (in
// any letter case) means that the server knows no version.
bool IsNewerVersionReply(std::string_view reply, std::string_view localVersion);

// Asks the maker's web server for the newest published version of this configurator and compares it with
// `localVersion`. Every failure (no connection, an error status, a time-out) counts as "no newer version".
bool Check_Version(std::string_view server = MakerServer, std::chrono::milliseconds timeout = kVersionCheckTimeout,
                   std::string_view localVersion = SoftwareVersion);

}  // namespace kp
