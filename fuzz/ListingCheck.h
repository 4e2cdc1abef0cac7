#pragma once
// What the volume targets check of a scan's listing against the reader's own
// walk of the same bytes.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzCheck.h"
#include "scanner/EntryList.h"

namespace lorvane::fuzz {

struct WalkedEntry {
  std::uint64_t fileRef;
  std::u16string name;
};

// The listing holds exactly the entries the reader yields, in order of
// reference number, each line a path on drive D ending with its entry's name;
// and no line carries a record.
inline void CheckListing(const scanner::EntryList& list, std::vector<WalkedEntry> entries) {
  for (std::size_t i = 0; i < list.Count(); ++i) {
    FUZZ_CHECK(list.Object(i) == nullptr);
  }
  FUZZ_CHECK(list.Count() == entries.size());
  std::stable_sort(entries.begin(), entries.end(),
                   [](const WalkedEntry& a, const WalkedEntry& b) { return a.fileRef < b.fileRef; });
  for (std::size_t i = 0; i < list.Count(); ++i) {
    const std::u16string& text = list.Text(i);
    FUZZ_CHECK(text.compare(0, 3, u"D:\\") == 0);
    const std::u16string& name = entries[i].name;
    FUZZ_CHECK(text.size() >= 3 + name.size() && text.compare(text.size() - name.size(), name.size(), name) == 0);
  }
}

}  // namespace lorvane::fuzz
