/*
 * Walks a record once to collect its file-name attributes, sorts them by instance, and answers
 * look-ups by binary search; each Build replaces the index of the record before, so Find speaks
 * only for the latest one.
 */
#include "ntfs/FileNameIndex.h"

#include <algorithm>

namespace lorvane::ntfs {
namespace {

bool ByInstance(const std::pair<std::uint16_t, AttributeView>& a, const std::pair<std::uint16_t, AttributeView>& b) {
  return a.first < b.first;
}

}  // namespace

std::size_t FileNameIndex::Build(std::span<const std::byte> record, const RecordHeader& header) {
  byInstance_.clear();
  AttributeWalker walker(record, header);
  AttributeView attr;
  std::size_t walked = 0;
  while (walker.Next(attr) == AttributeWalker::Step::kAttribute) {
    ++walked;
    if (attr.type == kAttrFileName) {
      byInstance_.emplace_back(attr.instance, attr);
    }
  }
  // Stable: of two attributes with one instance, the first stays first.
  std::stable_sort(byInstance_.begin(), byInstance_.end(), ByInstance);
  return walked;
}

std::optional<AttributeView> FileNameIndex::Find(std::uint16_t instance) const {
  // The empty view only fills the pair, since ByInstance compares instances alone.
  const auto it =
      std::lower_bound(byInstance_.begin(), byInstance_.end(), std::pair(instance, AttributeView{}), ByInstance);
  // With instances 3 and 7 indexed, a search for 5 lands on 7, hence the second test.
  if (it == byInstance_.end() || it->first != instance) {
    return std::nullopt;
  }
  return it->second;
}

}  // namespace lorvane::ntfs
