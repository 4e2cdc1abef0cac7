/*
 * Checks the entry list through small cases with results written out by hand. The listing tests
 * build a list from plain texts, write it into a string sink and compare the bytes or their
 * number. The others cover moving a line's text and record together, the sorted mode with the
 * calls it ignores or refuses, and indexes outside the list.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "scanner/EntryList.h"
#include "support/StringSink.h"

namespace lorvane::scanner {
namespace {

using testing::StringSink;

std::string Listing(const std::vector<std::u16string>& lines) {
  EntryList list;
  for (const auto& line : lines) {
    list.AddObject(line, nullptr);
  }
  StringSink sink;
  list.WriteListing(sink);
  return sink.data;
}

TEST(EntryListListing, BytesAreMarkThenUtf8LinesEachEndedByCrLf) {
  EXPECT_EQ(Listing({}), "\xEF\xBB\xBF");
  EXPECT_EQ(Listing({u"D:\\a", u"D:\\b"}), "\xEF\xBB\xBF" "D:\\a\r\nD:\\b\r\n");
  // An empty line still gets its line end, which tells it apart from an empty list.
  EXPECT_EQ(Listing({u""}), "\xEF\xBB\xBF\r\n");
  // Accented, Chinese, a surrogate pair and both kinds of unpaired surrogate.
  EXPECT_EQ(Listing({u"é文", u"\U0001F600", std::u16string(u"a\xD800z"), std::u16string(u"\xDC00"),
                     std::u16string(u"\xDBFF")}),
            "\xEF\xBB\xBF" "\xC3\xA9\xE6\x96\x87\r\n" "\xF0\x9F\x98\x80\r\n" "a\xEF\xBF\xBDz\r\n"
            "\xEF\xBF\xBD\r\n" "\xEF\xBF\xBD\r\n");
}

TEST(EntryListListing, LargeListingsArriveWholeThroughSeveralWrites) {
  std::vector<std::u16string> lines(50000, std::u16string(20, u'x'));
  const std::string data = Listing(lines);
  // Three bytes of mark, then 20 letters and a CR LF for each line: 1,100,003 bytes.
  EXPECT_EQ(data.size(), 3 + 50000 * 22U);
  EXPECT_EQ(data.substr(data.size() - 2), "\r\n");
}

TEST(EntryList, CustomSortMovesTextAndObjectTogether) {
  TUsnFileEntry a{u"a", 3, 0}, b{u"b", 1, 0}, c{u"c", 2, 0};
  EntryList list;
  list.AddObject(u"A", &a);
  list.AddObject(u"B", &b);
  list.AddObject(u"C", &c);
  // The numbers are 3, 1 and 2, so the lines must come out as B, C, A, each still with its own
  // record.
  list.CustomSort([](const EntryList& l, std::size_t i, std::size_t j) {
    return l.Object(i)->FileRef < l.Object(j)->FileRef ? -1 : (l.Object(i)->FileRef > l.Object(j)->FileRef ? 1 : 0);
  });
  ASSERT_EQ(list.Count(), 3U);
  EXPECT_EQ(list.Text(0), u"B");
  EXPECT_EQ(list.Object(0), &b);
  EXPECT_EQ(list.Text(1), u"C");
  EXPECT_EQ(list.Object(1), &c);
  EXPECT_EQ(list.Text(2), u"A");
  EXPECT_EQ(list.Object(2), &a);
}

TEST(EntryList, OrderedByTextModeInsertsInOrderIgnoresCustomSortAndRefusesNewTexts) {
  EntryList list;
  list.AddObject(u"b", nullptr);
  list.AddObject(u"a", nullptr);
  // Turning the mode on sorts the lines already there; the next text then goes between "a" and
  // "b".
  list.SetSorted(true);
  EXPECT_EQ(list.Text(0), u"a");
  list.AddObject(u"aa", nullptr);
  EXPECT_EQ(list.Text(1), u"aa");
  // This comparison would reverse the list if it were obeyed, bringing "b" to the front.
  list.CustomSort([](const EntryList&, std::size_t i, std::size_t j) { return i < j ? 1 : (i > j ? -1 : 0); });
  EXPECT_EQ(list.Text(0), u"a");
  // A new text could break the order, so it is refused until the mode is switched off.
  EXPECT_THROW(list.SetText(0, u"z"), std::logic_error);
  list.SetSorted(false);
  list.SetText(0, u"z");
  EXPECT_EQ(list.Text(0), u"z");
}

TEST(EntryList, IndexOutsideTheListIsAnError) {
  EntryList list;
  EXPECT_THROW((void)list.Text(0), std::out_of_range);
  EXPECT_THROW((void)list.Object(0), std::out_of_range);
  EXPECT_THROW(list.SetText(0, u"x"), std::out_of_range);
}

}  // namespace
}  // namespace lorvane::scanner
