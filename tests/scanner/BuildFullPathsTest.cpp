/*
 * Checks how BuildFullPaths turns entries that know just their own number and their parent's into
 * full paths. Build sets up the records and the list, runs the function, and copies out texts,
 * numbers and names for comparison. Results are expected in rising order of file number whatever
 * the order of arrival, and damaged parent chains must still end in a path. The last test covers
 * CompareFileRef, the comparison by file number.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <string>
#include <vector>

#include "scanner/uSearchNTFS.h"

namespace lorvane::scanner {
namespace {

struct Entry {
  std::u16string name;
  std::uint64_t fileRef;
  std::uint64_t parentRef;
};

struct Built {
  std::vector<std::u16string> texts;
  std::vector<std::uint64_t> refs;
  std::vector<std::u16string> namesAfter;
};

Built Build(char16_t letter, const std::vector<Entry>& entries) {
  // The list holds pointers to these records. A deque keeps its elements in place while it grows
  // at the end; a vector could move them and leave the pointers dangling.
  std::deque<TUsnFileEntry> records;
  EntryList list;
  for (const auto& e : entries) {
    TUsnFileEntry& r = records.emplace_back(TUsnFileEntry{e.name, e.fileRef, e.parentRef});
    list.AddObject(r.Name, &r);
  }
  BuildFullPaths(letter, list);
  // The results are copied because the records and the list end with this function.
  Built built;
  for (std::size_t i = 0; i < list.Count(); ++i) {
    built.texts.push_back(list.Text(i));
    built.refs.push_back(list.Object(i)->FileRef);
    built.namesAfter.push_back(list.Object(i)->Name);
  }
  return built;
}

// As a signed number this would be negative and sort first; file numbers must be compared as
// unsigned.
constexpr std::uint64_t kTop = 0x8000000000000000ULL;

TEST(BuildFullPaths, CasesAsATable) {
  struct Case {
    const char* what;
    char16_t letter;
    std::vector<Entry> entries;
    std::vector<std::u16string> expected;
  };
  // A path ends at the drive when the parent is not in the list, or when the next parent is
  // already part of the path. In the two-entry ring, c has parent a, a has parent b, and b points
  // back to a, so the walk stops there and gives D:\b\a\c. The sequence number sits above bit 48,
  // so sequence 1 with index 9 comes before sequence 2 with index 1.
  const std::vector<Case> cases = {
      {"empty list", u'D', {}, {}},
      {"single line under the drive", u'D', {{u"a.txt", 9, 5}}, {u"D:\\a.txt"}},
      {"example", u'D', {{u"notes.txt", 90, 41}, {u"Ann", 41, 40}, {u"Users", 40, 7}},
       {u"D:\\Users", u"D:\\Users\\Ann", u"D:\\Users\\Ann\\notes.txt"}},
      {"lower-case letter", u'e', {{u"Users", 40, 7}, {u"Ann", 41, 40}}, {u"e:\\Users", u"e:\\Users\\Ann"}},
      {"children before and after their folder", u'C',
       {{u"early", 2, 50}, {u"dir", 50, 1}, {u"late", 99, 50}},
       {u"C:\\dir\\early", u"C:\\dir", u"C:\\dir\\late"}},
      {"top bit set sorts last and is found", u'D',
       {{u"big", kTop | 7, 3}, {u"kid", 8, kTop | 7}, {u"root", 3, 1}},
       {u"D:\\root", u"D:\\root\\big\\kid", u"D:\\root\\big"}},
      {"sequence number orders before record index", u'D',
       {{u"a", (2ULL << 48) | 1, 0}, {u"b", (1ULL << 48) | 9, 0}},
       {u"D:\\b", u"D:\\a"}},
      {"broken chain keeps what lies below the break", u'D',
       {{u"x", 10, 11}, {u"y", 11, 12}, {u"z", 13, 10}},
       {u"D:\\y\\x", u"D:\\y", u"D:\\y\\x\\z"}},
      {"self-parent ends at itself", u'D', {{u"self", 5, 5}, {u"kid", 6, 5}}, {u"D:\\self", u"D:\\self\\kid"}},
      {"two-entry ring", u'D', {{u"a", 1, 2}, {u"b", 2, 1}, {u"c", 3, 1}},
       {u"D:\\b\\a", u"D:\\a\\b", u"D:\\b\\a\\c"}},
      {"ring above a chain", u'D', {{u"r1", 1, 3}, {u"r2", 2, 1}, {u"r3", 3, 2}, {u"leaf", 4, 3}},
       {u"D:\\r2\\r3\\r1", u"D:\\r3\\r1\\r2", u"D:\\r1\\r2\\r3", u"D:\\r1\\r2\\r3\\leaf"}},
      {"names are not trimmed or folded", u'D', {{u" A\\b ", 1, 0}, {u"\U0001F600", 2, 1}},
       {u"D:\\ A\\b ", u"D:\\ A\\b \\\U0001F600"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Built built = Build(c.letter, c.entries);
    EXPECT_EQ(built.texts, c.expected);
    EXPECT_TRUE(std::is_sorted(built.refs.begin(), built.refs.end()));
  }
}

TEST(BuildFullPaths, ExampleGivesTheSameListingInEveryArrivalOrder) {
  std::vector<Entry> entries = {{u"Users", 40, 7}, {u"Ann", 41, 40}, {u"notes.txt", 90, 41}};
  // next_permutation stops after the highest order, so starting from the lowest is what makes the
  // loop visit all six orders of the three entries.
  std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.fileRef < b.fileRef; });
  do {
    const Built built = Build(u'D', entries);
    EXPECT_EQ(built.texts, (std::vector<std::u16string>{u"D:\\Users", u"D:\\Users\\Ann", u"D:\\Users\\Ann\\notes.txt"}));
    // The paths go into the list's texts; the names in the records stay bare.
    EXPECT_EQ(built.namesAfter, (std::vector<std::u16string>{u"Users", u"Ann", u"notes.txt"}));
  } while (std::next_permutation(entries.begin(), entries.end(),
                                 [](const Entry& a, const Entry& b) { return a.fileRef < b.fileRef; }));
}

// Number 8 sorts after both sevens, so the child is at index 2 whichever duplicate comes first.
TEST(BuildFullPaths, ChildOfADuplicateNumberTakesTheNameAtTheLowerIndex) {
  const Built built = Build(u'D', {{u"first", 7, 1}, {u"second", 7, 1}, {u"kid", 8, 7}});
  ASSERT_EQ(built.texts.size(), 3U);
  // Either duplicate may sort first; the child names whichever did.
  EXPECT_EQ(built.texts[2], u"D:\\" + built.namesAfter[0] + u"\\kid");
}

TEST(BuildFullPaths, DeepChainIsWalkedWithoutRecursion) {
  constexpr std::uint64_t kDepth = 3000;
  std::vector<Entry> entries;
  for (std::uint64_t i = 1; i <= kDepth; ++i) {
    // Each entry's parent is the one before it. Entry 1 names parent 0, which is not in the list,
    // so the deepest path is the drive followed by 3000 folders.
    entries.push_back({u"d", i, i - 1});
  }
  const Built built = Build(u'D', entries);
  std::u16string deepest = u"D:";
  for (std::uint64_t i = 0; i < kDepth; ++i) {
    deepest += u"\\d";
  }
  EXPECT_EQ(built.texts.back(), deepest);
}

TEST(BuildFullPaths, ListOrderedByTextIsSwitchedOffFirst) {
  std::deque<TUsnFileEntry> records;
  EntryList list;
  for (const Entry& e : {Entry{u"b", 1, 0}, Entry{u"a", 2, 1}}) {
    TUsnFileEntry& r = records.emplace_back(TUsnFileEntry{e.name, e.fileRef, e.parentRef});
    list.AddObject(r.Name, &r);
  }
  // Ordered by text, a would come before b; by file number b is first. The list has to leave text
  // order before its entries can be arranged by number.
  list.SetSorted(true);
  BuildFullPaths(u'D', list);
  EXPECT_FALSE(list.Sorted());
  EXPECT_EQ(list.Text(0), u"D:\\b");
  EXPECT_EQ(list.Text(1), u"D:\\b\\a");
}

TEST(CompareFileRef, ComparesUnsigned64BitNumbersOnly) {
  TUsnFileEntry low{u"z", 1, 99}, high{u"a", kTop, 0}, same{u"q", 1, 5};
  EntryList list;
  list.AddObject(u"zz", &low);
  list.AddObject(u"aa", &high);
  list.AddObject(u"qq", &same);
  EXPECT_EQ(CompareFileRef(list, 0, 1), -1);
  EXPECT_EQ(CompareFileRef(list, 1, 0), 1);
  // Name, text and parent all differ here, yet equal file numbers compare as equal.
  EXPECT_EQ(CompareFileRef(list, 0, 2), 0);
}

}  // namespace
}  // namespace lorvane::scanner
