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
  const std::string bad[] = {"\x80", "\xC0\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xE6\x96"};
  for (const auto& b : bad) {
    const std::u16string decoded = FromUtf8(b);
    ASSERT_FALSE(decoded.empty()) << b;
    for (const char16_t c : decoded) {
      EXPECT_EQ(c, u'\uFFFD') << b;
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
  EXPECT_EQ(DecodeUtf8File(bytes("\xEF\xBB\xBF" "D:\\a\r\n")), u"D:\\a\r\n");
  EXPECT_EQ(DecodeUtf8File(bytes("\xEF\xBB\xBF\xEF\xBB\xBFx")), u"\uFEFFx");
  EXPECT_EQ(DecodeUtf8File(bytes("plain")), u"plain");
}

}  // namespace
}  // namespace lorvane
