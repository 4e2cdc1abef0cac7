/*
 * Picks where the change-journal records and the folder names come from, then has
 * WriteJournalListing write the result to one sink. There are three routes: a lone $J file with an
 * empty NameState, a $J file with names read from a separate $MFT copy, and a volume whose $MFT
 * gives both the names and the journal's own record. On each route the sink is flushed before
 * skipped or unreadable pieces are reported on the error stream. ListJournal chooses the sink and
 * keeps an --output file only when Run returns kExitOk.
 */
#include "cli/JournalCommand.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <memory>
#include <optional>
#include <variant>

#include "cli/AtomicOutputFile.h"
#include "cli/OutputSink.h"
#include "cli/PhaseTimer.h"
#include "cli/VolumeInput.h"
#include "journal/JournalListing.h"
#include "journal/JournalLocator.h"
#include "journal/MftNames.h"
#include "journal/UsnRecord.h"
#include "ntfs/FileByteSource.h"

namespace lorvane::cli {
namespace {

void Say(std::FILE* err, const std::string& text) { std::fprintf(err, "lorvane-scan: %s\n", text.c_str()); }

journal::JournalFormat FormatOf(const Options& options) {
  switch (options.format.value_or(OutputFormat::kText)) {
    case OutputFormat::kCsv:
      return journal::JournalFormat::kCsv;
    case OutputFormat::kJsonl:
      return journal::JournalFormat::kJsonl;
    // kPaths and kBodyfile would land here too, but CheckJournalOptions has refused both by now.
    default:
      return journal::JournalFormat::kText;
  }
}

// A $J file opened for the scan: the whole file is one range.
struct JournalFile {
  // Owns what data.read points at, so data must not be used after this struct is gone. Moving the
  // struct is fine: the source stays at its address on the heap.
  std::unique_ptr<ntfs::ByteSource> source;
  journal::JournalData data;
};

std::variant<JournalFile, std::string> OpenJournalFile(const std::string& path) {
  ntfs::OsError error;
  JournalFile file;
  file.source = ntfs::OpenFileByteSource(path, error);
  if (!file.source) {
    return error.text;
  }
  std::error_code sizeError;
  const std::uintmax_t size = std::filesystem::file_size(path, sizeError);
  if (sizeError) {
    return sizeError.message();
  }
  // An empty file gets no range at all rather than one of zero length.
  if (size != 0) {
    file.data.ranges.push_back({0, size});
  }
  ntfs::ByteSource* source = file.source.get();
  file.data.read = [source](std::uint64_t offset, std::span<std::byte> out) { return source->ReadAt(offset, out); };
  return file;
}

// names is nullopt for a lone $J, where no $MFT was read; the line about its records is then left
// out.
void Report(std::FILE* err, const std::string& name, const journal::JournalListingCounts& counts,
            const std::optional<journal::MftNames>& names) {
  if (counts.scan.skippedBytes != 0) {
    Say(err, name + ": skipped " + std::to_string(counts.scan.skippedBytes) + " bytes of $J that hold no record");
  }
  if (counts.scan.failedReads != 0) {
    Say(err, name + ": " + std::to_string(counts.scan.unreadableBytes) + " bytes of $J could not be read (" +
                 std::to_string(counts.scan.failedReads) + " pieces that failed to read)");
  }
  if (names && (names->damagedRecords != 0 || names->unreadableRecords != 0)) {
    Say(err, name + ": " + std::to_string(names->damagedRecords + names->unreadableRecords) +
                 " records of $MFT could not be read; paths through them are marked unknown");
  }
}

int Run(const Options& options, const Streams& streams, StreamSink& out) {
  PhaseTimer timer(options.timings ? streams.err : nullptr);
  journal::JournalListingOptions listing;
  listing.letter = options.letter;
  listing.format = FormatOf(options);
  listing.phaseDone = [&timer](std::string_view phase) { timer.Finished(phase); };

  // A $J copy alone: no state, every path unresolved.
  if (!options.mftFile && !options.partition && !options.offset && LooksLikeJournalFile(options.volume)) {
    auto file = OpenJournalFile(options.volume);
    if (auto* why = std::get_if<std::string>(&file)) {
      Say(streams.err, options.volume + ": " + *why);
      return kExitFailure;
    }
    journal::NameState empty;
    const auto counts = journal::WriteJournalListing(empty, std::get<JournalFile>(file).data, listing, out);
    out.Flush();
    Report(streams.err, options.volume, counts, std::nullopt);
    return kExitOk;
  }

  auto opened = OpenVolumeTelling(options, streams.err);
  if (const int* status = std::get_if<int>(&opened)) {
    return *status;
  }
  const ntfs::Volume& volume = std::get<OpenedVolume>(opened).volume();
  std::optional<journal::MftNames> names = journal::ReadMftNames(volume);
  timer.Finished("mft");

  // Here the opened volume is the $MFT copy and serves for the names alone; the records come from
  // the $J file given beside it.
  if (options.journalFile) {
    auto file = OpenJournalFile(*options.journalFile);
    if (auto* why = std::get_if<std::string>(&file)) {
      Say(streams.err, *options.journalFile + ": " + *why);
      return kExitFailure;
    }
    const auto counts = journal::WriteJournalListing(names->state, std::get<JournalFile>(file).data, listing, out);
    out.Flush();
    Report(streams.err, *options.journalFile, counts, names);
    return kExitOk;
  }

  if (!names->journalRecord) {
    Say(streams.err, options.volume + ": the volume has no change journal ($Extend\\$UsnJrnl)");
    return kExitFailure;
  }
  auto stream = journal::LocateJournal(volume, *names->journalRecord);
  if (auto* why = std::get_if<std::string>(&stream)) {
    Say(streams.err, options.volume + ": " + *why);
    return kExitFailure;
  }
  const auto& located = std::get<journal::JournalStream>(stream);
  const journal::JournalData data = journal::DataOf(volume, located);
  const auto counts = journal::WriteJournalListing(names->state, data, listing, out);
  out.Flush();
  Report(streams.err, options.volume, counts, names);
  return kExitOk;
}

}  // namespace

// The tests run from the surest to the weakest: a boot sector rules the file out, a record header
// at the start settles it, and zeros are accepted last. Run asks this before it opens the path as
// a volume.
bool LooksLikeJournalFile(const std::string& path) {
  ntfs::OsError error;
  const auto source = ntfs::OpenFileByteSource(path, error);
  std::error_code sizeError;
  const std::uintmax_t size = std::filesystem::file_size(path, sizeError);
  if (!source || sizeError) {
    return false;  // a block device, or nothing: the volume's own opening says what it is
  }
  std::array<std::byte, 4096> head{};
  // The span is cut to the file's size, so a 100-byte file is read as 100 bytes and not asked for
  // 4096.
  const std::span<std::byte> bytes(head.data(), static_cast<std::size_t>(std::min<std::uintmax_t>(size, head.size())));
  if (!source->ReadAt(0, bytes).ok()) {
    return false;
  }
  // A boot sector holds this name in bytes 3 to 10, so a head shorter than 3 + 8 = 11 bytes cannot
  // match and skips the comparison.
  constexpr std::string_view kOem = "NTFS    ";
  if (bytes.size() >= 11 &&
      std::equal(kOem.begin(), kOem.end(), bytes.begin() + 3, [](char c, std::byte b) { return std::byte(c) == b; })) {
    return false;
  }
  if (journal::CheckHeader(bytes) != journal::RecordCheck::kInvalid) {
    return true;
  }
  // One nonzero byte in the head is enough to refuse the file. all_of is true for an empty span.
  return std::all_of(bytes.begin(), bytes.end(), [](std::byte b) { return b == std::byte{0}; });
}

int ListJournal(const Options& options, const Streams& streams) {
  if (!options.output) {
    StreamSink out(streams.out, "standard output");
    return Run(options, streams, out);
  }
  // --output: what standard output would get, in a file that appears whole.
  AtomicOutputFile file(*options.output);
  const int status = Run(options, streams, file.Sink());
  // Without Commit the destructor of file removes what was written, both on a failing status and
  // when Run throws, and a file already at that path stays as it was.
  if (status == kExitOk) {
    file.Commit();
  }
  return status;
}

}  // namespace lorvane::cli
