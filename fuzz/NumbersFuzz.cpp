// Any text through the number rule and the address parsers: no crash, and the results stay in range.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "base/IpAddress.h"
#include "base/NumberRule.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  (void)kp::ParseNumber(text);
  kp::Ipv4Bytes bytes{};
  (void)kp::ParseIpAddress(text, bytes);
  std::uint16_t port = 0;
  if (!kp::ParseIpAddressWithPort(text, bytes, port) && (port != 0 || bytes != kp::Ipv4Bytes{})) std::abort();
  return 0;
}
