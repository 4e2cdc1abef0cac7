#pragma once
// Where $UsnJrnl's named stream $J lies on the volume: its runs, gathered
// from the record itself or, when the journal is fragmented enough to need
// an attribute list, from the extension records the list names.
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "journal/JournalScan.h"
#include "ntfs/DataRuns.h"
#include "ntfs/Volume.h"

namespace lorvane::journal {

struct JournalStream {
  std::vector<ntfs::Extent> extents;  // ascending by VCN
  std::uint64_t dataSize = 0;
  std::uint64_t initializedSize = 0;
  bool resident = false;
  std::vector<std::byte> residentValue;
};

// The $J stream of the record journalRecord, or why it cannot be read (one
// line, for people).
std::variant<JournalStream, std::string> LocateJournal(const ntfs::Volume& volume, std::uint64_t journalRecord);

// The stream's bytes as the scan reads them: the runs that hold data, up to
// its initialized size; sparse runs are left out and never read. stream must
// outlive the result.
JournalData DataOf(const ntfs::Volume& volume, const JournalStream& stream);

}  // namespace lorvane::journal
