#pragma once
// The volume scanner: lists every file and folder of an NTFS volume from its
// master file table, through the change-journal enumeration, and turns each
// bare name into a full path.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "scanner/EntryList.h"
#include "scanner/VolumePlatform.h"

namespace lorvane::scanner {

// Size of the one answer buffer a scan reuses for every enumeration request.
inline constexpr std::size_t kEnumBufferSize = 0x6E000;

// Sizes sent when a volume has no journal yet: those of a new journal.
inline constexpr std::uint64_t kJournalMaximumSize = 32ULL * 1024 * 1024;
inline constexpr std::uint64_t kJournalAllocationDelta = 8ULL * 1024 * 1024;

// Told when a scan has finished one of its phases, for the benchmarks that
// time them: "enumeration", "sort", "paths". Called between phases only.
class ScanPhases {
 public:
  ScanPhases() = default;
  ScanPhases(const ScanPhases&) = delete;
  ScanPhases& operator=(const ScanPhases&) = delete;
  virtual ~ScanPhases() = default;
  virtual void Finished(std::string_view phase) = 0;
};

// Fills an empty, unsorted list with one line per entry of the drive's volume,
// each holding the entry's full path, in ascending order of reference number.
// False when the drive is not NTFS or the system refused the volume or its
// journal (its message shown through the platform); the list is then empty.
// No line carries a record after the return.
bool GetNtfsFileList(VolumePlatform& platform, char16_t driveLetter, EntryList& list, ScanPhases* phases = nullptr);

// Sorts the list by reference number and rewrites every line's text into the
// drive letter, ":\", the names of the ancestors found and the bare name.
void BuildFullPaths(char16_t driveLetter, EntryList& list, ScanPhases* phases = nullptr);

// -1, 0 or +1 as line index1's FileRef is below, equal to or above index2's,
// both taken as unsigned 64-bit numbers.
int CompareFileRef(const EntryList& list, std::size_t index1, std::size_t index2);

}  // namespace lorvane::scanner
