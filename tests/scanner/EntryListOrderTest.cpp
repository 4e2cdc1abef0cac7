// The entry list against a plain model of it (a vector of texts and records)
// through long runs of every operation that reorders, inserts, rewrites or
// joins lines: whatever order the lines are kept in, each index reads, writes
// and lists as the model's line at that index.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "base/Utf.h"
#include "scanner/EntryList.h"
#include "support/StringSink.h"

namespace lorvane::scanner {
namespace {

using testing::StringSink;

// One line as the list should hold it. The record is borrowed: it lives in records_, and the same
// pointer is handed to the list, so Check can compare addresses.
struct ModelLine {
  std::u16string text;
  TUsnFileEntry* record = nullptr;
};

class Model {
 public:
  // The seed fixes the sequence of draws, so a failing run can be repeated from the seed in its
  // trace.
  explicit Model(unsigned seed) : random_(seed) {}

  std::u16string NewText() {
    // Appended, not joined with +: GCC 12 at -O3 warns falsely of an
    // overlapping copy in "n" + std::u16string, and warnings are errors.
    std::u16string text(1, u'n');
    // One letter repeated one to four times allows just 104 plain texts, so equal texts turn up
    // often and test where a sorted list puts duplicates.
    text.append(1 + random_() % 4, static_cast<char16_t>(u'a' + random_() % 26));
    if (random_() % 8 == 0) {
      text += u"\u00E9\U0001F600";  // past ASCII, and a surrogate pair
    }
    return text;
  }

  // Each record gets a number of its own, counting up from 1000, so sorting by number has no ties.
  // The pointer stays valid while more records are added, because a deque does not move its
  // elements when it grows at the end.
  TUsnFileEntry* NewRecord(const std::u16string& name) {
    return &records_.emplace_back(TUsnFileEntry{name, next_++, 0});
  }

  void Append() {
    const std::u16string text = NewText();
    TUsnFileEntry* record = NewRecord(text);
    const std::size_t at = list_.AddObject(text, record);
    if (sorted_) {
      // upper_bound places a new text behind the ones equal to it, and the list must pick the same
      // place: adding "nb" to "naa", "nb", "nb" has to return 3.
      const auto place = std::upper_bound(lines_.begin(), lines_.end(), text,
                                          [](const std::u16string& t, const ModelLine& l) { return t < l.text; });
      // Compared before the insert, which invalidates place.
      ASSERT_EQ(at, static_cast<std::size_t>(place - lines_.begin()));
      lines_.insert(place, ModelLine{text, record});
    } else {
      ASSERT_EQ(at, lines_.size());
      lines_.push_back(ModelLine{text, record});
    }
  }

  // order[i] is the old index of the line that moves to i, so {2, 0, 1} turns a, b, c into c, a,
  // b. Skipped in sorted mode, where Append relies on the lines being in text order.
  void Reorder() {
    if (sorted_) {
      return;
    }
    std::vector<std::uint32_t> order(lines_.size());
    std::iota(order.begin(), order.end(), std::uint32_t{0});
    // Whole shuffles, and orders that move only a few lines.
    if (random_() % 2 == 0) {
      std::shuffle(order.begin(), order.end(), random_);
    } else if (order.size() > 1) {
      // Both draws may hit the same index, which leaves an order that moves nothing. The size
      // check also keeps the remainder from dividing by zero on an empty list.
      std::swap(order[random_() % order.size()], order[random_() % order.size()]);
    }
    // Built before the list is called, since the second branch below gives the order vector away.
    std::vector<ModelLine> moved;
    for (const std::uint32_t from : order) {
      moved.push_back(lines_[from]);
    }
    if (random_() % 2 == 0) {
      list_.Reorder(std::span<const std::uint32_t>(order));
    } else {
      list_.Reorder(std::move(order));
    }
    lines_ = std::move(moved);
  }

  // The comparison gets the list and two line indexes and answers below, equal or above zero. It
  // may read the records without a null check because every line of the model has one.
  void SortByReference() {
    if (sorted_) {
      return;
    }
    list_.CustomSort([](const EntryList& l, std::size_t i, std::size_t j) {
      const auto a = l.Object(i)->FileRef;
      const auto b = l.Object(j)->FileRef;
      return a < b ? -1 : (a > b ? 1 : 0);
    });
    std::sort(lines_.begin(), lines_.end(),
              [](const ModelLine& a, const ModelLine& b) { return a.record->FileRef < b.record->FileRef; });
  }

  // Changes either the text or the record, so the two drift apart. A later Join then shows whether
  // a line ends in its text while its ancestors give their records' names.
  void Rewrite() {
    if (sorted_ || lines_.empty()) {
      return;
    }
    const std::size_t i = random_() % lines_.size();
    if (random_() % 2 == 0) {
      lines_[i].text = NewText();
      list_.SetText(i, lines_[i].text);
    } else {
      lines_[i].record = NewRecord(NewText());
      list_.SetObject(i, lines_[i].record);
    }
  }

  void ToggleSorted() {
    sorted_ = !sorted_;
    list_.SetSorted(sorted_);
    if (sorted_) {
      // Stable, so equal texts keep their relative order and their different records show whether
      // the list does the same. Leaving sorted mode moves nothing.
      std::stable_sort(lines_.begin(), lines_.end(),
                       [](const ModelLine& a, const ModelLine& b) { return a.text < b.text; });
    }
  }

  // Each line's ancestors: lines before it in the list, so no walk loops.
  void Join() {
    // JoinPaths throws on a sorted list.
    if (sorted_) {
      return;
    }
    const std::size_t n = lines_.size();
    std::vector<std::uint32_t> parent(n, EntryList::kNoLine);
    std::vector<std::uint32_t> depth(n, 0);
    std::vector<std::u16string> joined(n);
    for (std::size_t i = 0; i < n; ++i) {
      // About three lines in four draw a parent. Since p is below i, depth[p] is already final
      // when it is read; the first line has nothing before it and stays at the top.
      if (i > 0 && random_() % 4 != 0) {
        const auto p = static_cast<std::uint32_t>(random_() % i);
        if (lines_[p].record != nullptr) {
          parent[i] = p;
          depth[i] = depth[p] + 1;
        }
      }
    }
    for (std::size_t i = 0; i < n; ++i) {
      std::u16string prefix;
      // Climbs from the nearest ancestor and puts each name in front: with parents Ann, then
      // Users, the prefix grows from "Ann\" to "Users\Ann\". The depth ends the climb, so kNoLine
      // is never used as an index.
      for (std::uint32_t p = parent[i], left = depth[i]; left > 0; p = parent[p], --left) {
        prefix = std::u16string(lines_[p].record->Name.View()) + u"\\" + prefix;
      }
      // The line's own text closes the path even if it is a path from an earlier join, so "Q:\na"
      // without a parent becomes "Q:\Q:\na".
      joined[i] = u"Q:\\" + prefix + lines_[i].text;
    }
    list_.JoinPaths(u'Q', parent, depth);
    for (std::size_t i = 0; i < n; ++i) {
      lines_[i].text = joined[i];
    }
  }

  // Reads the list both ways, by index and as a whole listing, because either could go wrong alone
  // after lines have moved.
  void Check() const {
    ASSERT_EQ(list_.Count(), lines_.size());
    std::u16string all;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
      ASSERT_EQ(list_.Text(i), lines_[i].text) << "line " << i;
      ASSERT_EQ(list_.Object(i), lines_[i].record) << "line " << i;
      all += lines_[i].text + u"\r\n";
    }
    StringSink sink;
    list_.WriteListing(sink);
    EXPECT_EQ(sink.data, "\xEF\xBB\xBF" + ToUtf8(all));
  }

  // Public because the test draws its choice of operation from it too, which lets one seed
  // determine both the steps and their data.
  std::mt19937 random_;

 private:
  EntryList list_;
  std::vector<ModelLine> lines_;
  std::deque<TUsnFileEntry> records_;
  std::uint64_t next_ = 1000;
  bool sorted_ = false;
};

// Four of the nine draws append, so the list keeps growing. Sorted mode flips about once in 36
// steps, which leaves time for many operations in each mode, and joins come about once in 27.
TEST(EntryListOrder, EveryIndexReadsWritesAndListsAsAPlainVectorWould) {
  for (unsigned seed = 1; seed <= 12; ++seed) {
    SCOPED_TRACE(seed);
    Model model(seed);
    for (int step = 0; step < 300; ++step) {
      switch (model.random_() % 9) {
        case 0:
          model.Reorder();
          break;
        case 1:
          model.SortByReference();
          break;
        case 2:
          model.Rewrite();
          break;
        case 3:
          if (model.random_() % 4 == 0) {
            model.ToggleSorted();
          }
          break;
        case 4:
          if (model.random_() % 3 == 0) {
            model.Join();
          }
          break;
        default:
          model.Append();
          break;
      }
      if (step % 25 == 0) {
        model.Check();
      }
      // A failed ASSERT inside a Model method leaves just that method. Without this return the run
      // would go on with a list and a model that no longer match.
      if (::testing::Test::HasFatalFailure()) {
        return;
      }
    }
    model.Check();
  }
}

}  // namespace
}  // namespace lorvane::scanner
