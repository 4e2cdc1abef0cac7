// The scanner's fast paths against the straightforward walk: the listing must
// be the same, line for line and byte for byte, whatever the shape of the tree.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "base/Utf.h"
#include "scanner/uSearchNTFS.h"
#include "support/StringSink.h"

namespace lorvane::scanner {
namespace {

struct Entry {
  std::u16string text;  // the line's text when added
  std::u16string name;  // the record's Name
  std::uint64_t fileRef;
  std::uint64_t parentRef;
};

// The walk as the scanner describes it: sort by number, then for every line
// look each parent up by binary search, one ancestor at a time, until a number
// no line carries or an entry the walk has passed, and put the names in front.
std::vector<std::u16string> Walk(char16_t letter, std::vector<Entry> entries) {
  std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.fileRef < b.fileRef; });
  std::vector<std::uint64_t> references;
  for (const Entry& e : entries) {
    references.push_back(e.fileRef);
  }
  std::vector<std::u16string> texts;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    std::vector<std::size_t> ancestors;  // nearest first
    std::set<std::size_t> passed = {i};
    std::uint64_t p = entries[i].parentRef;
    for (;;) {
      const auto at = std::lower_bound(references.begin(), references.end(), p);
      if (at == references.end() || *at != p) {
        break;
      }
      const auto k = static_cast<std::size_t>(at - references.begin());
      if (!passed.insert(k).second) {
        break;
      }
      ancestors.push_back(k);
      p = entries[k].parentRef;
    }
    std::u16string text(1, letter);
    text += u":\\";
    for (auto it = ancestors.rbegin(); it != ancestors.rend(); ++it) {
      text += entries[*it].name + u"\\";
    }
    texts.push_back(text + entries[i].text);
  }
  return texts;
}

using testing::StringSink;

void ExpectSameAsWalk(char16_t letter, const std::vector<Entry>& entries) {
  const std::vector<std::u16string> expected = Walk(letter, entries);
  std::deque<TUsnFileEntry> records;
  EntryList list;
  for (const Entry& e : entries) {
    TUsnFileEntry& r = records.emplace_back(TUsnFileEntry{e.name, e.fileRef, e.parentRef});
    list.AddObject(e.text, &r);
  }
  BuildFullPaths(letter, list);
  ASSERT_EQ(list.Count(), expected.size());
  std::string listing = "\xEF\xBB\xBF";
  for (std::size_t i = 0; i < list.Count(); ++i) {
    ASSERT_EQ(list.Text(i), expected[i]) << "line " << i;
    if (i > 0) {
      ASSERT_LT(list.Object(i - 1)->FileRef, list.Object(i)->FileRef) << "line " << i;
    }
    listing += ToUtf8(expected[i]) + "\r\n";
  }
  // Records are released after the paths are built; the listing must not
  // depend on them any more.
  for (TUsnFileEntry& r : records) {
    r.Name = u"released";
  }
  StringSink sink;
  list.WriteListing(sink);
  EXPECT_EQ(sink.data, listing);
}

std::u16string Number(std::uint64_t n) {
  std::u16string text;
  for (const char c : std::to_string(n)) {
    text.push_back(static_cast<char16_t>(c));
  }
  return text;
}

Entry Named(std::u16string name, std::uint64_t fileRef, std::uint64_t parentRef) {
  return {name, name, fileRef, parentRef};
}

TEST(FastPaths, DeepChain) {
  std::vector<Entry> entries;
  for (std::uint64_t i = 1; i <= 2000; ++i) {
    entries.push_back(Named(u"level" + Number(i), i + 64, i + 63));
  }
  std::shuffle(entries.begin(), entries.end(), std::mt19937_64(1));
  ExpectSameAsWalk(u'D', entries);
}

TEST(FastPaths, WideFolders) {
  std::vector<Entry> entries = {Named(u"Windows", 100, 5), Named(u"WinSxS", 101, 100)};
  for (std::uint64_t i = 0; i < 30000; ++i) {
    entries.push_back(Named(u"amd64_component_" + Number(i), 200 + i, i % 3 == 0 ? 100 : 101));
  }
  ExpectSameAsWalk(u'C', entries);
}

TEST(FastPaths, RingsSelfParentsAndTheTreesHangingOffThem) {
  std::vector<Entry> entries = {
      Named(u"self", 10, 10),    Named(u"under-self", 11, 10),  // a self-parent with a child
      Named(u"a", 20, 21),       Named(u"b", 21, 20),           // a ring of two
      Named(u"tail1", 22, 20),   Named(u"tail2", 23, 22),       // a chain entering it
      Named(u"tail3", 24, 23),   Named(u"r1", 30, 32),          // a ring of three
      Named(u"r2", 31, 30),      Named(u"r3", 32, 31),         Named(u"off-r2", 33, 31),
      Named(u"off-off", 34, 33), Named(u"x", 40, 41),          Named(u"y", 41, 42),  // a chain into a ring of five
      Named(u"z1", 42, 43),      Named(u"z2", 43, 44),         Named(u"z3", 44, 45),
      Named(u"z4", 45, 46),      Named(u"z5", 46, 42),         Named(u"orphan", 50, 999),  // a parent no line carries
      Named(u"child", 51, 50),
  };
  for (std::uint32_t seed = 0; seed < 20; ++seed) {
    std::shuffle(entries.begin(), entries.end(), std::mt19937_64(seed));
    ExpectSameAsWalk(u'D', entries);
  }
}

TEST(FastPaths, RandomVolumesOfEveryKind) {
  struct Kind {
    const char* what;
    bool sparse;     // record indices far apart: the lookup cannot use its table
    bool sequences;  // the same record index under several sequence numbers
    bool rings;
  };
  const std::vector<Kind> kinds = {
      {"dense tree", false, false, false},
      {"dense with rings", false, false, true},
      {"reused record indices", false, true, true},
      {"sparse numbers", true, false, true},
  };
  const std::vector<std::u16string> names = {
      u"Program Files", u"文档", u"\U0001F600 party", u"café", std::u16string(u"lone\xD800"), u"", u"a.txt"};
  for (const Kind& kind : kinds) {
    SCOPED_TRACE(kind.what);
    std::mt19937_64 random(42);
    std::vector<Entry> entries;
    std::vector<std::uint64_t> refs;
    std::set<std::uint64_t> taken;
    for (std::uint64_t i = 0; i < 20000; ++i) {
      std::uint64_t index = kind.sparse ? (random() & 0xFFFFFFFFFFULL) : 64 + i;
      std::uint64_t sequence = 1 + random() % 3;
      if (kind.sequences && i > 0 && random() % 10 == 0) {
        index = refs[random() % refs.size()] & 0xFFFFFFFFFFFFULL;  // same index, other sequence
        sequence = 4 + i;
      }
      if (random() % 500 == 0) {
        sequence |= 0x8000;  // top bit set
      }
      const std::uint64_t ref = (sequence << 48) | index;
      if (!taken.insert(ref).second) {
        continue;  // equal numbers sort in no fixed order; those have their own test
      }
      std::uint64_t parent = 0x5000000000005ULL;  // the root, which no line carries
      const auto roll = random() % 100;
      if (!refs.empty() && roll < 90) {
        parent = refs[random() % refs.size()];  // an earlier entry: a tree
      } else if (!refs.empty() && kind.rings && roll < 95) {
        parent = ref + random() % 4;  // itself or a later one: rings
      } else if (roll < 98) {
        parent = random();  // a number nobody carries
      }
      refs.push_back(ref);
      Entry e = Named(names[random() % names.size()] + Number(i % 7), ref, parent);
      if (random() % 50 == 0) {
        e.text += u" (line)";  // a line whose text is not its record's name
      }
      entries.push_back(e);
    }
    std::shuffle(entries.begin(), entries.end(), random);
    ExpectSameAsWalk(u'e', entries);
  }
}

}  // namespace
}  // namespace lorvane::scanner
