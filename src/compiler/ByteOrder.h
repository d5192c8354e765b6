#pragma once

// Field-by-field writing and reading of little-endian images, independent of the host's byte order.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace kp {

// Writes numbers least significant byte first into a buffer whose size the caller has checked, and keeps
// the 32-bit sum of every byte written.
class LittleEndianWriter {
 public:
  explicit LittleEndianWriter(std::span<std::uint8_t> out) : out_(out) {}

  void Put(std::uint8_t value) {
    out_[pos_++] = value;
    sum_ += value;
  }
  void Put(std::uint16_t value) {
    Put(static_cast<std::uint8_t>(value & 0xFF));
    Put(static_cast<std::uint8_t>(value >> 8));
  }
  void Put(std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) Put(static_cast<std::uint8_t>((value >> shift) & 0xFF));
  }
  template <typename T, std::size_t N>
  void Put(const std::array<T, N>& values) {
    for (const T& value : values) Put(value);
  }
  void Zeros(std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) Put(std::uint8_t{0});
  }

  std::size_t Position() const { return pos_; }
  std::uint32_t Sum() const { return sum_; }

 private:
  std::span<std::uint8_t> out_;
  std::size_t pos_ = 0;
  std::uint32_t sum_ = 0;
};

// Reads numbers least significant byte first from a buffer whose size the caller has checked.
class LittleEndianReader {
 public:
  explicit LittleEndianReader(std::span<const std::uint8_t> in) : in_(in) {}

  void Get(std::uint8_t& value) { value = in_[pos_++]; }
  void Get(std::uint16_t& value) {
    value = static_cast<std::uint16_t>(in_[pos_] | (in_[pos_ + 1] << 8));
    pos_ += 2;
  }
  void Get(std::uint32_t& value) {
    value = 0;
    for (int shift = 0; shift < 32; shift += 8) value |= static_cast<std::uint32_t>(in_[pos_++]) << shift;
  }
  template <typename T, std::size_t N>
  void Get(std::array<T, N>& values) {
    for (T& value : values) Get(value);
  }
  void Skip(std::size_t count) { pos_ += count; }

  std::size_t Position() const { return pos_; }

 private:
  std::span<const std::uint8_t> in_;
  std::size_t pos_ = 0;
};

}  // namespace kp
