#pragma once
// Every timeline format of an opened volume, written to memory: each must
// end, and its rows stay within what the records can hold.
#include <cstddef>
#include <cstdint>
#include <span>

#include "FuzzCheck.h"
#include "ntfs/Volume.h"
#include "scanner/ByteSink.h"
#include "timeline/Timeline.h"

namespace lorvane::fuzz {

class CountingSink final : public ByteSink {
 public:
  void Write(std::span<const std::byte> bytes) override {
    bytes_ += bytes.size();
    if (!bytes.empty()) {
      FUZZ_CHECK(bytes.back() == std::byte{'\n'});
    }
  }
  std::uint64_t bytes_ = 0;
};

inline void CheckTimelines(const ntfs::Volume& volume) {
  for (const auto format : {timeline::Format::kBodyfile, timeline::Format::kCsv, timeline::Format::kJsonl}) {
    CountingSink sink;
    timeline::TimelineOptions options;
    options.format = format;
    const timeline::RowStats stats = timeline::WriteTimeline(volume, options, sink);
    // Each record's rows are cut at their most, plus the $OrphanFiles line.
    FUZZ_CHECK(stats.rows <= 1 + volume.ReachableRecords() * timeline::kMaxRowsPerRecord);
    FUZZ_CHECK(stats.records <= volume.ReachableRecords());
    // The body file always has its $OrphanFiles line and CSV its header; JSON
    // Lines of a table where no record gives a row is rightly empty.
    if (format != timeline::Format::kJsonl) {
      FUZZ_CHECK(sink.bytes_ > 0);
    }
  }
}

}  // namespace lorvane::fuzz
