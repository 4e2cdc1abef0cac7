// The entry list's joined paths and its text storage.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "base/Utf.h"
#include "scanner/EntryList.h"
#include "support/StringSink.h"

namespace lorvane::scanner {
namespace {

using testing::StringSink;

std::string Listing(const EntryList& list) {
  StringSink sink;
  list.WriteListing(sink);
  return sink.data;
}

// Reads through the index, while Listing above goes through the writer, so a test can hold both
// against the same expectation.
std::vector<std::u16string> Texts(const EntryList& list) {
  std::vector<std::u16string> texts;
  for (std::size_t i = 0; i < list.Count(); ++i) {
    texts.push_back(list.Text(i));
  }
  return texts;
}

constexpr std::uint32_t kNo = EntryList::kNoLine;

// Users <- Ann <- notes.txt, and a line that stands alone.
struct Joined {
  // The fields are the name, the entry's own number and its parent's number. The joins in these
  // tests are told the tree by line index instead, through the parent and depth vectors.
  TUsnFileEntry users{u"Users", 40, 7};
  TUsnFileEntry ann{u"Ann", 41, 40};
  TUsnFileEntry notes{u"notes.txt", 90, 41};
  TUsnFileEntry alone{u"alone", 95, 1};
  // Declared after the records its lines point to, so it is destroyed before them.
  EntryList list;

  Joined() {
    list.AddObject(users.Name, &users);
    list.AddObject(ann.Name, &ann);
    list.AddObject(notes.Name, &notes);
    list.AddObject(alone.Name, &alone);
    const std::vector<std::uint32_t> parent = {kNo, 0, 1, kNo};
    const std::vector<std::uint32_t> depth = {0, 1, 2, 0};
    list.JoinPaths(u'D', parent, depth);
  }
};

TEST(EntryListPaths, JoinedLinesReadAndWriteAsWholePaths) {
  Joined j;
  const std::vector<std::u16string> expected = {u"D:\\Users", u"D:\\Users\\Ann", u"D:\\Users\\Ann\\notes.txt",
                                                u"D:\\alone"};
  EXPECT_EQ(Texts(j.list), expected);
  EXPECT_EQ(Listing(j.list),
            "\xEF\xBB\xBF"
            "D:\\Users\r\nD:\\Users\\Ann\r\nD:\\Users\\Ann\\notes.txt\r\nD:\\alone\r\n");
}

TEST(EntryListPaths, ReplacingAnAncestorsTextLeavesTheOtherLinesAlone) {
  Joined j;
  j.list.SetText(0, u"elsewhere");
  EXPECT_EQ(j.list.Text(0), u"elsewhere");
  EXPECT_EQ(j.list.Text(2), u"D:\\Users\\Ann\\notes.txt");
  // The ancestors' names were taken when the paths were joined.
  j.users.Name = u"Renamed";
  EXPECT_EQ(j.list.Text(1), u"D:\\Users\\Ann");
}

TEST(EntryListPaths, LinesMoveWithTheirPathsAndJoinAgainFromTheirWholeText) {
  Joined j;
  const std::vector<std::uint32_t> order = {3, 2, 1, 0};
  // Each entry names the old index of the line to put there, so this reverses the list.
  j.list.Reorder(order);
  EXPECT_EQ(Texts(j.list),
            (std::vector<std::u16string>{u"D:\\alone", u"D:\\Users\\Ann\\notes.txt", u"D:\\Users\\Ann", u"D:\\Users"}));
  EXPECT_EQ(j.list.Object(0), &j.alone);
  // A second join ends every path in the line's current, whole text.
  const std::vector<std::uint32_t> parent = {3, kNo, kNo, kNo};
  const std::vector<std::uint32_t> depth = {1, 0, 0, 0};
  j.list.JoinPaths(u'E', parent, depth);
  EXPECT_EQ(j.list.Text(0), u"E:\\Users\\D:\\alone");
  EXPECT_EQ(j.list.Text(3), u"E:\\D:\\Users");
}

// The folder's line and its record disagree on purpose: its own path ends in the line's text,
// while the file below it goes through the record's name.
TEST(EntryListPaths, AncestorsTakeTheirRecordsNameNotTheLinesText) {
  TUsnFileEntry folder{u"Folder", 1, 0};
  TUsnFileEntry file{u"file", 2, 1};
  EntryList list;
  list.AddObject(u"shown instead", &folder);
  list.AddObject(u"file", &file);
  list.JoinPaths(u'D', std::vector<std::uint32_t>{kNo, 0}, std::vector<std::uint32_t>{0, 1});
  EXPECT_EQ(Texts(list), (std::vector<std::u16string>{u"D:\\shown instead", u"D:\\Folder\\file"}));
}

TEST(EntryListPaths, RefusedJoins) {
  TUsnFileEntry a{u"a", 1, 0};
  struct Case {
    const char* what;
    std::vector<std::uint32_t> parent;
    std::vector<std::uint32_t> depth;
  };
  const std::vector<Case> cases = {
      {"too few parents", {kNo}, {0, 0}},
      {"parent outside the list", {kNo, 7}, {0, 1}},
      {"parent without a record", {1, kNo}, {1, 0}},
      {"depth the parent cannot give", {kNo, 0}, {0, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EntryList list;
    list.AddObject(u"a", &a);
    list.AddObject(u"b", nullptr);
    EXPECT_THROW(list.JoinPaths(u'D', c.parent, c.depth), std::invalid_argument);
    // A refused join must leave every text as it was, so the arguments have to be checked before
    // any line changes.
    EXPECT_EQ(Texts(list), (std::vector<std::u16string>{u"a", u"b"}));
  }
  EntryList sorted;
  sorted.AddObject(u"a", &a);
  sorted.SetSorted(true);
  // The arguments would suit an unsorted list of one line; the sorted mode alone is the reason for
  // the refusal.
  EXPECT_THROW(sorted.JoinPaths(u'D', std::vector<std::uint32_t>{kNo}, std::vector<std::uint32_t>{0}),
               std::logic_error);
}

TEST(EntryListPaths, RefusedOrders) {
  EntryList list;
  list.AddObject(u"a", nullptr);
  list.AddObject(u"b", nullptr);
  EXPECT_THROW(list.Reorder(std::vector<std::uint32_t>{0}), std::invalid_argument);
  EXPECT_THROW(list.Reorder(std::vector<std::uint32_t>{1, 1}), std::invalid_argument);
  EXPECT_THROW(list.Reorder(std::vector<std::uint32_t>{0, 2}), std::invalid_argument);
  EXPECT_EQ(Texts(list), (std::vector<std::u16string>{u"a", u"b"}));
}

TEST(EntryListPaths, TextsLongerThanAStorageBlockKeepTheirSurrogatePairs) {
  // Longer than one block of the arena and than one slice of the listing
  // buffer, with pairs wherever a slice could end.
  std::u16string longText;
  // Each pass adds four UTF-16 units, a, b and the two halves of a pair, so the loop stops at
  // exactly 2,097,152 units with the last pair whole. A cut three units into any group would split
  // a pair.
  while (longText.size() < (std::size_t{1} << 21)) {
    longText += u"ab\U0001F600";
  }
  EntryList list;
  list.AddObject(u"short", nullptr);
  list.AddObject(longText, nullptr);
  // The short lines on either side show that the long text does not disturb its neighbours.
  list.AddObject(u"after", nullptr);
  EXPECT_EQ(list.Text(1), longText);
  EXPECT_EQ(list.Text(2), u"after");
  EXPECT_EQ(Listing(list),
            "\xEF\xBB\xBF"
            "short\r\n" +
                ToUtf8(longText) + "\r\nafter\r\n");
}

}  // namespace
}  // namespace lorvane::scanner
