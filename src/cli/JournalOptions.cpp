/*
 * Refuses what the journal listing cannot honour, then fills in the inputs; the first rule broken
 * gives the error. The options come by value and go back changed.
 */
#include "cli/JournalOptions.h"

namespace lorvane::cli {

std::variant<Options, UsageError> CheckJournalOptions(Options options, const std::vector<std::string>& positional,
                                                      const std::optional<std::string>& mftFile) {
  if (!options.format) {
    options.format = OutputFormat::kText;
  }
  if (*options.format == OutputFormat::kPaths || *options.format == OutputFormat::kBodyfile) {
    return UsageError{"'--journal' lists records, not files: '--format' takes text, csv or jsonl with it"};
  }
  if (options.seek) {
    return UsageError{"options '--journal' and '--seek' do not go together"};
  }
  if (options.listingFile) {
    return UsageError{"options '--journal' and '--listing-file' do not go together"};
  }
  if (options.nulTerminated) {
    return UsageError{"options '--journal' and '-0' do not go together"};
  }
  // With --mft the one positional argument is the $J file, and the $MFT copy takes the volume's
  // place.
  if (mftFile) {
    if (positional.empty()) {
      return UsageError{"no $J file given (--journal --mft MFTFILE JFILE)"};
    }
    if (positional.size() > 1) {
      return UsageError{"more than one $J file given (--journal --mft MFTFILE JFILE)"};
    }
    options.volume = *mftFile;
    options.mftFile = true;
    options.journalFile = positional.front();
    return options;
  }
  if (positional.empty()) {
    return UsageError{"no volume or $J file given"};
  }
  if (positional.size() > 1) {
    return UsageError{"more than one volume given"};
  }
  // This may be a volume or a lone $J copy; no file is opened here, and LooksLikeJournalFile tells
  // them apart when the listing runs.
  options.volume = positional.front();
  return options;
}

}  // namespace lorvane::cli
