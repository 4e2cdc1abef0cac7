#include "cli/Lister.h"

#include <array>
#include <optional>
#include <variant>

#include "base/Utf.h"
#include "cli/AtomicOutputFile.h"
#include "cli/DiskImage.h"
#include "cli/HeapPolicy.h"
#include "cli/JournalCommand.h"
#include "cli/Options.h"
#include "cli/OutputSink.h"
#include "cli/PhaseTimer.h"
#include "cli/Progress.h"
#include "cli/Seek.h"
#include "cli/TimelineCommand.h"
#include "ntfs/FileByteSource.h"
#include "platform/image/ImageVolumePlatform.h"
#include "scanner/uSearchNTFS.h"

namespace lorvane::cli {
namespace {

constexpr std::string_view kProgram = "lorvane-scan";

void Say(std::FILE* err, const std::string& text) { std::fprintf(err, "%s: %s\n", kProgram.data(), text.c_str()); }

void WriteText(StreamSink& sink, std::string_view text) {
  sink.Write(std::as_bytes(std::span(text.data(), text.size())));
}

void WritePaths(const scanner::EntryList& list, char terminator, StreamSink& sink) {
  constexpr std::size_t kChunk = 1U << 18;
  std::string buffer;
  buffer.reserve(kChunk + 1024);
  for (std::size_t i = 0; i < list.Count(); ++i) {
    AppendUtf8(list.Text(i), buffer);
    buffer.push_back(terminator);
    if (buffer.size() >= kChunk) {
      WriteText(sink, buffer);
      buffer.clear();
    }
  }
  WriteText(sink, buffer);
}

// Why the scan gave nothing: the platform knows the cause in words; failing
// that, the system message the scan showed.
std::string CauseOf(const platform::image::ImageVolumePlatform& platform, const std::u16string& shown) {
  if (const auto& failure = platform.LastFailure()) {
    return failure->cause;
  }
  if (!shown.empty()) {
    return ToUtf8(shown);
  }
  return "not an NTFS volume";
}

// A $MFT file given as a volume starts with a file record where a boot
// sector should be: worth a hint.
bool LooksLikeMftFile(const std::string& path) {
  ntfs::OsError error;
  const auto source = ntfs::OpenFileByteSource(path, error);
  std::array<std::byte, 4> head{};
  return source && source->ReadAt(0, head).ok() &&
         head == std::array{std::byte{'F'}, std::byte{'I'}, std::byte{'L'}, std::byte{'E'}};
}

void ReportSkipped(std::FILE* err, const std::string& volume, const ntfs::SkipCounters& skipped) {
  if (skipped.Corrupt() == 0) {
    return;
  }
  std::string text = volume + ": skipped " + std::to_string(skipped.Corrupt()) + " damaged records (";
  bool first = true;
  for (std::size_t i = 0; i < ntfs::kSkipReasonCount; ++i) {
    const auto reason = static_cast<ntfs::SkipReason>(i);
    if (ntfs::IsCorruption(reason) && skipped.Count(reason) != 0) {
      text.append(first ? "" : ", ").append(ntfs::Describe(reason)).append(": ");
      text.append(std::to_string(skipped.Count(reason)));
      first = false;
    }
  }
  Say(err, text + ")");
}

// A $MFT file lacks the clusters where large attribute lists lie: the files
// are listed all the same, under a name their own records hold.
void ReportListsOutside(std::FILE* err, const std::string& volume, const ntfs::SkipCounters& skipped) {
  const std::uint64_t outside = skipped.Count(ntfs::SkipReason::kListOutsideMft);
  if (outside == 1) {
    Say(err, volume + ": 1 file keeps its attribute list outside the $MFT file; it is named from its own records");
  } else if (outside > 1) {
    Say(err, volume + ": " + std::to_string(outside) +
                 " files keep their attribute list outside the $MFT file; each is named from its own records");
  }
}

int List(const Options& options, const Streams& streams) {
  platform::image::ImageVolumePlatform platform;
  if (options.mftFile) {
    // A $MFT file has no partition table to read.
    platform.MapMftFile(options.letter, options.volume);
  } else {
    const auto place = ChooseVolume(options);
    if (const auto* none = std::get_if<NoVolume>(&place)) {
      Say(streams.err, options.volume + ": " + none->message);
      return none->status;
    }
    const auto& chosen = std::get<Chosen>(place);
    if (!chosen.note.empty()) {
      Say(streams.err, options.volume + ": " + chosen.note);
    }
    platform.MapDrive(options.letter, options.volume, chosen.range);
  }
  std::u16string shown;
  platform.SetMessageHandler([&](std::u16string_view text) { shown = text; });
  Progress progress(streams.err, streams.progress);
  platform.SetProgressHandler([&](std::uint64_t done, std::uint64_t total) { progress.Update(done, total); });

  // The walk's kept entries are freed while the list grows by as much: the
  // list takes their memory over. (The timeline's walks grow their tables by
  // doubling, and keeping each smaller table would add to their peak: they
  // leave the C library's own choice.)
  KeepFreedMemory();
  PhaseTimer timer(options.timings ? streams.err : nullptr, [&] { progress.Done(); });
  scanner::EntryList list;
  const bool listed = scanner::GetNtfsFileList(platform, options.letter, list, &timer);
  progress.Done();
  if (!listed) {
    const std::string hint =
        !options.mftFile && LooksLikeMftFile(options.volume) ? " (a copy of $MFT? list it with --mft)" : "";
    Say(streams.err, options.volume + ": " + CauseOf(platform, shown) + hint);
    return kExitFailure;
  }
  ReportSkipped(streams.err, options.volume, platform.Skipped());
  ReportListsOutside(streams.err, options.volume, platform.Skipped());
  // What the scan did after its last phase: releasing its records.
  timer.Finished("release");

  StreamSink standardOutput(streams.out, "standard output");
  // --output: what standard output would get, in a file that appears whole.
  std::optional<AtomicOutputFile> outputFile;
  if (options.output) {
    outputFile.emplace(*options.output);
  }
  StreamSink& out = outputFile ? outputFile->Sink() : standardOutput;
  if (options.listingFile) {
    timer.Restart();
    OutputFile file(*options.listingFile);
    list.WriteListing(file.Sink());
    file.Close();
    timer.Finished("writing");
  }
  int status = kExitOk;
  const char terminator = options.nulTerminated ? '\0' : '\n';
  if (options.seek) {
    if (const auto hit = SeekFirst(list, *options.seek)) {
      std::string line = std::to_string(hit->lineNumber) + "\t";
      AppendUtf8(list.Text(hit->entry), line);
      line.push_back(terminator);
      WriteText(out, line);
    } else {
      std::string text(1, '\'');
      text.append(ToUtf8(*options.seek)).append("' not found");
      Say(streams.err, text);
      status = kExitFailure;
    }
  } else if (!options.listingFile) {
    timer.Restart();
    WritePaths(list, terminator, out);
    out.Flush();
    timer.Finished("writing");
  }
  out.Flush();
  if (outputFile && status == kExitOk) {
    outputFile->Commit();
  }
  return status;
}

}  // namespace

int RunLister(const std::vector<std::string>& args, const Streams& streams) {
  const auto parsed = ParseOptions(args);
  if (const auto* usage = std::get_if<UsageError>(&parsed)) {
    Say(streams.err, usage->message);
    std::fprintf(streams.err, "Try '%s --help' for more information.\n", kProgram.data());
    return kExitUsage;
  }
  const Options& options = std::get<Options>(parsed);
  try {
    if (options.help || options.version) {
      StreamSink out(streams.out, "standard output");
      WriteText(out, options.help ? HelpText() : VersionText());
      out.Flush();
      return kExitOk;
    }
    if (options.journal) {
      return ListJournal(options, streams);
    }
    if (options.Format() != OutputFormat::kPaths) {
      return RunTimeline(options, streams);
    }
    return List(options, streams);
  } catch (const PipeClosed&) {
    return kExitOk;
  } catch (const WriteFailed& failure) {
    Say(streams.err, failure.what());
    return kExitFailure;
  }
}

}  // namespace lorvane::cli
