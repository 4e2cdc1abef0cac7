/*
 * Scales sparse or repeated runs from clusters to bytes to record numbers, and keeps them as
 * sorted, disjoint spans, which the binary search in FindSpan relies on.
 */
#include "ntfs/HollowRecords.h"

#include <algorithm>
#include <iterator>

namespace lorvane::ntfs {
namespace {

// Saturates instead of wrapping, so a huge run cannot turn into a small span.
std::uint64_t Times(std::uint64_t a, std::uint64_t b) { return a != 0 && b > UINT64_MAX / a ? UINT64_MAX : a * b; }

}  // namespace

void HollowRecords::Add(const Extent& extent) {
  SkipReason reason = SkipReason::kNoClusters;
  if (!extent.sparse) {
    // Asked before the insert, or every run would overlap itself.
    const bool repeated = mapped_.Overlaps(extent.lcn, extent.length);
    mapped_.Insert(extent.lcn, extent.length);
    if (!repeated) {
      return;
    }
    reason = SkipReason::kMisplaced;
  }
  const std::uint64_t firstByte = Times(extent.vcn, bytesPerCluster_);
  const std::uint64_t endVcn = extent.length > UINT64_MAX - extent.vcn ? UINT64_MAX : extent.vcn + extent.length;
  const std::uint64_t endByte = Times(endVcn, bytesPerCluster_);
  std::uint64_t first = firstByte / bytesPerRecord_;
  // Rounded up, while first rounds down: with 512-byte clusters and 1024-byte records, VCNs 3 and
  // 4 cover bytes 1536 to 2560, giving records 1 and 2.
  const std::uint64_t end = endByte / bytesPerRecord_ + (endByte % bytesPerRecord_ != 0 ? 1 : 0);
  // Runs come in VCN order: a span can only reach back into the last one
  // (a record that straddles two runs), which keeps it.
  if (!spans_.empty()) {
    RecordSpan& last = spans_.back();
    first = std::max(first, last.end);
    if (first >= end) {
      return;
    }
    if (first == last.end && reason == last.reason) {
      last.end = end;
      return;
    }
  }
  spans_.push_back({first, end, reason});
}

const RecordSpan* FindSpan(std::span<const RecordSpan> spans, std::uint64_t index) {
  // Only the span before the first one starting past index can hold it.
  const auto after = std::upper_bound(spans.begin(), spans.end(), index,
                                      [](std::uint64_t i, const RecordSpan& s) { return i < s.first; });
  if (after == spans.begin() || std::prev(after)->end <= index) {
    return nullptr;
  }
  return &*std::prev(after);
}

}  // namespace lorvane::ntfs
