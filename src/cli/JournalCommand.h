#pragma once
// lorvane-scan --journal: the change journal of a volume, or of a $J file
// copied off one (with or without the $MFT copy beside it).
#include "cli/Lister.h"
#include "cli/Options.h"

namespace lorvane::cli {

int ListJournal(const Options& options, const Streams& streams);

// Whether the file at path is a copy of $J rather than a volume or a disk
// image: no NTFS boot sector, and a change-journal record or zeros (its
// sparse start kept) at its start.
bool LooksLikeJournalFile(const std::string& path);

}  // namespace lorvane::cli
