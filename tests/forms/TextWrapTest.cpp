#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "forms/TextWrap.h"

namespace lorvane::forms {
namespace {

// Every UTF-16 unit as wide as the given number of pixels.
auto Fixed(int width) {
  return [width](std::u16string_view s) { return static_cast<int>(s.size()) * width; };
}

TEST(TextWrap, IdeographsBreakAnywhereButClosingMarksStayWithTheirPhrase) {
  // The thank-you label: 128 px at 24 px a character holds five characters.
  const auto lines = WrapText(u"感谢您的鼓励；软件功能简单，请多包含。再次谢谢您的支持！！！", 128, Fixed(24));
  const std::vector<std::u16string> expected = {u"感谢您的鼓", u"励；软件功", u"能简单，请",
                                                u"多包含。再", u"次谢谢您的", u"支持！！！"};
  EXPECT_EQ(lines, expected);
  // A closing mark that would start a line takes the character before it along.
  EXPECT_EQ(WrapText(u"一二三四，五", 4, Fixed(1)), (std::vector<std::u16string>{u"一二三", u"四，五"}));
  EXPECT_EQ(WrapText(u"一二三四！！", 4, Fixed(1)), (std::vector<std::u16string>{u"一二三", u"四！！"}));
}

TEST(TextWrap, LatinBreaksAtBlanksAndCutsWordsThatCannotFit) {
  EXPECT_EQ(WrapText(u"one two three", 7, Fixed(1)), (std::vector<std::u16string>{u"one two", u"three"}));
  EXPECT_EQ(WrapText(u"abcdefghij", 4, Fixed(1)), (std::vector<std::u16string>{u"abcd", u"efgh", u"ij"}));
  EXPECT_EQ(WrapText(u"ab\ncd", 10, Fixed(1)), (std::vector<std::u16string>{u"ab", u"cd"}));
  EXPECT_EQ(WrapText(u"wide", 0, Fixed(5)), (std::vector<std::u16string>{u"w", u"i", u"d", u"e"}));
  EXPECT_TRUE(WrapText(u"", 10, Fixed(1)).empty());
}

TEST(TextWrap, BreaksWhereScriptsMeetAndAroundMarks) {
  // Han next to Latin, and a closing mark after Latin, as the system's line
  // breaking allows them.
  EXPECT_EQ(WrapText(u"扫描Scan 定位Seek", 6, Fixed(1)), (std::vector<std::u16string>{u"扫描Scan", u"定位Seek"}));
  EXPECT_EQ(WrapText(u"文件abc，下一", 5, Fixed(1)), (std::vector<std::u16string>{u"文件", u"abc，下", u"一"}));
  // An opening mark stays with what follows it.
  EXPECT_EQ(WrapText(u"一二（三四）", 3, Fixed(1)), (std::vector<std::u16string>{u"一二", u"（三", u"四）"}));
}

TEST(TextWrap, OpportunitiesComeFromTheSystem) {
  const auto at = [](std::u16string_view text) {
    std::vector<std::size_t> positions;
    const std::vector<bool> breaks = LineBreakOpportunities(text);
    for (std::size_t i = 0; i < breaks.size(); ++i) {
      if (breaks[i]) positions.push_back(i);
    }
    return positions;
  };
  EXPECT_EQ(at(u"感谢您；软件"), (std::vector<std::size_t>{1, 2, 4, 5}));  // not before "；"
  EXPECT_EQ(at(u"one two"), (std::vector<std::size_t>{4}));                // after the blank
  EXPECT_EQ(at(u"扫描Scan"), (std::vector<std::size_t>{1, 2}));
  EXPECT_TRUE(at(u"").empty());
}

}  // namespace
}  // namespace lorvane::forms
