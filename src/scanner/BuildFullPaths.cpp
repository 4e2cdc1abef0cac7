#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "scanner/ReferenceOrder.h"
#include "scanner/uSearchNTFS.h"

namespace lorvane::scanner {
namespace {

constexpr std::uint32_t kNone = EntryList::kNoLine;
constexpr std::uint32_t kAmbiguous = kNone - 1;
constexpr std::uint64_t kRecordIndexMask = (std::uint64_t{1} << 48) - 1;
constexpr unsigned kSequenceShift = 48;

// The parent lookup: the lowest index that holds the number sought, or kNone.
// It gives what a binary search of the ascending reference array gives, but
// on a real volume it finds the index in one step: record indices are dense,
// so a table from record index to line answers almost every lookup, and the
// binary search is left for the numbers the table cannot tell apart.
class ParentLookup {
 public:
  explicit ParentLookup(const EntryList& list) : list_(list), n_(list.Count()) {
    std::uint64_t highest = 0;
    for (std::size_t k = 0; k < n_; ++k) {
      highest = std::max(highest, Reference(k) & kRecordIndexMask);
    }
    // Sparse or hostile numbers would make the table huge: search instead.
    if (highest > 4 * n_ + 1024) {
      return;
    }
    table_.assign(static_cast<std::size_t>(highest) + 1, kNone);
    sequence_.assign(table_.size(), 0);
    for (std::size_t k = 0; k < n_; ++k) {
      const std::uint64_t reference = Reference(k);
      const auto index = static_cast<std::size_t>(reference & kRecordIndexMask);
      std::uint32_t& slot = table_[index];
      if (slot == kNone) {
        slot = static_cast<std::uint32_t>(k);
        sequence_[index] = static_cast<std::uint16_t>(reference >> kSequenceShift);
      } else if (slot != kAmbiguous && Reference(slot) != reference) {
        slot = kAmbiguous;  // the same record index with two sequence numbers
      }
    }
  }

  [[nodiscard]] std::uint32_t Find(std::uint64_t number) const {
    if (!table_.empty()) {
      const std::uint64_t index = number & kRecordIndexMask;
      if (index >= table_.size()) {
        return kNone;
      }
      // The line there has the record index sought: its number is the one
      // sought when the sequence numbers agree, told by a table beside it
      // rather than by the line's record, which lies far away.
      const std::uint32_t slot = table_[static_cast<std::size_t>(index)];
      if (slot != kAmbiguous) {
        return slot != kNone && sequence_[static_cast<std::size_t>(index)] == (number >> kSequenceShift) ? slot : kNone;
      }
    }
    // The binary search of the ascending numbers.
    std::size_t low = 0;
    std::size_t high = n_;
    while (low < high) {
      const std::size_t middle = low + (high - low) / 2;
      if (Reference(middle) < number) {
        low = middle + 1;
      } else {
        high = middle;
      }
    }
    return low < n_ && Reference(low) == number ? static_cast<std::uint32_t>(low) : kNone;
  }

 private:
  // The lines' own numbers, ascending once the list is sorted: read where
  // the records keep them rather than copied into an array of their own.
  [[nodiscard]] std::uint64_t Reference(std::size_t k) const { return list_.Object(k)->FileRef; }

  const EntryList& list_;
  std::size_t n_;
  std::vector<std::uint32_t> table_;
  std::vector<std::uint16_t> sequence_;  // of the line in table_ at the same index
};

// How many ancestors the walk from each line passes. The walk from a line
// follows parents until a number that no line carries, or until it would come
// back to an entry it has already passed (a self-parent, a ring of folders).
// A line outside any ring passes its parent and then whatever its parent's
// walk passes; a line on a ring of L entries passes the other L - 1. Each line
// is settled once, without recursion, however deep the chains.
std::vector<std::uint32_t> AncestorCounts(const std::vector<std::uint32_t>& parentOf) {
  const std::size_t n = parentOf.size();
  enum : std::uint8_t { kNew, kOnPath, kDone };
  std::vector<std::uint8_t> state(n, kNew);
  std::vector<std::uint32_t> depth(n, 0);
  std::vector<std::uint32_t> path;
  for (std::size_t start = 0; start < n; ++start) {
    if (state[start] == kDone) {
      continue;
    }
    // Climb until the chain ends, meets a settled line or closes a ring.
    std::uint32_t k = static_cast<std::uint32_t>(start);
    while (k != kNone && state[k] == kNew) {
      state[k] = kOnPath;
      depth[k] = static_cast<std::uint32_t>(path.size());  // its place on the path, for now
      path.push_back(k);
      k = parentOf[k];
    }
    if (k != kNone && state[k] == kOnPath) {
      const std::size_t ringStart = depth[k];
      const auto ring = static_cast<std::uint32_t>(path.size() - ringStart);
      for (std::size_t i = ringStart; i < path.size(); ++i) {
        depth[path[i]] = ring - 1;
        state[path[i]] = kDone;
      }
      path.resize(ringStart);
    }
    // Settle the rest from the top down: each one's parent is settled.
    while (!path.empty()) {
      const std::uint32_t m = path.back();
      path.pop_back();
      const std::uint32_t p = parentOf[m];
      depth[m] = p == kNone ? 0 : depth[p] + 1;
      state[m] = kDone;
    }
  }
  return depth;
}

}  // namespace

int CompareFileRef(const EntryList& list, std::size_t index1, std::size_t index2) {
  const std::uint64_t a = list.Object(index1)->FileRef;
  const std::uint64_t b = list.Object(index2)->FileRef;
  if (a < b) {
    return -1;
  }
  return a > b ? 1 : 0;
}

void BuildFullPaths(char16_t driveLetter, EntryList& list, ScanPhases* phases) {
  if (list.Sorted()) {
    list.SetSorted(false);
  }
  const std::size_t n = list.Count();
  if (n == 0) {
    return;
  }
  // The sort by CompareFileRef, by counting rather than comparing: the same
  // order (lines with equal numbers in no fixed order).
  list.Reorder(OrderByReference(n, [&list](std::uint32_t k) { return list.Object(k)->FileRef; }));
  if (phases != nullptr) {
    phases->Finished("sort");
  }

  // A lookup depends only on the number sought, so each line's parent is
  // looked up once here instead of once per descendant's walk.
  std::vector<std::uint32_t> parentOf(n);
  {
    const ParentLookup lookup(list);
    // Lines come in record order, and records were made folder by folder:
    // the parents of the lines in a row are a few folders on one branch,
    // found again and again. A small table of the last ones found answers
    // them without going out to the lookup's large tables.
    struct Found {
      std::uint64_t parent = 0;
      std::uint32_t line = kNone;
      bool known = false;
    };
    constexpr std::size_t kRecent = 256;
    std::vector<Found> recent(kRecent);
    for (std::size_t k = 0; k < n; ++k) {
      const std::uint64_t parent = list.Object(k)->ParentRef;
      Found& slot = recent[static_cast<std::size_t>((parent * 0x9E3779B97F4A7C15ULL) >> 56) % kRecent];
      if (!slot.known || slot.parent != parent) {
        slot = Found{parent, lookup.Find(parent), true};
      }
      parentOf[k] = slot.line;
    }
  }
  std::vector<std::uint32_t> depth = AncestorCounts(parentOf);
  list.JoinPaths(driveLetter, std::move(parentOf), std::move(depth));
  if (phases != nullptr) {
    phases->Finished("paths");
  }
}

}  // namespace lorvane::scanner
