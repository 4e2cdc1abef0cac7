#pragma once
// The lister's command line.
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace lorvane::cli {

// What the lister writes: the paths listing, a timeline, or (with the change
// journal) its text listing.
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
  // --sector-size 512|4096: the sector size a partition table is read with
  std::optional<std::uint32_t> sectorSize;
  std::optional<OutputFormat> format;      // --format FORMAT; the paths listing when not given
  std::optional<std::string> output;       // --output FILE: what standard output would get
  std::optional<std::string> mountPoint;   // --mount-point TEXT: the body file's names start with it

  [[nodiscard]] OutputFormat Format() const noexcept { return format.value_or(OutputFormat::kPaths); }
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
