#pragma once
// One walk of $MFT for the rewind's starting point: every record's long name
// and parent, in-use records under their reference, free records whose name
// still reads under the reference they had before they were freed. The walk
// also notes $Extend\$UsnJrnl, the change journal's file.
#include <cstdint>
#include <optional>

#include "journal/NameState.h"
#include "ntfs/Volume.h"

namespace lorvane::journal {

inline constexpr std::uint64_t kExtendEntry = 11;

struct MftNames {
  NameState state;
  std::optional<std::uint64_t> journalRecord;  // $UsnJrnl's base record
  std::uint64_t damagedRecords = 0;
  std::uint64_t unreadableRecords = 0;
};

MftNames ReadMftNames(const ntfs::Volume& volume);

// The reference a freed record held: NTFS counts the sequence number on when
// it frees a record, skipping 0. nullopt for a record never used.
std::optional<std::uint16_t> SequenceBeforeFree(std::uint16_t sequence);

}  // namespace lorvane::journal
