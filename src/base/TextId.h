#pragma once

#include <cstdint>

namespace kp {

// An index into the text table: a header caption or a message, looked up when it is shown so that a
// language change reaches it.
struct TextId {
  std::int32_t index = 0;

  bool operator==(const TextId&) const = default;
};

}  // namespace kp
