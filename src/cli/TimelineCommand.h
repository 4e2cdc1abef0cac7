#pragma once
// The lister's timeline formats: the volume opened as the options say and
// its timeline written to standard output or the --output file.
#include "cli/Lister.h"
#include "cli/Options.h"

namespace lorvane::cli {

int RunTimeline(const Options& options, const Streams& streams);

}  // namespace lorvane::cli
