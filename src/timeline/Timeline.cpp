/*
 * Runs the whole job for one volume: builds the tree, picks the writer, then sends the rows
 * through it to the sink. The tree must be complete before rows are built, because a path may go
 * through folders with higher record numbers.
 */
#include "timeline/Timeline.h"

#include "timeline/BodyfileWriter.h"
#include "timeline/EntryTree.h"
#include "timeline/TableWriters.h"

namespace lorvane::timeline {

std::unique_ptr<RowWriter> MakeWriter(const TimelineOptions& options, ByteSink& sink) {
  switch (options.format) {
    case Format::kCsv:
      return std::make_unique<CsvWriter>(sink, options.letter);
    case Format::kJsonl:
      return std::make_unique<JsonlWriter>(sink, options.letter);
    case Format::kBodyfile:
      break;
  }
  return std::make_unique<BodyfileWriter>(sink, options.mountPoint);
}

RowStats WriteTimeline(const ntfs::Volume& volume, const TimelineOptions& options, ByteSink& sink,
                       const std::function<void(std::uint64_t, std::uint64_t)>& progress) {
  // Progress counts both walks as one.
  const auto half = [&](std::uint64_t offset) {
    return [&progress, offset](std::uint64_t done, std::uint64_t total) {
      if (progress) {
        // With 1000 records, 250 done reads as 250 of 2000 in the first walk and 1250 of 2000 in
        // the second.
        progress(offset * total + done, 2 * total);
      }
    };
  };
  EntryTree tree = EntryTree::Build(volume, half(0));
  const auto writer = MakeWriter(options, sink);
  RowStats stats = BuildRows(volume, tree, *writer, half(1));
  stats.listSteps += tree.ListSteps();
  stats.extensionReads += tree.ExtensionReads();
  return stats;
}

}  // namespace lorvane::timeline
