/*
 * Pins down ParseNumber, NumberOr and Trim. ParseNumber accepts leading spaces, one sign, and
 * decimal or hexadecimal written with $, x, X, 0x or 0X, and returns nullopt for anything else,
 * including trailing blanks, tabs and values outside int32.
 */
#include <gtest/gtest.h>

#include "base/NumberRule.h"

namespace kp {
namespace {

struct NumberCase {
  const char* text;
  std::optional<std::int32_t> value;
};

TEST(NumberRule, ReadsEveryAcceptedFormAndRefusesTheRest) {
  // Hexadecimal takes any 32-bit pattern as two's complement: $FFFFFFFF gives -1 and $80000000
  // gives INT32_MIN, while $100000000 needs 33 bits and is refused. Decimal must stay within
  // -2147483648 to 2147483647.
  const NumberCase cases[] = {
      {"0", 0},
      {"42", 42},
      {"   42", 42},
      {"+42", 42},
      {"-42", -42},
      {"  -7", -7},
      {"007", 7},
      {"2147483647", 2147483647},
      {"-2147483648", INT32_MIN},
      {"2147483648", std::nullopt},
      {"-2147483649", std::nullopt},
      {"99999999999999999999", std::nullopt},
      {"$FF", 255},
      {"$ff", 255},
      {"x1F", 31},
      {"X1f", 31},
      {"0x10", 16},
      {"0X10", 16},
      {"-$10", -16},
      {"+0x7FFFFFFF", 2147483647},
      {"$FFFFFFFF", -1},
      {"$80000000", INT32_MIN},
      {"$000000001", 1},  // leading zeros are not significant
      {"$100000000", std::nullopt},
      {"", std::nullopt},
      {"   ", std::nullopt},
      {"-", std::nullopt},
      {"+", std::nullopt},
      {"$", std::nullopt},
      {"0x", std::nullopt},
      {"x", std::nullopt},
      {"42 ", std::nullopt},
      {"4 2", std::nullopt},
      {"1.5", std::nullopt},
      {"12a", std::nullopt},
      {"$G1", std::nullopt},
      {"--1", std::nullopt},
      {"\t1", std::nullopt},
      {"1e3", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ParseNumber(c.text), c.value) << '"' << c.text << '"';
  }
}

TEST(NumberRule, FallbackIsUsedOnlyForNonNumbers) {
  // NumberOr returns the fallback only where ParseNumber refuses the text, and a trailing blank
  // already counts as refused.
  EXPECT_EQ(NumberOr("12", -1), 12);
  EXPECT_EQ(NumberOr("12 ", -1), -1);
  EXPECT_EQ(NumberOr("", 1000), 1000);
}

TEST(NumberRule, TrimRemovesBlanksAndControlCharacters) {
  EXPECT_EQ(Trim(" \t a b \r\n"), "a b");
  EXPECT_EQ(Trim("   "), "");
  EXPECT_EQ(Trim(""), "");
}

}  // namespace
}  // namespace kp
