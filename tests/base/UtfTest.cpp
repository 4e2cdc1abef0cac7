/*
 * Checks conversion between UTF-16 and UTF-8 in both directions, and the decoding of a whole
 * file's bytes. Well-formed text must survive both ways, malformed text must come out as U+FFFD
 * rather than fail, and the last test fixes what happens to a byte order mark.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/Utf.h"

namespace lorvane {
namespace {

TEST(Utf, ToUtf8AndBack) {
  struct Case {
    std::u16string utf16;
    std::string utf8;
  };
  const Case cases[] = {
      {u"", ""},
      {u"D:\\abc", "D:\\abc"},
      {u"é", "\xC3\xA9"},
      {u"文件", "\xE6\x96\x87\xE4\xBB\xB6"},
      {u"\U0001F600", "\xF0\x9F\x98\x80"},
      {u"\uFFFD", "\xEF\xBF\xBD"},
      {u"\u07FF\u0800\uFFFF", "\xDF\xBF\xE0\xA0\x80\xEF\xBF\xBF"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ToUtf8(c.utf16), c.utf8);
    EXPECT_EQ(FromUtf8(c.utf8), c.utf16);
  }
}

TEST(Utf, UnpairedSurrogatesAndBadUtf8BecomeReplacementCharacters) {
  EXPECT_EQ(ToUtf8(std::u16string(u"a\xD800")), "a\xEF\xBF\xBD");
  EXPECT_EQ(ToUtf8(std::u16string(u"\xDC00\xD800")), "\xEF\xBF\xBD\xEF\xBF\xBD");
  // In order: a continuation byte alone, an overlong form, an encoded surrogate, a value past
  // U+10FFFF and a sequence cut short. The loop asks for at least one U+FFFD and nothing else, so
  // it leaves open how many each input gives.
  const std::string bad[] = {"\x80", "\xC0\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xE6\x96"};
  for (const auto& b : bad) {
    const std::u16string decoded = FromUtf8(b);
    ASSERT_FALSE(decoded.empty()) << b;
    for (const char16_t c : decoded) {
      EXPECT_EQ(c, u'\uFFFD') << b;
    }
  }
}

// Long runs of ASCII are taken several units at a time: a unit past ASCII,
// a surrogate pair or a lone surrogate at any place in or after such a run
// comes out as it does alone, and the run around it unchanged.
TEST(Utf, OneUnitPastAsciiAnywhereInALongRun) {
  struct Odd {
    std::u16string units;
    std::string utf8;
  };
  // U+0100 has a zero low byte, so a test for ASCII that looked at low bytes alone would let it
  // through.
  const Odd odds[] = {
      {u"\u0080", "\xC2\x80"},
      {u"\u00FF", "\xC3\xBF"},
      {u"\u0100", "\xC4\x80"},
      {u"\U0001F600", "\xF0\x9F\x98\x80"},
      {std::u16string(1, static_cast<char16_t>(0xD800)), "\xEF\xBF\xBD"},
      {std::u16string(1, static_cast<char16_t>(0xDC00)), "\xEF\xBF\xBD"},
  };

  for (const Odd& odd : odds) {
    for (std::size_t length = 0; length <= 24; ++length) {
      for (std::size_t at = 0; at <= length; ++at) {
        std::u16string text;
        std::string expected;
        for (std::size_t k = 0; k < length; ++k) {
          if (k == at) {
            text += odd.units;
            expected += odd.utf8;
          }
          const auto c = static_cast<char>('a' + k % 26);
          text.push_back(static_cast<char16_t>(c));
          expected.push_back(c);
        }
        // The loop above inserts before letter k, so the place after the last letter needs its own
        // step; with length 0 it is the only one.
        if (at == length) {
          text += odd.units;
          expected += odd.utf8;
        }
        ASSERT_EQ(ToUtf8(text), expected) << "length " << length << ", at " << at;
      }
    }
  }
}

TEST(Utf, FileTextDropsTheByteOrderMarkOnly) {
  auto bytes = [](std::string_view s) {
    std::vector<std::byte> v;
    for (const char c : s) {
      v.push_back(static_cast<std::byte>(c));
    }
    return v;
  };
  EXPECT_EQ(DecodeUtf8File(bytes("\xEF\xBB\xBF")), u"");
  // The literal is split because D is a hex digit and would otherwise join the escape before it.
  EXPECT_EQ(DecodeUtf8File(bytes("\xEF\xBB\xBF"
                                 "D:\\a\r\n")),
            u"D:\\a\r\n");
  EXPECT_EQ(DecodeUtf8File(bytes("\xEF\xBB\xBF\xEF\xBB\xBFx")), u"\uFEFFx");
  EXPECT_EQ(DecodeUtf8File(bytes("plain")), u"plain");
}

}  // namespace
}  // namespace lorvane
