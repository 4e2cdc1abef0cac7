/*
 * Checks the two escapers against exact bytes. CSV quotes are expected just for a field with a
 * comma, a quote or a line break, while JSON text gets its quotes even when empty and keeps a lone
 * surrogate as an escape.
 */
#include <gtest/gtest.h>

#include <string>

#include "base/TextEscape.h"

namespace lorvane {
namespace {

TEST(TextEscape, CsvQuotesOnlyWhatNeedsIt) {
  struct Case {
    const char* field;
    const char* written;
  };
  const Case cases[] = {
      {"", ""},
      {"D:\\a b", "D:\\a b"},
      {"a,b", "\"a,b\""},
      {"say \"hi\"", "\"say \"\"hi\"\"\""},
      {"two\r\nlines", "\"two\r\nlines\""},
      {"lf\n", "\"lf\n\""},
      {"\xE6\x96\x87", "\xE6\x96\x87"},
  };
  for (const auto& c : cases) {
    std::string out;
    AppendCsvField(c.field, out);
    EXPECT_EQ(out, c.written) << c.field;
  }
}

TEST(TextEscape, JsonEscapesControlsQuotesAndLoneSurrogates) {
  struct Case {
    std::u16string text;
    std::string written;
  };
  const Case cases[] = {
      {u"", R"("")"},
      {u"D:\\a\"b", R"("D:\\a\"b")"},
      {u"\b\f\n\r\t\x01\x1F", R"("\b\f\n\r\t\u0001\u001f")"},
      {u"文件", "\"\xE6\x96\x87\xE4\xBB\xB6\""},
      {u"\U0001F600", "\"\xF0\x9F\x98\x80\""},
      {std::u16string(u"a\xD800z"), R"("a\ud800z")"},
      {std::u16string(u"\xDC00\xD800"), R"("\udc00\ud800")"},
      {std::u16string(u"end\xDBFF"), R"("end\udbff")"},
  };
  for (const auto& c : cases) {
    std::string out;
    AppendJsonString(c.text, out);
    EXPECT_EQ(out, c.written);
  }
  std::string out;
  // The overload for byte strings takes UTF-8 as it is: the two bytes of é come out unchanged,
  // while quote, backslash and line feed are escaped.
  AppendJsonString(std::string_view("a\"\\\n\xC3\xA9"), out);
  EXPECT_EQ(out, "\"a\\\"\\\\\\n\xC3\xA9\"");
}

}  // namespace
}  // namespace lorvane
