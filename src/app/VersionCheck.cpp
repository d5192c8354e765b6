/*
 * Checks whether a server offers a newer program version. ParseHttpServer splits and vets a
 * plain-HTTP server address, and VersionQueryUrl rebuilds a canonical query URL from those parts.
 * Conv_Version turns version texts into integers, which IsNewerVersionReply compares, and
 * IsNewerVersionResponse adds the HTTP status test on top. The functions keep no state, so they
 * may be called in any order.
 */
#include "app/VersionCheck.h"

#include <algorithm>
#include <string>

#include "base/NumberRule.h"
#include "base/Text.h"

namespace kp {
namespace {

bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && EqualsIgnoreCase(text.substr(0, prefix.size()), prefix);
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsHexDigit(char c) { return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// At most five digits are read, so the value stays below 100000 and cannot overflow before the
// range test: "8080" gives 8080, while "0", "65536" and "+80" give nothing.
std::optional<std::uint16_t> ParsePort(std::string_view text) {
  if (text.empty() || text.size() > 5) return std::nullopt;
  unsigned value = 0;
  for (const char c : text) {
    if (!IsDigit(c)) return std::nullopt;
    value = value * 10 + static_cast<unsigned>(c - '0');
  }
  if (value == 0 || value > 65535) return std::nullopt;
  return static_cast<std::uint16_t>(value);
}

bool IsHostName(std::string_view host) {
  return std::all_of(host.begin(), host.end(),
                     [](char c) { return IsLetter(c) || IsDigit(c) || c == '-' || c == '.' || c == '_'; });
}

// At least one ':' is required, so a bracketed text such as "[abc]" is refused even though every
// character is a hex digit.
bool IsIpv6Literal(std::string_view host) {
  return host.find(':') != std::string_view::npos &&
         std::all_of(host.begin(), host.end(), [](char c) { return IsHexDigit(c) || c == ':' || c == '.'; });
}

bool IsPlainPath(std::string_view path) {
  return std::all_of(path.begin(), path.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte > ' ' && byte < 0x7F && c != '?' && c != '#';
  });
}

}  // namespace

std::optional<HttpServer> ParseHttpServer(std::string_view address) {
  address = Trim(address);
  if (StartsWithIgnoringCase(address, "http://")) {
    address.remove_prefix(7);
  } else if (address.find("://") != std::string_view::npos) {
    return std::nullopt;
  }
  // The authority runs up to the first '/' and the base path keeps that slash: "host:81/api//"
  // gives authority "host:81" and base "/api", and a bare "/" leaves the base empty.
  const std::size_t slash = address.find('/');
  const std::string_view authority = address.substr(0, slash);
  std::string_view base = slash == std::string_view::npos ? std::string_view{} : address.substr(slash);
  while (!base.empty() && base.back() == '/') base.remove_suffix(1);
  if (authority.find('@') != std::string_view::npos || !IsPlainPath(base)) return std::nullopt;

  HttpServer server;
  std::string_view portText;
  if (authority.starts_with('[')) {
    const std::size_t close = authority.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    server.host = std::string(authority.substr(1, close - 1));
    if (!IsIpv6Literal(server.host)) return std::nullopt;
    const std::string_view after = authority.substr(close + 1);
    if (!after.empty()) {
      if (after.front() != ':') return std::nullopt;
      portText = after.substr(1);
      if (portText.empty()) return std::nullopt;
    }
  } else {
    const std::size_t colon = authority.find(':');
    server.host = std::string(authority.substr(0, colon));
    if (!IsHostName(server.host)) return std::nullopt;
    if (colon != std::string_view::npos) {
      portText = authority.substr(colon + 1);
      if (portText.empty()) return std::nullopt;
    }
  }
  // A name host passes IsHostName even when empty (":80" gives host ""), so the empty host is
  // refused here.
  if (server.host.empty()) return std::nullopt;
  if (!portText.empty()) {
    const auto port = ParsePort(portText);
    if (!port) return std::nullopt;
    server.port = *port;
  }
  server.basePath = std::string(base);
  return server;
}

std::optional<std::string> VersionQueryUrl(std::string_view server, std::string_view product) {
  const auto parsed = ParseHttpServer(server);
  if (!parsed) return std::nullopt;
  // Only a bracketed IPv6 host can hold ':', since IsHostName refuses it, so this puts back the
  // brackets that ParseHttpServer removed.
  const bool ipv6 = parsed->host.find(':') != std::string::npos;
  std::string url = "http://";
  if (ipv6) url += '[';
  url += parsed->host;
  if (ipv6) url += ']';
  if (parsed->port != 80) {
    url += ':';
    url += std::to_string(parsed->port);
  }
  url += parsed->basePath;
  url += VersionQueryPath;
  url += product;
  return url;
}

std::int32_t Conv_Version(std::string_view Ver_str) {
  if (const std::size_t blank = Ver_str.find(' '); blank != std::string_view::npos) {
    Ver_str = Ver_str.substr(blank + 1);
  }
  Ver_str = Trim(Ver_str);
  // Five characters are the fewest that reach index 4; "VER. 1.010" becomes "1.010", which is read
  // as "1010".
  if (Ver_str.size() < 5) return -1;
  const char digits[] = {Ver_str[0], Ver_str[2], Ver_str[3], Ver_str[4]};
  return ParseNumber(std::string_view(digits, sizeof digits)).value_or(-1);
}

bool IsNewerVersionReply(std::string_view reply, std::string_view localVersion) {
  const std::string_view trimmed = Trim(reply);
  if (trimmed.empty() || EqualsIgnoreCase(trimmed, "VER. 0.000")) return false;
  const std::int32_t local = Conv_Version(localVersion);
  const std::int32_t remote = Conv_Version(trimmed);
  // Both texts must read as versions and the remote one must be strictly greater, so an equal
  // version reports nothing.
  return local != -1 && remote != -1 && remote > local;
}

bool IsNewerVersionResponse(int status, std::string_view body, std::string_view localVersion) {
  return status >= 200 && status <= 299 && IsNewerVersionReply(body, localVersion);
}

}  // namespace kp
