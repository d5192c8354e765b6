#pragma once

#include <cstdint>
#include <span>

namespace kp {

// One non-blank entry of the default English text table. Indices not listed hold a single blank.
struct DefaultText {
  std::uint16_t index;
  const char* text;
};

// The non-blank default entries, in increasing index order.
std::span<const DefaultText> DefaultTexts();

}  // namespace kp
