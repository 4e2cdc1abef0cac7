#pragma once
// The lister's command line.
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace lorvane::cli {

enum class OutputFormat { kPaths, kBodyfile, kCsv, kJsonl, kText };

struct Options {
  bool help = false;
  bool version = false;
  std::string volume;                      // image file or block device
  bool mftFile = false;                    // --mft: volume is a copy of a volume's $MFT
  char16_t letter = u'D';                  // the drive the listing's paths start with
  bool nulTerminated = false;              // -0
  std::optional<std::string> listingFile;  // --listing-file PATH
  std::optional<std::u16string> seek;      // --seek TEXT
  bool timings = false;                    // --timings
  std::optional<int> partition;            // --partition N: which partition of a disk image
  std::optional<std::uint64_t> offset;     // --offset BYTES: where the volume starts in the image
  std::optional<OutputFormat> format;      // --format NAME
  bool journal = false;                    // --journal: list the change journal instead
  std::optional<std::string> journalFile;  // --journal --mft MFTFILE JFILE: the $J copy
};

struct UsageError {
  std::string message;
};

std::variant<Options, UsageError> ParseOptions(const std::vector<std::string>& args);

std::string HelpText();
std::string VersionText();

}  // namespace lorvane::cli
