#pragma once
// A set of cluster numbers kept as disjoint ranges: which clusters some runs
// already map. Asking and adding cost a look-up in the ranges, however many
// clusters a run names.
#include <cstdint>
#include <map>

namespace lorvane::ntfs {

class ClusterSet {
 public:
  // Whether any of the count clusters from first on is in the set.
  [[nodiscard]] bool Overlaps(std::uint64_t first, std::uint64_t count) const;
  // Adds the count clusters from first on, joining ranges that touch.
  void Insert(std::uint64_t first, std::uint64_t count);

 private:
  std::map<std::uint64_t, std::uint64_t> ranges_;  // first cluster -> one past the last
};

}  // namespace lorvane::ntfs
