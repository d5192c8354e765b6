/*
 * Turns the texts of the point tables and communication parameters into the numbers and byte
 * layouts of the device configuration. Names are looked up without regard to letter case in tables
 * of name and code, and a text that is no name is read by the number rule where a function allows
 * it. Addresses are cut at their separators and their parts packed into fixed bit fields. The
 * functions share no state beyond the constant tables, so they can be called in any order.
 */
#include "compiler/ValueCodes.h"

#include "base/IpAddress.h"
#include "base/NumberRule.h"
#include "bacnet/BacnetAccess.h"

namespace kp {

namespace {

// The compiler's name tables of BACnet are the point table's vocabulary (bacnet/BacnetAccess.h), as name and
// number only.
template <typename Entry, std::size_t N>
constexpr std::array<NamedCode, N> NamedCodesOf(const std::array<Entry, N>& entries) {
  std::array<NamedCode, N> codes{};
  // Entries keep their order, so a first match by name or by code follows the vocabulary's order.
  for (std::size_t i = 0; i < N; ++i) codes[i] = {entries[i].name, entries[i].code};
  return codes;
}

}  // namespace

const std::array<NamedCode, 15> kBacnetObjectTypeNames = NamedCodesOf(kBacnetObjectTypes);
const std::array<NamedCode, 10> kBacnetPropertyNames = NamedCodesOf(kBacnetProperties);
const std::array<NamedCode, 13> kBacnetDataTypeNames = NamedCodesOf(kBacnetDataTypes);

const std::array<NamedCode, 2> kKnxApciNames = {{{"Write", 128}, {"Read", 0}}};

const std::array<NamedCode, 4> kKnxPriorityNames = {{{"System", 0}, {"Normal", 1}, {"Urgent", 2}, {"Low", 3}}};

// Every format code lies in the top four bits of a 16-bit value, so the loader can or it into the
// KNX flags beside single-bit switches.
const std::array<NamedCode, 10> kKnxFormatNames = {{
    {"None", 0},
    {"Swap16", 0x1000},
    {"Swap32", 0x2000},
    {"Swap All", 0x3000},
    {"Int to Float", 0x4000},
    {"Float to Int", 0x5000},
    {"Float16 to Float32", 0x6000},
    {"Float16 to Int", 0x7000},
    {"Float16 to Int * 10", 0x8000},
    {"Float16 to Int * 100", 0x9000},
}};

namespace {

// The first entry whose name equals `text` without regard to letter case, or nothing.
const NamedCode* FindName(std::span<const NamedCode> table, std::string_view text) {
  // On a duplicate name the earlier entry wins; an empty table gives nullptr.
  for (const NamedCode& entry : table) {
    if (EqualsIgnoreCase(entry.name, text)) return &entry;
  }
  return nullptr;
}

// The text cut at the first `separator`: the part before and the part after, or the whole text and
// nothing when it holds no separator.
struct Cut {
  std::string_view before;
  std::string_view after;
  bool found;
};
// Only the first separator cuts: "1.2.3" at '.' gives "1" and "2.3".
Cut CutAt(std::string_view text, char separator) {
  const std::size_t at = text.find(separator);
  if (at == std::string_view::npos) return {text, {}, false};
  return {text.substr(0, at), text.substr(at + 1), true};
}

std::uint32_t U32(std::int32_t value) { return static_cast<std::uint32_t>(value); }

}  // namespace

// The reverse of FindName: the first entry with an equal code, or nullptr. For example, 0 in
// kKnxFormatNames gives "None".
const char* NameOfCode(std::span<const NamedCode> table, std::int32_t code) {
  for (const NamedCode& entry : table) {
    if (entry.code == code) return entry.name;
  }
  return nullptr;
}

// Names are compared without regard to letter case; the number rule reads hexadecimal digits and prefixes in
// either case, so a text that is no name is read as it stands.
std::int32_t BacnetObjectTypeCode(std::string_view text) {
  const std::string_view key = Trim(text);
  if (const NamedCode* entry = FindName(kBacnetObjectTypeNames, key)) return entry->code;
  return NumberOr(key, 0);
}

std::int32_t BacnetPropertyCode(std::string_view text) {
  const std::string_view key = Trim(text);
  if (const NamedCode* entry = FindName(kBacnetPropertyNames, key)) return entry->code;
  return NumberOr(key, 0);
}

std::int32_t BacnetDataTypeCode(std::string_view text) {
  // A data type has no numeric form: any text that is no name gives 0.
  const NamedCode* entry = FindName(kBacnetDataTypeNames, Trim(text));
  return entry ? entry->code : 0;
}

std::uint16_t ParseDeviceKnxAddress(std::string_view text) {
  const Cut first = CutAt(text, '.');
  // 4372 is 1*4096 + 1*256 + 20, the value that the dotted form's fall-backs give.
  if (!first.found) return static_cast<std::uint16_t>(NumberOr(text, 4372));
  const std::string_view a = Trim(first.before);
  const Cut second = CutAt(Trim(first.after), '.');
  const std::string_view b = second.found ? Trim(second.before) : std::string_view{};
  const std::string_view c = second.found ? Trim(second.after) : Trim(first.after);
  // The parts are not masked, so an oversized part carries into its neighbours before the 16-bit
  // cut. For example, "1.2.3" gives 4096 + 512 + 3 = 4611.
  const std::uint32_t value = U32(NumberOr(a, 1)) * 4096U + U32(NumberOr(b, 1)) * 256U + U32(NumberOr(c, 20));
  return static_cast<std::uint16_t>(value);
}

std::uint16_t ParseKnxAddress(std::string_view text, bool group) {
  const std::string_view trimmed = Trim(text);
  const auto number = [](std::string_view part) { return U32(NumberOr(Trim(part), 0)); };
  if (group) {
    const Cut main = CutAt(trimmed, '/');
    if (!main.found) return static_cast<std::uint16_t>(number(trimmed));
    const Cut middle = CutAt(Trim(main.after), '/');
    if (middle.found) {
      // Three levels, 5/3/8 bits: "1/2/3" gives 1*2048 + 2*256 + 3 = 2563. The masks drop excess
      // bits instead of carrying them into the next field.
      return static_cast<std::uint16_t>((number(main.before) & 31U) * 2048U + (number(middle.before) & 7U) * 256U +
                                        (number(middle.after) & 255U));
    }
    // Two levels, 5/11 bits: "1/300" gives 2048 + 300 = 2348.
    return static_cast<std::uint16_t>((number(main.before) & 31U) * 2048U + (number(main.after) & 2047U));
  }
  const Cut area = CutAt(trimmed, '.');
  if (!area.found) return static_cast<std::uint16_t>(number(trimmed));
  const Cut line = CutAt(Trim(area.after), '.');
  const std::string_view b = line.found ? line.before : std::string_view{};
  const std::string_view c = line.found ? line.after : area.after;
  // An individual address, 4/4/8 bits: "1.1.5" gives 4096 + 256 + 5 = 4357.
  return static_cast<std::uint16_t>((number(area.before) & 15U) * 4096U + (number(b) & 15U) * 256U +
                                    (number(c) & 255U));
}

std::array<std::uint8_t, 8> ParseBacnetDeviceAddress(std::string_view text, BankType bankType) {
  std::array<std::uint8_t, 8> bytes{};
  if (bankType == 0) {
    const std::string_view trimmed = Trim(text);
    const Cut first = CutAt(trimmed, '.');
    const Cut second = CutAt(first.after, '.');
    const Cut third = CutAt(second.after, '.');
    // An IP text with fewer than three dots leaves all eight bytes zero.
    if (trimmed.empty() || !first.found || !second.found || !third.found) return bytes;
    const auto part = [](std::string_view p) { return U32(NumberOr(Trim(p), 0)); };
    const std::uint32_t value = part(first.before) * 0x1000000U + part(second.before) * 0x10000U +
                                part(third.before) * 0x100U + part(third.after);
    for (std::size_t i = 0; i < 4; ++i) bytes[i] = static_cast<std::uint8_t>((value >> (8 * i)) & 0xFF);
  } else if (bankType == 1) {
    // Blanks around the station are dropped, as the table editor's check drops them: "5 " is station 5.
    bytes[0] = static_cast<std::uint8_t>(U32(NumberOr(Trim(text), 1)) & 0xFF);
  }
  // Any bank type other than 0 or 1 returns eight zero bytes.
  return bytes;
}

BacnetDestination EncodeBacnetDestination(std::string_view network, std::string_view length, std::string_view address) {
  BacnetDestination destination;
  destination.network = static_cast<std::uint16_t>(NumberOr(network, 1));
  const std::string_view form = Trim(length);
  const std::size_t m = form.find_first_of("Mm");
  const Cut multi =
      m == std::string_view::npos ? Cut{form, {}, false} : Cut{form.substr(0, m), form.substr(m + 1), true};
  // Anything before the M is ignored, and the length comes only from after it. For example, "M3"
  // with "10, 20, 300" gives length 3 and bytes 10, 20, with the third left unset by 300.
  if (multi.found) {
    // "Mn": a list of byte values separated by commas; values outside 0..255 leave their byte zero.
    destination.length = static_cast<std::uint8_t>(NumberOr(Trim(multi.after), 1));
    std::string_view rest = address;
    std::size_t k = 0;
    while (!rest.empty()) {
      const Cut value = CutAt(rest, ',');
      rest = value.found ? Trim(value.after) : std::string_view{};
      // An unreadable value falls back to -1 and so, like an out-of-range one, writes no byte. It
      // still takes its slot, because k advances.
      const std::int32_t byte = NumberOr(Trim(value.before), -1);
      if (k >= destination.address.size()) {
        destination.valuesLeftOut = true;
      } else if (byte >= 0 && byte <= 255) {
        destination.address[k] = static_cast<std::uint8_t>(byte);
      }
      ++k;
    }
    return destination;
  }
  destination.length = static_cast<std::uint8_t>(NumberOr(form, 1));
  if (destination.length == 1) {
    destination.address[0] = static_cast<std::uint8_t>(NumberOr(address, 0));
  } else if (destination.length == 2) {
    // Two bytes, high byte first: "513" gives 0x02, 0x01.
    const std::uint32_t value = U32(NumberOr(address, 1));
    destination.address[0] = static_cast<std::uint8_t>((value >> 8) & 0xFF);
    destination.address[1] = static_cast<std::uint8_t>(value & 0xFF);
  } else {
    Ipv4Bytes ip{};
    std::uint16_t port = 0;
    if (ParseIpAddressWithPort(address, ip, port)) {
      for (std::size_t i = 0; i < 4; ++i) destination.address[i] = ip[i];
      destination.address[4] = static_cast<std::uint8_t>(port >> 8);
      destination.address[5] = static_cast<std::uint8_t>(port & 0xFF);
    }
  }
  return destination;
}

std::uint32_t SerialBaudRateOfIndex(std::int32_t index) {
  constexpr std::array<std::uint32_t, 8> kRates = {1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200};
  // An index outside 0..7 gives 9600, the same rate as index 3.
  if (index < 0 || index >= static_cast<std::int32_t>(kRates.size())) return 9600;
  return kRates[static_cast<std::size_t>(index)];
}

std::array<std::uint8_t, 16> DeviceNameBytes(std::string_view utf8) {
  // At most 15 units are written, so the sixteenth byte always stays zero.
  std::array<std::uint8_t, 16> bytes{};
  std::size_t units = 0;
  const auto emit = [&](std::uint32_t unit) {
    // Only the low byte of each UTF-16 unit is kept, so a character above U+00FF loses its high
    // byte.
    if (units < 15) bytes[units++] = static_cast<std::uint8_t>(unit & 0xFF);
  };
  std::size_t i = 0;
  while (i < utf8.size() && units < 15) {
    const std::optional<Utf8Char> next = ReadUtf8(utf8, i);
    if (!next) {
      emit(static_cast<std::uint8_t>(utf8[i]));  // not UTF-8: the byte itself, as a Latin-1 character
      ++i;
      continue;
    }
    std::uint32_t code = next->code;
    if (code >= 0x10000) {
      code -= 0x10000;
      // U+1F600 gives the units 0xD83D and 0xDE00, stored as 0x3D and 0x00. With one slot left,
      // only the first unit of the pair fits.
      emit(0xD800U + (code >> 10));
      emit(0xDC00U + (code & 0x3FFU));
    } else {
      emit(code);
    }
    i += next->length;
  }
  return bytes;
}

}  // namespace kp
