/*
 * Keeps clusters as disjoint half-open ranges in an ordered map, so a query looks only at the two
 * ranges around its first cluster.
 */
#include "ntfs/ClusterSet.h"

#include <algorithm>
#include <iterator>

namespace lorvane::ntfs {
namespace {

// One past the last cluster; a range running past 64 bits ends at the top.
std::uint64_t EndOf(std::uint64_t first, std::uint64_t count) {
  return count > UINT64_MAX - first ? UINT64_MAX : first + count;
}

}  // namespace

bool ClusterSet::Overlaps(std::uint64_t first, std::uint64_t count) const {
  if (count == 0) {
    return false;
  }
  const std::uint64_t end = EndOf(first, count);
  auto after = ranges_.upper_bound(first);
  if (after != ranges_.end() && after->first < end) {
    return true;
  }
  return after != ranges_.begin() && std::prev(after)->second > first;
}

void ClusterSet::Insert(std::uint64_t first, std::uint64_t count) {
  if (count == 0) {
    return;
  }
  std::uint64_t end = EndOf(first, count);
  auto it = ranges_.upper_bound(first);
  // Touching counts as joining: [2, 5) plus 3 clusters from 5 becomes [2, 8). The loop then
  // absorbs each later range that starts at or before the growing end.
  if (it != ranges_.begin() && std::prev(it)->second >= first) {
    --it;
    first = it->first;
  }
  while (it != ranges_.end() && it->first <= end) {
    end = std::max(end, it->second);
    it = ranges_.erase(it);
  }
  ranges_.emplace(first, end);
}

}  // namespace lorvane::ntfs
