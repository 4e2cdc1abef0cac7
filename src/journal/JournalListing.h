#pragma once
// The whole listing of a journal: its records read in order, their paths by
// rewind from the state $MFT gave, and the records written out oldest first.
#include <cstdint>
#include <functional>
#include <string_view>

#include "journal/JournalScan.h"
#include "journal/JournalWriter.h"
#include "journal/NameState.h"
#include "scanner/ByteSink.h"

namespace lorvane::journal {

struct JournalListingCounts {
  ScanCounts scan;
  std::uint64_t unresolved = 0;  // records whose path is marked
};

struct JournalListingOptions {
  char16_t letter = u'D';
  JournalFormat format = JournalFormat::kText;
  std::size_t chunkBytes = kJournalChunkBytes;  // how much of $J each read takes
  // Told the name of each phase as it ends ("journal", "paths", "writing").
  std::function<void(std::string_view)> phaseDone;
};

// state is taken back to the journal's oldest record on the way.
JournalListingCounts WriteJournalListing(NameState& state, const JournalData& data,
                                         const JournalListingOptions& options, ByteSink& sink);

// What the walk's folder paths may take, for a journal of so many bytes
// against a state of so many: generous for any real volume, and bounded by
// what the input holds.
std::uint64_t PathTextBudget(std::uint64_t journalBytes, std::uint64_t stateNames);

}  // namespace lorvane::journal
