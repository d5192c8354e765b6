#include "app/VersionCheck.h"

#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>

#include "base/NumberRule.h"

namespace kp {
namespace {

using Clock = std::chrono::steady_clock;

constexpr std::size_t kMaxHeaderBytes = std::size_t{16} * 1024;
constexpr std::size_t kMaxBodyBytes = std::size_t{64} * 1024;

char ToUpperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return ToUpperAscii(x) == ToUpperAscii(y); });
}

bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && EqualsIgnoringCase(text.substr(0, prefix.size()), prefix);
}

std::optional<std::uint16_t> ParsePort(std::string_view text) {
  if (text.empty() || text.size() > 5) return std::nullopt;
  unsigned value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<unsigned>(c - '0');
  }
  if (value == 0 || value > 65535) return std::nullopt;
  return static_cast<std::uint16_t>(value);
}

// Milliseconds left until `deadline`, never negative.
int RemainingMs(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return static_cast<int>(std::clamp<long long>(left, 0, 24LL * 3600 * 1000));
}

// Waits until `fd` is ready for `events`; false when the deadline passed first.
bool WaitFor(int fd, short events, Clock::time_point deadline) {
  for (;;) {
    const int ms = RemainingMs(deadline);
    if (ms <= 0) return false;
    pollfd entry{fd, events, 0};
    const int rc = poll(&entry, 1, ms);
    if (rc > 0) return true;
    if (rc == 0) return false;
    if (errno != EINTR) return false;
  }
}

class Socket {
 public:
  explicit Socket(int fd) : fd_(fd) {}
  ~Socket() {
    if (fd_ >= 0) close(fd_);
  }
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;
  int Fd() const { return fd_; }

 private:
  int fd_;
};

struct AddrInfoDeleter {
  void operator()(addrinfo* list) const {
    if (list != nullptr) freeaddrinfo(list);
  }
};
using AddrList = std::unique_ptr<addrinfo, AddrInfoDeleter>;

// The addresses of `host`. A numeric address is converted at once; a name is looked up on a helper thread so
// that a slow resolver cannot hold the check past its deadline (a late answer is then thrown away).
AddrList Resolve(const std::string& host, std::uint16_t port, Clock::time_point deadline) {
  const std::string service = std::to_string(port);
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_NUMERICHOST | AI_NUMERICSERV;
  addrinfo* numeric = nullptr;
  if (getaddrinfo(host.c_str(), service.c_str(), &hints, &numeric) == 0) return AddrList(numeric);

  struct Lookup {
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    bool abandoned = false;
    addrinfo* result = nullptr;
  };
  auto lookup = std::make_shared<Lookup>();
  hints.ai_flags = AI_NUMERICSERV | AI_ADDRCONFIG;
  try {
    std::thread([lookup, host, service, hints] {
      addrinfo* found = nullptr;
      if (getaddrinfo(host.c_str(), service.c_str(), &hints, &found) != 0) found = nullptr;
      const std::lock_guard lock(lookup->mutex);
      if (lookup->abandoned) {
        if (found != nullptr) freeaddrinfo(found);
      } else {
        lookup->result = found;
      }
      lookup->finished = true;
      lookup->done.notify_all();
    }).detach();
  } catch (const std::system_error&) {
    return AddrList{};
  }
  std::unique_lock lock(lookup->mutex);
  if (!lookup->done.wait_until(lock, deadline, [&] { return lookup->finished; })) {
    lookup->abandoned = true;
    return AddrList{};
  }
  return AddrList(lookup->result);
}

// A connected non-blocking socket to the first address that answers, or -1.
int Connect(const addrinfo* addresses, Clock::time_point deadline) {
  for (const addrinfo* address = addresses; address != nullptr; address = address->ai_next) {
    if (RemainingMs(deadline) <= 0) return -1;
    const int fd =
        socket(address->ai_family, address->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, address->ai_protocol);
    if (fd < 0) continue;
    if (connect(fd, address->ai_addr, address->ai_addrlen) == 0) return fd;
    if (errno == EINPROGRESS && WaitFor(fd, POLLOUT, deadline)) {
      int error = 0;
      socklen_t length = sizeof error;
      if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0) return fd;
    }
    close(fd);
  }
  return -1;
}

bool SendAll(int fd, std::string_view data, Clock::time_point deadline) {
  while (!data.empty()) {
    const ssize_t sent = send(fd, data.data(), data.size(), MSG_NOSIGNAL);
    if (sent > 0) {
      data.remove_prefix(static_cast<std::size_t>(sent));
    } else if (sent < 0 && errno == EINTR) {
      continue;
    } else if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      if (!WaitFor(fd, POLLOUT, deadline)) return false;
    } else {
      return false;
    }
  }
  return true;
}

struct ReplyHead {
  int status = 0;
  std::size_t bodyStart = 0;
  std::optional<std::size_t> contentLength;
  bool chunked = false;
};

// The status line and headers once they are complete in `raw`; nothing while they are not. `bad` is set when
// what arrived is not an HTTP reply.
std::optional<ReplyHead> ParseHead(std::string_view raw, bool& bad) {
  const std::size_t crlf = raw.find("\r\n\r\n");
  const std::size_t lf = raw.find("\n\n");
  if (crlf == std::string_view::npos && lf == std::string_view::npos) return std::nullopt;
  ReplyHead head;
  std::size_t headEnd = 0;
  if (lf == std::string_view::npos || (crlf != std::string_view::npos && crlf < lf)) {
    headEnd = crlf;
    head.bodyStart = crlf + 4;
  } else {
    headEnd = lf;
    head.bodyStart = lf + 2;
  }
  std::string_view rest = raw.substr(0, headEnd);
  bool first = true;
  while (!rest.empty() || first) {
    const std::size_t end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (first) {
      first = false;
      // "HTTP/1.x 200 OK"
      const std::size_t blank = line.find(' ');
      if (!line.starts_with("HTTP/") || blank == std::string_view::npos || line.size() < blank + 4) {
        bad = true;
        return std::nullopt;
      }
      const std::string_view code = line.substr(blank + 1, 3);
      if (!std::all_of(code.begin(), code.end(), [](char c) { return c >= '0' && c <= '9'; }) ||
          (line.size() > blank + 4 && line[blank + 4] != ' ')) {
        bad = true;
        return std::nullopt;
      }
      head.status = (code[0] - '0') * 100 + (code[1] - '0') * 10 + (code[2] - '0');
      continue;
    }
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    const std::string_view name = Trim(line.substr(0, colon));
    const std::string_view value = Trim(line.substr(colon + 1));
    if (EqualsIgnoringCase(name, "Content-Length")) {
      if (value.empty() || value.size() > 18 ||
          !std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        bad = true;
        return std::nullopt;
      }
      head.contentLength = static_cast<std::size_t>(std::stoull(std::string(value)));
    } else if (EqualsIgnoringCase(name, "Transfer-Encoding") && !EqualsIgnoringCase(value, "identity")) {
      head.chunked = true;
    }
  }
  return head;
}

}  // namespace

std::optional<HttpServer> ParseHttpServer(std::string_view address) {
  address = Trim(address);
  if (StartsWithIgnoringCase(address, "http://")) {
    address.remove_prefix(7);
  } else if (address.find("://") != std::string_view::npos) {
    return std::nullopt;
  }
  const std::size_t slash = address.find('/');
  const std::string_view authority = address.substr(0, slash);
  std::string_view base = slash == std::string_view::npos ? std::string_view{} : address.substr(slash);
  while (!base.empty() && base.back() == '/') base.remove_suffix(1);
  if (authority.find('@') != std::string_view::npos) return std::nullopt;

  HttpServer server;
  std::string_view portText;
  if (authority.starts_with('[')) {
    const std::size_t close = authority.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    server.host = std::string(authority.substr(1, close - 1));
    const std::string_view after = authority.substr(close + 1);
    if (!after.empty()) {
      if (after.front() != ':') return std::nullopt;
      portText = after.substr(1);
      if (portText.empty()) return std::nullopt;
    }
  } else {
    const std::size_t colon = authority.find(':');
    server.host = std::string(authority.substr(0, colon));
    if (colon != std::string_view::npos) {
      portText = authority.substr(colon + 1);
      if (portText.empty()) return std::nullopt;
    }
  }
  if (server.host.empty()) return std::nullopt;
  if (!portText.empty()) {
    const auto port = ParsePort(portText);
    if (!port) return std::nullopt;
    server.port = *port;
  }
  server.basePath = std::string(base);
  return server;
}

std::optional<HttpReply> HttpGet(const HttpServer& server, std::string_view path, std::chrono::milliseconds timeout) {
  try {
    const Clock::time_point deadline = Clock::now() + timeout;
    const AddrList addresses = Resolve(server.host, server.port, deadline);
    if (!addresses) return std::nullopt;
    const Socket connection(Connect(addresses.get(), deadline));
    if (connection.Fd() < 0) return std::nullopt;

    const bool ipv6 = server.host.find(':') != std::string::npos;
    std::string request = "GET ";
    request += server.basePath;
    request += path;
    request += " HTTP/1.0\r\nHost: ";
    if (ipv6) request += '[';
    request += server.host;
    if (ipv6) request += ']';
    if (server.port != 80) {
      request += ':';
      request += std::to_string(server.port);
    }
    request += "\r\nUser-Agent: ";
    request += ProductCode;
    request += '/';
    request += SoftwareVersion;
    request += "\r\nAccept: */*\r\nConnection: close\r\n\r\n";
    if (!SendAll(connection.Fd(), request, deadline)) return std::nullopt;

    std::string raw;
    std::optional<ReplyHead> head;
    char buffer[4096];
    for (;;) {
      if (head && head->contentLength && raw.size() - head->bodyStart >= *head->contentLength) break;
      if (!WaitFor(connection.Fd(), POLLIN, deadline)) return std::nullopt;
      const ssize_t received = recv(connection.Fd(), buffer, sizeof buffer, 0);
      if (received == 0) break;  // the server closed the connection: the reply is complete
      if (received < 0) {
        if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) continue;
        return std::nullopt;
      }
      raw.append(buffer, static_cast<std::size_t>(received));
      if (!head) {
        bool bad = false;
        head = ParseHead(raw, bad);
        if (bad || (!head && raw.size() > kMaxHeaderBytes)) return std::nullopt;
        if (head && (head->chunked || (head->contentLength && *head->contentLength > kMaxBodyBytes))) {
          return std::nullopt;
        }
      }
      if (head && raw.size() - head->bodyStart > kMaxBodyBytes) return std::nullopt;
    }
    if (!head) return std::nullopt;
    HttpReply reply;
    reply.status = head->status;
    reply.body = raw.substr(head->bodyStart);
    if (head->contentLength) {
      if (reply.body.size() < *head->contentLength) return std::nullopt;  // cut short
      reply.body.resize(*head->contentLength);
    }
    return reply;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

std::int32_t Conv_Version(std::string_view Ver_str) {
  if (const std::size_t blank = Ver_str.find(' '); blank != std::string_view::npos) {
    Ver_str = Ver_str.substr(blank + 1);
  }
  Ver_str = Trim(Ver_str);
  if (Ver_str.size() < 5) return -1;
  const char digits[] = {Ver_str[0], Ver_str[2], Ver_str[3], Ver_str[4]};
  return ParseNumber(std::string_view(digits, sizeof digits)).value_or(-1);
}

bool IsNewerVersionReply(std::string_view reply, std::string_view localVersion) {
  const std::string_view trimmed = Trim(reply);
  if (trimmed.empty() || EqualsIgnoringCase(trimmed, "VER. 0.000")) return false;
  const std::int32_t local = Conv_Version(localVersion);
  const std::int32_t remote = Conv_Version(trimmed);
  return local != -1 && remote != -1 && remote > local;
}

bool Check_Version(std::string_view server, std::chrono::milliseconds timeout, std::string_view localVersion) {
  const auto parsed = ParseHttpServer(server);
  if (!parsed) return false;
  const auto reply = HttpGet(*parsed, std::string(VersionQueryPath) + ProductCode, timeout);
  if (!reply || reply->status < 200 || reply->status > 299) return false;
  return IsNewerVersionReply(reply->body, localVersion);
}

}  // namespace kp
