#pragma once

#include <tl/expected.hpp>
#include <utility>

namespace kp {

// The result of an operation that can fail: a value, or the error that stopped it. The standard library's
// std::expected in waiting (GCC 12 has none); written the same way, so the switch is a rename.
//   Expected<Table, LoadError> LoadTable(...);   ...   return Unexpected(LoadError{...});
template <typename T, typename E>
using Expected = tl::expected<T, E>;

template <typename E>
auto Unexpected(E&& error) {
  return tl::make_unexpected(std::forward<E>(error));
}

}  // namespace kp
