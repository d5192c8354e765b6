// Any datagram through the packet decoder and the simulated converter: no crash, a decoded packet encodes
// back to the same bytes, and the converter answers only with packets that decode (or, to an older
// updater's request, with the refusal in that version's framing). The input is also sent
// with a valid frame (magic, version, length and CRC put right), so that the converter's commands are reached.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <variant>
#include <vector>

#include "ethernet_update/Protocol.h"
#include "sim/Converter.h"

namespace {

kp::sim::Converter& Device() {
  static kp::sim::Converter converter([] {
    kp::sim::ConverterOptions options;
    options.startInBootLoader = true;
    options.restartTime = std::chrono::milliseconds(0);
    return options;
  }());
  return converter;
}

void Offer(std::span<const std::uint8_t> bytes) {
  const kp::updater::Endpoint peer{{127, 0, 0, 1}, 1};
  for (const auto port : {kp::sim::PortKind::Boot, kp::sim::PortKind::Application}) {
    const auto reply = Device().Handle(port, peer, bytes, kp::sim::Clock::now());
    if (reply && !std::holds_alternative<kp::updater::Packet>(kp::updater::DecodePacket(*reply)) &&
        *reply != kp::updater::OldVersionRefusal(bytes)) {
      std::abort();
    }
  }
}

}  // namespace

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
    (void)DecodeRangeCheck(packet->payload);
  }
  Offer(bytes);

  if (size >= kHeaderSize && size <= kHeaderSize + kMaxPayload) {
    std::vector<std::uint8_t> framed(data, data + size);
    framed[0] = kMagic0;
    framed[1] = kMagic1;
    framed[2] = kProtocolVersion;
    framed[12] = static_cast<std::uint8_t>((size - kHeaderSize) & 0xFF);
    framed[13] = static_cast<std::uint8_t>((size - kHeaderSize) >> 8);
    const std::uint32_t crc = Crc32(framed);
    for (int shift = 0; shift < 32; shift += 8) framed.push_back(static_cast<std::uint8_t>(crc >> shift));
    Offer(framed);
  }
  return 0;
}
