#include <algorithm>
#include <cstdint>
#include <limits>
#include <ranges>
#include <vector>

#include "scanner/uSearchNTFS.h"

namespace lorvane::scanner {
namespace {

constexpr std::size_t kNoParent = std::numeric_limits<std::size_t>::max();

// The parent lookup: the lowest index whose number is not below the one
// sought, and whether that index holds it.
std::size_t FindReference(const std::vector<std::uint64_t>& references, std::uint64_t number) {
  const auto at = std::lower_bound(references.begin(), references.end(), number);
  if (at == references.end() || *at != number) {
    return kNoParent;
  }
  return static_cast<std::size_t>(at - references.begin());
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

void BuildFullPaths(char16_t driveLetter, EntryList& list) {
  if (list.Sorted()) {
    list.SetSorted(false);
  }
  const std::size_t n = list.Count();
  if (n == 0) {
    return;
  }
  list.CustomSort(CompareFileRef);

  std::vector<const TUsnFileEntry*> records(n);
  std::vector<std::uint64_t> references(n);
  for (std::size_t k = 0; k < n; ++k) {
    records[k] = list.Object(k);
    references[k] = records[k]->FileRef;
  }
  // A lookup depends only on the number sought, so each line's parent is
  // looked up once here instead of once per descendant's walk.
  std::vector<std::size_t> parentOf(n);
  for (std::size_t k = 0; k < n; ++k) {
    parentOf[k] = FindReference(references, records[k]->ParentRef);
  }

  // A walk ends at the first parent that no line carries, or at the first
  // entry it has already passed: a self-parent or a ring of folders would
  // otherwise never end. Marking each passed entry with the walk's number
  // bounds every walk by the number of lines.
  std::vector<std::size_t> walkOf(n, kNoParent);
  std::vector<std::size_t> ancestors;
  std::u16string path;
  for (std::size_t i = 0; i < n; ++i) {
    ancestors.clear();
    walkOf[i] = i;
    std::size_t length = 3 + list.Text(i).size();
    for (std::size_t k = parentOf[i]; k != kNoParent && walkOf[k] != i; k = parentOf[k]) {
      walkOf[k] = i;
      ancestors.push_back(k);
      length += records[k]->Name.size() + 1;
    }
    path.clear();
    path.reserve(length);
    path.push_back(driveLetter);
    path.append(u":\\");
    for (const std::size_t k : std::ranges::reverse_view(ancestors)) {
      path.append(records[k]->Name);
      path.push_back(u'\\');
    }
    path.append(list.Text(i));
    list.SetText(i, path);
  }
}

}  // namespace lorvane::scanner
