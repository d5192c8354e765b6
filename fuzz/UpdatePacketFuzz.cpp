// Any datagram through the packet decoder and the simulated converter: no crash, a decoded packet encodes
// back to the same bytes, and the converter answers only with packets that decode.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <variant>

#include "sim/Converter.h"
#include "updater/Protocol.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kp::updater;
  const std::span<const std::uint8_t> bytes(data, size);
  const auto decoded = DecodePacket(bytes);
  if (const auto* packet = std::get_if<Packet>(&decoded)) {
    const auto again = EncodePacket(*packet);
    if (again.size() != size || !std::equal(again.begin(), again.end(), data)) std::abort();
    (void)DecodeHelloInfo(packet->payload);
    (void)DecodeCssRecord(packet->payload);
    (void)DecodeWords(packet->payload);
  }
  static kp::sim::Converter converter([] {
    kp::sim::ConverterOptions options;
    options.startInBootLoader = true;
    return options;
  }());
  const Endpoint peer{{127, 0, 0, 1}, 1};
  for (const auto port : {kp::sim::PortKind::Boot, kp::sim::PortKind::Application}) {
    const auto reply = converter.Handle(port, peer, bytes, kp::sim::Clock::now());
    if (reply && !std::holds_alternative<Packet>(DecodePacket(*reply))) std::abort();
  }
  return 0;
}
