/*
 * Runs the timeline listing from opening the volume to the exit status. The options become
 * timeline options, WriteTimeline sends its rows to a file or to standard output, and its counts
 * become messages at the end. Progress and timing lines share the error stream with those
 * messages, so the progress line is cleared before other text is printed.
 */
#include "cli/TimelineCommand.h"

#include <optional>

#include "cli/AtomicOutputFile.h"
#include "cli/OutputSink.h"
#include "cli/PhaseTimer.h"
#include "cli/Progress.h"
#include "cli/VolumeInput.h"
#include "timeline/Timeline.h"

namespace lorvane::cli {
namespace {

timeline::Format TimelineFormat(OutputFormat format) {
  switch (format) {
    case OutputFormat::kCsv:
      return timeline::Format::kCsv;
    case OutputFormat::kJsonl:
      return timeline::Format::kJsonl;
    // Formats other than CSV and JSONL, kPaths and kText among them, come out as a body file.
    default:
      return timeline::Format::kBodyfile;
  }
}

void Say(std::FILE* err, const std::string& text) { std::fprintf(err, "lorvane-scan: %s\n", text.c_str()); }

}  // namespace

int RunTimeline(const Options& options, const Streams& streams) {
  auto opened = OpenVolumeTelling(options, streams.err);
  if (const int* status = std::get_if<int>(&opened)) {
    return *status;
  }
  const ntfs::Volume& volume = std::get<OpenedVolume>(opened).volume();
  timeline::TimelineOptions timelineOptions;
  timelineOptions.format = TimelineFormat(options.Format());
  timelineOptions.mountPoint = options.mountPoint.value_or("/");
  timelineOptions.letter = options.letter;

  Progress progress(streams.err, streams.progress);
  // A null stream keeps the timer silent, and then its callback does not run either.
  PhaseTimer timer(options.timings ? streams.err : nullptr, [&] { progress.Done(); });
  const auto report = [&](std::uint64_t done, std::uint64_t total) { progress.Update(done, total); };
  timeline::RowStats stats;
  if (options.output) {
    AtomicOutputFile file(*options.output);
    stats = timeline::WriteTimeline(volume, timelineOptions, file.Sink(), report);
    // Reached only when WriteTimeline returns; an exception from it skips the commit.
    file.Commit();
  } else {
    StreamSink out(streams.out, "standard output");
    stats = timeline::WriteTimeline(volume, timelineOptions, out, report);
    // Brings out a write error still hidden in the stdio buffer while it can be thrown.
    out.Flush();
  }
  // Needed even though the timer's callback does the same, since that runs only with --timings; a
  // second call does nothing.
  progress.Done();
  timer.Finished("timeline");
  if (stats.damaged != 0) {
    Say(streams.err, options.volume + ": " + std::to_string(stats.damaged) +
                         " records have damaged attributes; their rows show what could be read");
  }
  if (stats.listsOutsideMft != 0) {
    Say(streams.err,
        options.volume + ": " + std::to_string(stats.listsOutsideMft) +
            " files keep their attribute list outside the $MFT file; their extension records are found by their base "
            "reference (the body file numbers their attributes as the records do)");
  }
  // Damaged records and outside attribute lists are reported but leave the status at success.
  return kExitOk;
}

}  // namespace lorvane::cli
