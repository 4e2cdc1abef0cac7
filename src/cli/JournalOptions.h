#pragma once
// What the command line may hold with --journal, checked in one place.
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "cli/Options.h"

namespace lorvane::cli {

// options as parsed, the arguments that were no option, and --mft's file.
// Fills volume (and journalFile), sets the text format when none is given.
std::variant<Options, UsageError> CheckJournalOptions(Options options, const std::vector<std::string>& positional,
                                                      const std::optional<std::string>& mftFile);

}  // namespace lorvane::cli
