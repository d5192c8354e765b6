#include <gtest/gtest.h>

#include "base/TextDecoding.h"

namespace kp {
namespace {

using Lines = std::vector<std::string_view>;

TEST(TextDecoding, EveryEncodingGivesTheSameUtf8) {
  const std::string expected = "K\xC3\xB6ln \xC2\xB6 \xE2\x82\xAC";  // "Köln ¶ €"
  struct Case {
    const char* name;
    std::string bytes;
  };
  const Case cases[] = {
      {"UTF-8 without mark", expected},
      {"UTF-8 with mark", "\xEF\xBB\xBF" + expected},
      {"UTF-16 LE", std::string("\xFF\xFEK\0\xF6\0l\0n\0 \0\xB6\0 \0\xAC\x20", 18)},
      {"UTF-16 BE", std::string("\xFE\xFF\0K\0\xF6\0l\0n\0 \0\xB6\0 \x20\xAC", 18)},
      {"Windows-1252", "K\xF6ln \xB6 \x80"},
  };
  for (const auto& c : cases) EXPECT_EQ(DecodeTextFile(c.bytes), expected) << c.name;
}

TEST(TextDecoding, MalformedInputIsDecodedWithoutFailing) {
  // A surrogate pair, a lone surrogate and a dangling odd byte in UTF-16 LE.
  EXPECT_EQ(DecodeTextFile(std::string("\xFF\xFE\x3D\xD8\x00\xDE", 6)), "\xF0\x9F\x98\x80");
  EXPECT_EQ(DecodeTextFile(std::string("\xFF\xFE\x00\xD8"
                                       "A\0",
                                       6)),
            "\xEF\xBF\xBD"
            "A");
  EXPECT_EQ(DecodeTextFile(std::string("\xFF\xFE"
                                       "A\0B",
                                       5)),
            "A\xEF\xBF\xBD");
  // Overlong and truncated UTF-8 sequences are not UTF-8: the bytes are read as Windows-1252.
  EXPECT_EQ(DecodeTextFile("\xC0\xAF"), "\xC3\x80\xC2\xAF");
  EXPECT_EQ(DecodeTextFile("ab\xE2\x82"), "ab\xC3\xA2\xE2\x80\x9A");
  EXPECT_FALSE(IsValidUtf8("\xED\xA0\x80"));  // an encoded surrogate
  EXPECT_TRUE(IsValidUtf8("\xF4\x8F\xBF\xBF"));
  EXPECT_FALSE(IsValidUtf8("\xF4\x90\x80\x80"));
  EXPECT_EQ(DecodeTextFile(""), "");
  EXPECT_EQ(DecodeTextFile("\xFF\xFE"), "");
  // A UTF-8 mark followed by bytes that are no UTF-8: each such byte becomes U+FFFD, valid sequences stay, so
  // the text is valid UTF-8 and reads back as itself once saved (it used to keep the raw bytes, which the next
  // reading took as Windows-1252).
  const std::string repaired = DecodeTextFile(
      "\xEF\xBB\xBF"
      "87.\x8B"
      "15 \xC3\xBC \xFF\xFF");
  EXPECT_EQ(repaired,
            "87.\xEF\xBF\xBD"
            "15 \xC3\xBC \xEF\xBF\xBD\xEF\xBF\xBD");
  EXPECT_TRUE(IsValidUtf8(repaired));
  EXPECT_EQ(DecodeTextFile(repaired), repaired);
}

TEST(TextDecoding, LinesEndWithCrLfLfOrCr) {
  EXPECT_EQ(SplitLines("a\r\nb\nc\rd"), (Lines{"a", "b", "c", "d"}));
  EXPECT_EQ(SplitLines("a\r\n"), (Lines{"a"}));
  EXPECT_EQ(SplitLines("a\n\nb"), (Lines{"a", "", "b"}));
  EXPECT_EQ(SplitLines("a\r\r\nb"), (Lines{"a", "", "b"}));
  EXPECT_EQ(SplitLines(""), Lines{});
  EXPECT_EQ(SplitLines("\n"), (Lines{""}));
}

}  // namespace
}  // namespace kp
