#pragma once
// The records of $MFT that hold nothing of their own, found from its runs in
// VCN order: those in a sparse run, which has no clusters, and those in a run
// that maps clusters an earlier run already maps, whose records are copies of
// records listed at their own place. Such records are counted, never read: a
// few bytes of runs can claim more of either than the volume holds.
#include <cstdint>
#include <span>
#include <vector>

#include "ntfs/ClusterSet.h"
#include "ntfs/DataRuns.h"
#include "ntfs/SkipReason.h"

namespace lorvane::ntfs {

struct RecordSpan {
  std::uint64_t first = 0;
  std::uint64_t end = 0;  // one past the last record
  SkipReason reason = SkipReason::kMisplaced;
};

// The span of spans (disjoint, in record order) that holds record index, or null.
const RecordSpan* FindSpan(std::span<const RecordSpan> spans, std::uint64_t index);

class HollowRecords {
 public:
  HollowRecords(std::uint32_t bytesPerCluster, std::uint32_t bytesPerRecord)
      : bytesPerCluster_(bytesPerCluster), bytesPerRecord_(bytesPerRecord) {}

  // The next run of $MFT; each follows on from the one added before. A
  // record partly in a hollow run is hollow.
  void Add(const Extent& extent);

  // The span that holds record index, or null.
  [[nodiscard]] const RecordSpan* Find(std::uint64_t index) const { return FindSpan(spans_, index); }
  // Disjoint, in record order.
  [[nodiscard]] const std::vector<RecordSpan>& Spans() const noexcept { return spans_; }

 private:
  std::uint32_t bytesPerCluster_;
  std::uint32_t bytesPerRecord_;
  ClusterSet mapped_;
  std::vector<RecordSpan> spans_;
};

}  // namespace lorvane::ntfs
