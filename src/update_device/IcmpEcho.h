#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kp {

// What one ICMP echo request came to.
enum class EchoOutcome {
  Reply,         // an echo reply to this request arrived; bytesReceived holds its data size
  NoReply,       // nothing answered within the time-out
  BadAddress,    // the target is not a numeric IPv4 address
  NoPermission,  // the system allows this program neither an ICMP datagram socket nor a raw socket, or its
                 // packet filter refuses the request
  Failed,        // the request could not be sent (no route, network down, ...)
};

struct EchoResult {
  EchoOutcome outcome = EchoOutcome::NoReply;
  std::size_t bytesReceived = 0;  // data bytes of the reply (ICMP header not counted); 0 without a reply
  std::string detail;             // for NoPermission and Failed: what the system said, in English
};

// The echo client of the update window: one IPv4 echo request at a time, answered or timed out before
// Echo returns. The target is taken only as a numeric address (the program's address rule, no name look-up).
// It uses an unprivileged ICMP datagram socket where the system allows one for this process's group
// (/proc/sys/net/ipv4/ping_group_range), a raw socket otherwise.
class IcmpEchoClient {
 public:
  // Size of the whole ICMP message sent (8-byte header, then the data padded with zeros).
  std::size_t packetSize = 1024;
  std::chrono::milliseconds replyTimeout{400};

  // Sends one echo request to `host` with `data` at the start of its data and waits for the matching reply.
  // Requests are numbered by the client.
  EchoResult Echo(std::string_view host, std::string_view data);

 private:
  std::uint16_t sequence_ = 0;
};

// True when the group range in `rangeText` (the contents of ping_group_range: "low high") holds `group`.
bool PingGroupRangeAllows(std::string_view rangeText, std::uint32_t group);

// The Internet checksum of `bytes` (ones' complement of the ones' complement sum of 16-bit words).
std::uint16_t InternetChecksum(const std::uint8_t* bytes, std::size_t size);

}  // namespace kp
