/*
 * Runs SeekFirst over small listings and checks which entry holds the first match and on which
 * text line it starts. Each case fills an EntryList, and the expected hits treat that listing as
 * one text with CR LF after every entry, so a search may cross from one entry into the next.
 */
#include <gtest/gtest.h>

#include "cli/Seek.h"

namespace lorvane::cli {
namespace {

struct SeekCase {
  const char* what;
  std::vector<std::u16string> lines;
  std::u16string text;
  // Counts text lines from 1, while entry counts list items from 0. Without a value the case
  // expects no hit and entry is ignored.
  std::optional<std::uint64_t> lineNumber;
  std::size_t entry = 0;
};

class SeekTest : public ::testing::TestWithParam<SeekCase> {};

TEST_P(SeekTest, FindsLikeTheLocateCommand) {
  const SeekCase& c = GetParam();
  scanner::EntryList list;
  for (const auto& line : c.lines) {
    list.AddObject(line, nullptr);
  }
  const auto hit = SeekFirst(list, c.text);
  if (!c.lineNumber) {
    EXPECT_FALSE(hit) << c.what;
    return;
  }
  ASSERT_TRUE(hit) << c.what;
  EXPECT_EQ(hit->lineNumber, *c.lineNumber) << c.what;
  EXPECT_EQ(hit->entry, c.entry) << c.what;
}

const std::vector<std::u16string> kListing = {u"D:\\Users", u"D:\\Users\\Ann", u"D:\\Users\\Ann\\notes.txt"};

INSTANTIATE_TEST_SUITE_P(
    Cases, SeekTest,
    ::testing::Values(SeekCase{"in the first line", kListing, u"Users", 1, 0},
                      SeekCase{"only in the last line", kListing, u"notes", 3, 2},
                      SeekCase{":\\ is in every line: the first", kListing, u":\\", 1, 0},
                      SeekCase{"case-sensitive", kListing, u"users", std::nullopt},
                      SeekCase{"empty text", kListing, u"", std::nullopt},
                      SeekCase{"empty listing", {}, u"D", std::nullopt},
                      SeekCase{"across a line break", kListing, u"Users\r\nD:\\Users\\A", 1, 0},
                      SeekCase{"starting at the CR LF", kListing, u"\r\nD:\\Users\\Ann\\", 2, 1},
                      SeekCase{"starting at the LF of CR LF", kListing, u"\nD:\\Users\\Ann\\", 2, 1},
                      SeekCase{"the final CR LF", kListing, u"txt\r\n", 3, 2},
                      SeekCase{"the pattern's own prefix repeats", {u"aaab", u"aab"}, u"aab", 1, 0},
                      SeekCase{"after a path holding a lone LF", {u"D:\\lf\nname", u"D:\\x"}, u"x", 3, 1},
                      SeekCase{"after a path holding a lone CR", {u"D:\\cr\rname", u"D:\\x"}, u"x", 3, 1},
                      SeekCase{"inside a path, after its CR", {u"D:\\cr\rname"}, u"name", 2, 0},
                      SeekCase{"right after a lone CR", {u"D:\\cr\r\rname"}, u"\rname", 2, 0},
                      SeekCase{"surrogates compared as code units", {u"D:\\\xD83D\xDE00"}, u"\xDE00", 1, 0}));

}  // namespace
}  // namespace lorvane::cli
