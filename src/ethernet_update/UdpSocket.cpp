/*
 * Wraps one nonblocking IPv4 datagram socket and owns its descriptor, closing it on destruction or
 * when a move-assignment replaces it. Open creates and binds the socket, SendTo and Receive each
 * move a single datagram, and two helpers convert endpoints to and from sockaddr_in with the
 * address bytes kept in network order. Because the socket never blocks, Receive builds its timeout
 * itself by alternating recvfrom and poll until a deadline passes.
 */
#include "ethernet_update/UdpSocket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <fmt/format.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <utility>

#include "ethernet_update/Protocol.h"

namespace kp::updater {
namespace {

sockaddr_in ToSockaddr(const Endpoint& endpoint) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(endpoint.port);
  // The four bytes are copied as they stand, so ip[0] becomes the first octet of the address in
  // network order.
  std::memcpy(&address.sin_addr.s_addr, endpoint.ip.data(), 4);
  return address;
}

Endpoint FromSockaddr(const sockaddr_in& address) {
  Endpoint endpoint;
  std::memcpy(endpoint.ip.data(), &address.sin_addr.s_addr, 4);
  endpoint.port = ntohs(address.sin_port);
  return endpoint;
}

}  // namespace

std::string FormatIp(const Ipv4Bytes& ip) { return fmt::format("{}.{}.{}.{}", ip[0], ip[1], ip[2], ip[3]); }

std::string FormatEndpoint(const Endpoint& endpoint) {
  return fmt::format("{}:{}", FormatIp(endpoint.ip), endpoint.port);
}

std::variant<UdpSocket, std::string> UdpSocket::Open(const Ipv4Bytes& ip, std::uint16_t port) {
  const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return fmt::format("cannot open a UDP socket: {}", std::strerror(errno));
  // The descriptor is wrapped before bind so that, when bind fails and the error text is returned,
  // the destructor of `socket` closes it.
  UdpSocket socket(fd);
  const sockaddr_in address = ToSockaddr({ip, port});
  // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): the sockets interface takes sockaddr.
  if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    return fmt::format("cannot use {}: {}", FormatEndpoint({ip, port}), std::strerror(errno));
  }
  return socket;
}

UdpSocket::UdpSocket(UdpSocket&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

UdpSocket& UdpSocket::operator=(UdpSocket&& other) noexcept {
  if (this != &other) {
    // The self-move check keeps this object from closing the descriptor it would then take back
    // from itself.
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

UdpSocket::~UdpSocket() {
  if (fd_ >= 0) ::close(fd_);
}

bool UdpSocket::SendTo(const Endpoint& to, std::span<const std::uint8_t> bytes) {
  const sockaddr_in address = ToSockaddr(to);
  // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): the sockets interface takes sockaddr.
  const ssize_t sent =
      ::sendto(fd_, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&address), sizeof address);
  if (sent >= 0) return true;
  // A full buffer (EAGAIN, EWOULDBLOCK, ENOBUFS) counts as sent and lost, and so does
  // ECONNREFUSED, which a datagram socket reports after an earlier send drew a port-unreachable
  // reply; only other errors give false.
  return errno == EAGAIN || errno == EWOULDBLOCK || errno == ENOBUFS || errno == ECONNREFUSED;
}

std::optional<Datagram> UdpSocket::Receive(std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  // One byte larger than the largest packet: an over-long datagram, which recvfrom cuts to the
  // buffer, still arrives longer than kMaxPacketSize, so DecodePacket can report it as TooLong
  // instead of seeing a packet of plausible length.
  std::array<std::uint8_t, kMaxPacketSize + 1> buffer{};
  for (;;) {
    sockaddr_in from{};
    socklen_t fromLength = sizeof from;
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): the sockets interface takes sockaddr.
    const ssize_t n = ::recvfrom(fd_, buffer.data(), buffer.size(), 0, reinterpret_cast<sockaddr*>(&from), &fromLength);
    if (n >= 0) {
      Datagram datagram{FromSockaddr(from), {}};
      datagram.bytes.assign(buffer.begin(), buffer.begin() + n);
      return datagram;
    }
    // EINTR and a pending ECONNREFUSED are treated like "no data yet"; any other error ends the
    // wait with nothing.
    if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR && errno != ECONNREFUSED) return std::nullopt;
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    // With a zero timeout this is reached after one nonblocking attempt, so only a datagram that
    // was already queued is returned.
    if (left.count() <= 0) return std::nullopt;
    // The extra millisecond makes up for what duration_cast truncated, so poll does not wake just
    // before the deadline and spin with a zero wait. Whether poll saw data or timed out, the loop
    // tries recvfrom again and then checks the deadline.
    pollfd wait{fd_, POLLIN, 0};
    ::poll(&wait, 1, static_cast<int>(left.count()) + 1);
  }
}

// A failing getsockname gives 0, the same value as no port.
std::uint16_t UdpSocket::LocalPort() const {
  sockaddr_in address{};
  socklen_t length = sizeof address;
  // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): the sockets interface takes sockaddr.
  if (::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0) return 0;
  return ntohs(address.sin_port);
}

}  // namespace kp::updater
