/*
 * Turns a journal into a listing in three phases that must run in this order. The scan stores the
 * records and adds their names to the state, the rewind resolves their paths, and only then are
 * they written, since a path is known only after the rewind.
 */
#include "journal/JournalListing.h"

#include <algorithm>
#include <vector>

#include "journal/JournalRecords.h"
#include "journal/PathRewind.h"

namespace lorvane::journal {

std::uint64_t PathTextBudget(std::uint64_t journalBytes, std::uint64_t stateNames) {
  // A journal of 32 MiB and 1,000,000 units of names give 67,108,864 + 134,217,728 + 8,000,000 =
  // 209,326,592.
  return (std::uint64_t{64} << 20) + 4 * journalBytes + 8 * stateNames;
}

JournalListingCounts WriteJournalListing(NameState& state, const JournalData& data,
                                         const JournalListingOptions& options, ByteSink& sink) {
  const auto phase = [&](std::string_view name) {
    if (options.phaseDone) {
      options.phaseDone(name);
    }
  };
  JournalListingCounts counts;
  // Taken before the scan, because Keep adds names to the same store and would enlarge the budget.
  const std::uint64_t stateNames = state.Names().size();
  std::vector<StoredRecord> records;
  std::uint64_t journalBytes = 0;
  for (const ByteRange& range : data.ranges) {
    journalBytes += range.end - range.begin;
  }
  // Most records are 80 to 120 bytes: room for them at once, not by doubling.
  records.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(journalBytes / 96, std::uint64_t{1} << 26)));
  counts.scan = ScanJournal(
      data, [&](const UsnRecord& record) { Keep(record, state, records); }, options.chunkBytes);
  phase("journal");

  std::string drive;
  drive.push_back(static_cast<char>(options.letter));
  drive.push_back(':');
  PathRewind paths(state, std::move(drive), PathTextBudget(journalBytes, stateNames));
  paths.Resolve(records);
  phase("paths");

  JournalWriter writer(options.format, sink);
  for (const StoredRecord& record : records) {
    writer.Write(record, state, paths);
    counts.unresolved += record.resolved ? 0 : 1;
  }
  // Hands over what the writer still holds in its buffer; without it the end of the listing is
  // lost.
  writer.Finish();
  phase("writing");
  return counts;
}

}  // namespace lorvane::journal
