/*
 * Checks KNX address texts part by part and turns APCI, priority and format texts into numeric
 * codes. ValidIndividual and ValidGroup split the text at their separator with CutAt, then
 * range-check each part with PartIn. A text with no separator falls back to a plain number
 * 1..65535 for either kind.
 */
#include "knx/KnxAddress.h"

#include <optional>
#include <string>

#include "base/NumberRule.h"

namespace kp {
namespace {

// A part of an address, trimmed and read as a number within [low, high].
bool PartIn(std::string_view part, std::int32_t low, std::int32_t high, std::int32_t& value) {
  const std::optional<std::int32_t> number = ParseNumber(Trim(part));
  if (!number || *number < low || *number > high) return false;
  value = *number;
  return true;
}

// Any kind of address may be a bare number; 0 and values above 65535 fail.
bool PlainNumber(std::string_view text) {
  std::int32_t value = 0;
  return PartIn(text, 1, 65535, value);
}

// Cuts `text` at its first `separator`: `head` before it, the rest returned; nothing when there is none.
std::optional<std::string_view> CutAt(std::string_view text, char separator, std::string_view& head) {
  const std::size_t at = text.find(separator);
  if (at == std::string_view::npos) return std::nullopt;
  head = Trim(text.substr(0, at));
  return Trim(text.substr(at + 1));
}

bool ValidIndividual(std::string_view text, bool allowZero) {
  if (text.find('/') != std::string_view::npos) return false;
  if (text.find('.') == std::string_view::npos) return PlainNumber(text);
  std::string_view area;
  std::string_view line;
  const std::optional<std::string_view> rest = CutAt(text, '.', area);
  // `rest` is present because the text was found to hold a "." before this point.
  const std::optional<std::string_view> device = CutAt(*rest, '.', line);
  if (!device || device->find('.') != std::string_view::npos) return false;
  std::int32_t a = 0;
  std::int32_t l = 0;
  std::int32_t d = 0;
  if (!PartIn(area, 0, 15, a) || !PartIn(line, 0, 15, l) || !PartIn(*device, 0, 255, d)) return false;
  return allowZero || a != 0 || l != 0 || d != 0;
}

// "3/2047" is the two-part form and "1/2/3" the three-part form. "0/0" and "0/0/0" fail, and any
// "." rejects the text.
bool ValidGroup(std::string_view text) {
  if (text.find('.') != std::string_view::npos) return false;
  if (text.find('/') == std::string_view::npos) return PlainNumber(text);
  std::string_view mainText;
  // The dereference holds because a text without "/" has already returned as a plain number.
  const std::string_view rest = *CutAt(text, '/', mainText);
  std::int32_t main = 0;
  std::int32_t sub = 0;
  std::string_view middleText;
  const std::optional<std::string_view> subText = CutAt(rest, '/', middleText);
  if (!subText) {
    return PartIn(mainText, 0, 31, main) && PartIn(rest, 0, 2047, sub) && (main != 0 || sub != 0);
  }
  if (subText->find('/') != std::string_view::npos) return false;
  std::int32_t middle = 0;
  return PartIn(mainText, 0, 31, main) && PartIn(middleText, 0, 7, middle) && PartIn(*subText, 0, 255, sub) &&
         (main != 0 || middle != 0 || sub != 0);
}

}  // namespace

// Returns 0 for valid and 1 otherwise, so callers test `!= 0` for failure.
int CheckKnxAddress(std::string_view text, bool group, bool allowZero) {
  const bool valid = group ? ValidGroup(text) : ValidIndividual(text, allowZero);
  return valid ? 0 : 1;
}

bool IsKnxGroupAddress(std::string_view text) { return text.find('.') == std::string_view::npos; }

std::int32_t KnxApciCode(std::string_view text) {
  if (EqualsIgnoreCase(text, "WRITE")) return 128;
  if (EqualsIgnoreCase(text, "READ")) return 0;
  return NumberOr(text, 0);
}

std::int32_t KnxPriorityCode(std::string_view text) {
  if (EqualsIgnoreCase(text, "SYSTEM")) return 0;
  if (EqualsIgnoreCase(text, "NORMAL")) return 1;
  if (EqualsIgnoreCase(text, "URGENT")) return 2;
  if (EqualsIgnoreCase(text, "LOW")) return 3;
  // The fallback is the same code as URGENT.
  return 2;
}

std::int32_t KnxFormatCode(std::string_view text) {
  for (std::size_t i = 0; i < kKnxFormats.size(); ++i) {
    // The code is the list position times 0x1000, and letter case is ignored. For example,
    // "Swap32" is third in the list (index 2) and gives 0x2000.
    if (EqualsIgnoreCase(text, kKnxFormats[i])) return static_cast<std::int32_t>(i) * 0x1000;
  }
  return 0;
}

}  // namespace kp
