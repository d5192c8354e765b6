#include "update_device/IcmpEcho.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>
#include <vector>

#include "base/IpAddress.h"

namespace kp {
namespace {

constexpr std::uint8_t kEchoRequest = 8;
constexpr std::uint8_t kEchoReply = 0;
constexpr std::size_t kHeaderSize = 8;

// An open ICMP socket, closed when it goes.
class IcmpSocket {
 public:
  IcmpSocket() = default;
  IcmpSocket(const IcmpSocket&) = delete;
  IcmpSocket& operator=(const IcmpSocket&) = delete;
  ~IcmpSocket() {
    if (fd_ >= 0) ::close(fd_);
  }

  // Opens a datagram socket when the system lets this process's groups use one, a raw socket otherwise;
  // when the preferred kind is refused, the other is tried. An error text when neither can be had.
  std::optional<std::string> Open(bool& permissionDenied) {
    const bool datagramFirst = GroupMayPing();
    int firstError = 0;
    for (const bool datagram : {datagramFirst, !datagramFirst}) {
      fd_ = ::socket(AF_INET, (datagram ? SOCK_DGRAM : SOCK_RAW) | SOCK_CLOEXEC, IPPROTO_ICMP);
      if (fd_ >= 0) {
        datagram_ = datagram;
        return std::nullopt;
      }
      if (firstError == 0) firstError = errno;
    }
    const int lastError = errno;
    permissionDenied = (firstError == EACCES || firstError == EPERM) && (lastError == EACCES || lastError == EPERM);
    if (permissionDenied) {
      return "this system allows the program neither an unprivileged ICMP socket (its group is outside "
             "/proc/sys/net/ipv4/ping_group_range \"" +
             PingGroupRangeText() + "\") nor a raw socket (the CAP_NET_RAW capability is missing)";
    }
    return std::string("cannot open an ICMP socket: ") + std::strerror(lastError);
  }

  int Fd() const { return fd_; }
  // A datagram socket receives the ICMP message alone, and the system fills in the identifier; a raw
  // socket receives the IPv4 header first and every ICMP message that reaches the host.
  bool Datagram() const { return datagram_; }

 private:
  static std::string PingGroupRangeText() {
    std::ifstream file("/proc/sys/net/ipv4/ping_group_range");
    std::string low;
    std::string high;
    file >> low >> high;
    return low + " " + high;
  }

  static bool GroupMayPing() {
    const std::string range = PingGroupRangeText();
    if (PingGroupRangeAllows(range, static_cast<std::uint32_t>(::getegid()))) return true;
    std::vector<gid_t> groups(static_cast<std::size_t>(std::max(0, ::getgroups(0, nullptr))));
    const int count = ::getgroups(static_cast<int>(groups.size()), groups.data());
    for (int i = 0; i < count; ++i) {
      if (PingGroupRangeAllows(range, static_cast<std::uint32_t>(groups[static_cast<std::size_t>(i)]))) return true;
    }
    return false;
  }

  int fd_ = -1;
  bool datagram_ = false;
};

std::uint16_t Read16(const std::uint8_t* bytes) {
  return static_cast<std::uint16_t>((bytes[0] << 8) | bytes[1]);  // network order
}

}  // namespace

bool PingGroupRangeAllows(std::string_view rangeText, std::uint32_t group) {
  std::istringstream in{std::string(rangeText)};
  std::int64_t low = 0;
  std::int64_t high = 0;
  if (!(in >> low >> high)) return false;
  return low <= static_cast<std::int64_t>(group) && static_cast<std::int64_t>(group) <= high;
}

std::uint16_t InternetChecksum(const std::uint8_t* bytes, std::size_t size) {
  std::uint32_t sum = 0;
  for (std::size_t i = 0; i + 1 < size; i += 2) sum += Read16(bytes + i);
  if (size % 2 != 0) sum += static_cast<std::uint32_t>(bytes[size - 1]) << 8;
  while ((sum >> 16) != 0) sum = (sum & 0xFFFFU) + (sum >> 16);
  return static_cast<std::uint16_t>(~sum & 0xFFFFU);
}

EchoResult IcmpEchoClient::Echo(std::string_view host, std::string_view data) {
  Ipv4Bytes target{};
  if (ParseIpAddress(host, target)) return {EchoOutcome::BadAddress, 0, {}};

  IcmpSocket socket;
  bool permissionDenied = false;
  if (auto error = socket.Open(permissionDenied)) {
    return {permissionDenied ? EchoOutcome::NoPermission : EchoOutcome::Failed, 0, std::move(*error)};
  }

  const auto identifier = static_cast<std::uint16_t>(::getpid() & 0xFFFF);
  const auto sequence = ++sequence_;
  std::vector<std::uint8_t> request(std::max(packetSize, kHeaderSize), 0);
  request[0] = kEchoRequest;
  request[4] = static_cast<std::uint8_t>(identifier >> 8);
  request[5] = static_cast<std::uint8_t>(identifier & 0xFF);
  request[6] = static_cast<std::uint8_t>(sequence >> 8);
  request[7] = static_cast<std::uint8_t>(sequence & 0xFF);
  std::copy_n(data.begin(), std::min(data.size(), request.size() - kHeaderSize), request.begin() + kHeaderSize);
  const std::uint16_t checksum = InternetChecksum(request.data(), request.size());
  request[2] = static_cast<std::uint8_t>(checksum >> 8);
  request[3] = static_cast<std::uint8_t>(checksum & 0xFF);

  sockaddr_in address{};
  address.sin_family = AF_INET;
  std::memcpy(&address.sin_addr, target.data(), target.size());
  if (::sendto(socket.Fd(), request.data(), request.size(), 0, reinterpret_cast<const sockaddr*>(&address),
               sizeof address) < 0) {
    // EPERM comes from the system's packet filter or security policy: a refusal, not a missing converter.
    const int error = errno;
    return {error == EPERM ? EchoOutcome::NoPermission : EchoOutcome::Failed, 0,
            std::string("the system refused to send the echo request: ") + std::strerror(error)};
  }

  // Replies that are not ours (other programs' pings on a raw socket, our own request seen on the loopback,
  // error reports) are passed over until ours arrives or the time is up.
  const auto deadline = std::chrono::steady_clock::now() + replyTimeout;
  std::vector<std::uint8_t> buffer(65536);
  for (;;) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    if (left <= 0) return {EchoOutcome::NoReply, 0, {}};
    pollfd wait{socket.Fd(), POLLIN, 0};
    const int ready = ::poll(&wait, 1, static_cast<int>(left));
    if (ready == 0) return {EchoOutcome::NoReply, 0, {}};
    if (ready < 0) {
      if (errno == EINTR) continue;
      return {EchoOutcome::Failed, 0, std::string("cannot wait for the reply: ") + std::strerror(errno)};
    }
    sockaddr_in from{};
    socklen_t fromSize = sizeof from;
    const ssize_t received = ::recvfrom(socket.Fd(), buffer.data(), buffer.size(), MSG_DONTWAIT,
                                        reinterpret_cast<sockaddr*>(&from), &fromSize);
    if (received < 0) continue;  // a pending error report or nothing after all; wait on
    std::size_t offset = 0;
    if (!socket.Datagram()) {
      if (received < 20) continue;
      offset = static_cast<std::size_t>(buffer[0] & 0x0F) * 4;
    }
    const auto size = static_cast<std::size_t>(received);
    if (size < offset + kHeaderSize) continue;
    const std::uint8_t* icmp = buffer.data() + offset;
    if (icmp[0] != kEchoReply || Read16(icmp + 6) != sequence) continue;
    if (!socket.Datagram() &&
        (Read16(icmp + 4) != identifier || std::memcmp(&from.sin_addr, target.data(), target.size()) != 0)) {
      continue;
    }
    return {EchoOutcome::Reply, size - offset - kHeaderSize, {}};
  }
}

}  // namespace kp
