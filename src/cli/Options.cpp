/*
 * Turns the argument list into one Options value or the first UsageError met. A loop reads the
 * arguments in order and checks each value by itself; the rules between options wait until the
 * loop has ended, so they hold whatever order the options were typed in. What to list is settled
 * last, from --mft's file or from the single argument that was no option. With --journal that last
 * step goes to CheckJournalOptions instead. No file is opened here, so a name that does not exist
 * still parses.
 */
#include "cli/Options.h"

#include "base/Utf.h"
#include "cli/JournalOptions.h"

#ifndef LORVANE_VERSION
// Used when the build defines no LORVANE_VERSION; a definition must be a string literal, as
// VersionText joins it to a std::string.
#define LORVANE_VERSION "0"
#endif

namespace lorvane::cli {
namespace {

// Plain range tests do not depend on the locale, and they refuse letters outside ASCII such as é.
bool IsAsciiLetter(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }

// Splits "--name=value"; value is nullopt without "=".
std::pair<std::string, std::optional<std::string>> SplitLong(const std::string& arg) {
  // The first '=' splits, so "--seek=a=b" gives "--seek" and "a=b". "--seek=" gives an empty
  // value, which is not the same as no value: the next argument is then left alone.
  const std::size_t eq = arg.find('=');
  // rfind with position 0 tests for the prefix. A short option is not split: "-0=x" stays whole
  // and ends up as an unknown option.
  if (arg.rfind("--", 0) != 0 || eq == std::string::npos) {
    return {arg, std::nullopt};
  }
  return {arg.substr(0, eq), arg.substr(eq + 1)};
}

// A whole decimal number up to max: no sign, no suffix, no overflow.
std::optional<std::uint64_t> Number(const std::string& text, std::uint64_t max) {
  // UINT64_MAX has 20 digits, so no longer text is needed. Leading zeros count towards the length.
  if (text.empty() || text.size() > 20) {
    return std::nullopt;
  }
  std::uint64_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') {
      return std::nullopt;
    }
    const auto digit = static_cast<std::uint64_t>(c - '0');
    // Tests before multiplying, so value * 10 + digit can neither pass max nor wrap. With max
    // 4096, "4097" reaches value 409 and digit 7: (4096 - 7) / 10 is 408, and 409 is refused;
    // "4096" gives (4096 - 6) / 10 = 409 and passes. max must be at least 9, or max - digit could
    // wrap; the smallest one passed is 4096.
    if (value > (max - digit) / 10) {
      return std::nullopt;
    }
    value = value * 10 + digit;
  }
  return value;
}

// Names must match exactly, case included: "CSV" is no format. "text" is accepted here even
// without --journal, since that option may still follow; CheckTextFormat decides after the loop.
std::optional<OutputFormat> FormatNamed(const std::string& name) {
  if (name == "paths") {
    return OutputFormat::kPaths;
  }
  if (name == "bodyfile") {
    return OutputFormat::kBodyfile;
  }
  if (name == "csv") {
    return OutputFormat::kCsv;
  }
  if (name == "jsonl") {
    return OutputFormat::kJsonl;
  }
  if (name == "text") {
    return OutputFormat::kText;
  }
  return std::nullopt;
}

// Which options go with which format: the paths listing's own options take
// no other format.
std::optional<UsageError> CheckFormat(const Options& options) {
  // This runs for --journal as well, so "--journal --format csv --seek x" is refused here, before
  // CheckJournalOptions sees it.
  const OutputFormat format = options.Format();
  if (format != OutputFormat::kPaths) {
    if (options.listingFile) {
      return UsageError{"option '--listing-file' writes the paths listing: it takes no other '--format'"};
    }
    if (options.seek) {
      return UsageError{"option '--seek' searches the paths listing: it takes no other '--format'"};
    }
    if (options.nulTerminated) {
      return UsageError{"option '-0' ends the paths listing's lines: it takes no other '--format'"};
    }
  }
  // As the journal listing refuses bodyfile, this rule also keeps --mount-point from going with
  // --journal.
  if (options.mountPoint && format != OutputFormat::kBodyfile) {
    return UsageError{"option '--mount-point' is for '--format bodyfile'"};
  }
  if (options.output && options.listingFile) {
    return UsageError{"options '--output' and '--listing-file' both name the file to write: give one"};
  }
  return std::nullopt;
}

// The change journal's listing is the only one written as text.
std::optional<UsageError> CheckTextFormat(const Options& options) {
  if (options.Format() == OutputFormat::kText && !options.journal) {
    return UsageError{"'--format text' is for the change journal's listing"};
  }
  return std::nullopt;
}

}  // namespace

// An option given twice keeps its last value, except --mft, where a second file is an error. The
// loop stops at the first bad argument, so later ones go unreported.
std::variant<Options, UsageError> ParseOptions(const std::vector<std::string>& args) {
  Options options;
  // How many of these are allowed, and what they mean, depends on --mft and --journal, which may
  // come after them; they are counted once the loop is done.
  std::vector<std::string> positional;
  std::optional<std::string> mftFile;
  bool onlyPositional = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // An empty argument and a lone "-" are taken as positional, not as options. After "--"
    // everything is, so a volume named "-x" can be given as "-- -x", and a second "--" is a name
    // too.
    if (onlyPositional || arg.empty() || arg[0] != '-' || arg == "-") {
      positional.push_back(arg);
      continue;
    }
    if (arg == "--") {
      onlyPositional = true;
      continue;
    }
    auto [name, inlineValue] = SplitLong(arg);
    // Takes the text after '=' or else the next argument, moving i past it, so a branch must call
    // this once at most and a flag not at all. The next argument is taken whatever it looks like:
    // "--seek -0" searches for "-0". The bindings are captured by name with initializers because
    // some compilers refuse to capture structured bindings directly.
    const auto value = [&, &name = name, &inlineValue = inlineValue]() -> std::optional<std::string> {
      if (inlineValue) {
        return inlineValue;
      }
      if (i + 1 < args.size()) {
        return args[++i];
      }
      return std::nullopt;
    };
    // Flags require that no value was attached: "--help=x" matches none of these branches and is
    // reported as unknown.
    if ((name == "--help" || name == "-h") && !inlineValue) {
      options.help = true;
    } else if (name == "--version" && !inlineValue) {
      options.version = true;
    } else if (name == "--timings" && !inlineValue) {
      options.timings = true;
    } else if (name == "--journal" && !inlineValue) {
      options.journal = true;
    } else if (name == "-0" && !inlineValue) {
      options.nulTerminated = true;
    } else if (name == "--letter") {
      const auto text = value();
      if (!text) {
        return UsageError{"option '--letter' needs a drive letter"};
      }
      // Converted first so that the length counts UTF-16 units. "D:" has two and is refused; "d"
      // passes and keeps its case.
      const std::u16string letter = FromUtf8(*text);
      if (letter.size() != 1 || !IsAsciiLetter(letter[0])) {
        return UsageError{"'" + *text + "' is not a drive letter (A to Z)"};
      }
      options.letter = letter[0];
    } else if (name == "--listing-file") {
      const auto text = value();
      // "--listing-file=" supplies a value, but an empty one, which cannot name a file; the same
      // holds for --mft and --output.
      if (!text || text->empty()) {
        return UsageError{"option '--listing-file' needs a file name"};
      }
      options.listingFile = *text;
    } else if (name == "--mft") {
      const auto text = value();
      if (!text || text->empty()) {
        return UsageError{"option '--mft' needs a file name"};
      }
      // Each --mft names a volume to list, so a second one is refused rather than replacing the
      // first.
      if (mftFile) {
        return UsageError{"more than one volume given"};
      }
      mftFile = *text;
    } else if (name == "--seek") {
      const auto text = value();
      // An empty text is let through here, as it is for --mount-point; only a missing one is an
      // error.
      if (!text) {
        return UsageError{"option '--seek' needs a text"};
      }
      options.seek = FromUtf8(*text);
    } else if (name == "--partition") {
      const auto text = value();
      // A missing value and a malformed one both become nullopt and share one message. The limit
      // of 1,048,576 keeps the cast to int below in range, and 0 is refused because partitions
      // count from 1.
      const auto number = text ? Number(*text, 1U << 20) : std::nullopt;
      if (!number || *number == 0) {
        return UsageError{"option '--partition' needs a partition number (1 or more)"};
      }
      options.partition = static_cast<int>(*number);
    } else if (name == "--offset") {
      const auto text = value();
      // The full 64-bit range is allowed, and 0 is a value of its own: "--offset 0" makes
      // ChooseVolume take the volume from the first byte without reading a partition table.
      const auto bytes = text ? Number(*text, UINT64_MAX) : std::nullopt;
      if (!bytes) {
        return UsageError{"option '--offset' needs a number of bytes"};
      }
      options.offset = *bytes;
    } else if (name == "--sector-size") {
      const auto text = value();
      // The limit is the larger of the two sizes, so 8192 already fails in Number, while 1024
      // passes it and is refused by the comparison below.
      const auto bytes = text ? Number(*text, 4096) : std::nullopt;
      if (!bytes || (*bytes != 512 && *bytes != 4096)) {
        return UsageError{"option '--sector-size' needs 512 or 4096"};
      }
      options.sectorSize = static_cast<std::uint32_t>(*bytes);
    } else if (name == "--format") {
      const auto text = value();
      const auto format = text ? FormatNamed(*text) : std::nullopt;
      if (!format) {
        return UsageError{"option '--format' needs one of paths, bodyfile, csv, jsonl (text: with --journal)"};
      }
      options.format = *format;
    } else if (name == "--output") {
      const auto text = value();
      if (!text || text->empty()) {
        return UsageError{"option '--output' needs a file name"};
      }
      options.output = *text;
    } else if (name == "--mount-point") {
      const auto text = value();
      if (!text) {
        return UsageError{"option '--mount-point' needs a text"};
      }
      options.mountPoint = *text;
    } else {
      // Quotes the whole argument rather than name, so "--foo=1" is shown as it was typed.
      return UsageError{"unknown option '" + arg + "'"};
    }
  }
  // Returns before the rules between options, so "--help" works without a volume and beside
  // options that would clash. An unknown option or a bad value anywhere on the line has still
  // ended the loop with an error.
  if (options.help || options.version) {
    return options;
  }
  if (auto error = CheckFormat(options)) {
    return *error;
  }
  if (auto error = CheckTextFormat(options)) {
    return *error;
  }
  if (options.partition && options.offset) {
    return UsageError{"options '--partition' and '--offset' both say where the volume is: give one"};
  }
  // When both --offset and --mft are present the message names --mft.
  if (options.sectorSize && (options.offset || mftFile)) {
    return UsageError{std::string("option '--sector-size' tells how to read a partition table, which ")
                          .append(mftFile ? "'--mft'" : "'--offset'")
                          .append(" reads none of: give one of them")};
  }
  // Each of these three options says where the volume's data is. --partition with --offset was
  // refused above, so at most one of that pair is left here.
  if (mftFile && (options.partition || options.offset)) {
    return UsageError{
        "option '--mft' takes a $MFT file, not a volume inside an image: give no '--partition' or '--offset' with it"};
  }
  // This must come before the volume is settled below, because with --mft the journal listing
  // expects one positional argument where the other listings allow none.
  if (options.journal) {
    return CheckJournalOptions(std::move(options), positional, mftFile);
  }
  if (mftFile) {
    // The file stands where VOLUME would, so one extra argument is already too many.
    if (!positional.empty()) {
      return UsageError{"more than one volume given (--mft FILE takes the place of VOLUME)"};
    }
    options.volume = *mftFile;
    // This flag tells the lister that volume is a bare $MFT: List then maps it with MapMftFile and
    // skips ChooseVolume.
    options.mftFile = true;
    return options;
  }
  if (positional.empty()) {
    return UsageError{"no volume given"};
  }
  if (positional.size() > 1) {
    return UsageError{"more than one volume given"};
  }
  options.volume = positional.front();
  return options;
}

// The adjacent literals form a single string, and a doubled backslash prints as one. The text
// repeats facts kept elsewhere: the names FormatNamed accepts, the values ParseOptions checks and
// the exit statuses in Lister.h. A change to one of those needs its line here changed as well.
std::string HelpText() {
  return "Usage: lorvane-scan [options] VOLUME\n"
         "       lorvane-scan [options] --mft FILE\n"
         "       lorvane-scan --journal [--format text|csv|jsonl] [options] VOLUME\n"
         "       lorvane-scan --journal [--format text|csv|jsonl] --mft MFTFILE JFILE\n"
         "       lorvane-scan --journal [--format text|csv|jsonl] JFILE\n"
         "Lists every file and folder of the NTFS volume in VOLUME (an image file or a\n"
         "block device) from its master file table, one full path per line, in the\n"
         "order of their file reference numbers.\n"
         "\n"
         "VOLUME may also be a whole-disk image or disk (MBR, with logical partitions,\n"
         "or GPT, with 512- or 4096-byte sectors): its one NTFS partition is listed.\n"
         "With several, the lister exits 2 naming them; choose one with --partition.\n"
         "\n"
         "With --journal the change journal ($Extend\\$UsnJrnl:$J) is listed instead,\n"
         "oldest record first, each with the path its file had when the record was\n"
         "written: the paths are found by walking the records from the newest back,\n"
         "starting from $MFT as it is now. A path whose folder is no longer known\n"
         "starts with <unknown RECORD-SEQUENCE>, and path_resolved says false. JFILE is\n"
         "a copy of $J (its sparse start kept as zeros or cut away), listed with the\n"
         "$MFT copy given by --mft, or alone, with no path resolved.\n"
         "\n"
         "Options:\n"
         "  --journal            list the change journal's records (see above)\n"
         "  --mft FILE           list the paths held in FILE, a copy of a volume's $MFT\n"
         "                       (its data, record 0 first, as 'icat VOLUME 0' writes\n"
         "                       it), as that volume would be listed; files whose\n"
         "                       attribute list lies outside $MFT are counted and named\n"
         "                       from their own records\n"
         "  --letter X           drive letter the paths start with (default D)\n"
         "  -0                   end each path with NUL instead of LF (paths only)\n"
         "  --listing-file PATH  write the listing to PATH as UTF-8 with a byte-order\n"
         "                       mark and CR LF line ends, instead of to standard output\n"
         "  --seek TEXT          print the line number and the path of the first line\n"
         "                       holding TEXT (case-sensitive; the listing's lines joined\n"
         "                       by CR LF), instead of the listing\n"
         "  --partition N        list partition N of a disk image: the number fdisk -l\n"
         "                       shows at the end of the device name (sda2 is 2; MBR\n"
         "                       logical partitions count on from 5; a GPT entry's\n"
         "                       place in the table), as partx and lsblk number them.\n"
         "                       mmls numbers its rows differently: match its start\n"
         "                       sector with the sectors the lister names\n"
         "  --sector-size 512|4096\n"
         "                       the sector size the partition table is read with, as\n"
         "                       fdisk -b and mmls -b take it: an MBR disk made with\n"
         "                       4096-byte sectors needs it. Without it the disk's own\n"
         "                       is used (512 for an image file), and a GPT is found at\n"
         "                       either size\n"
         "  --offset BYTES       list the volume that starts BYTES into VOLUME, with no\n"
         "                       partition table read (a start sector of fdisk -l or mmls\n"
         "                       times their sector size)\n"
         "  --format NAME        what to write: paths (the default: the listing above),\n"
         "                       bodyfile (what 'fls -r -m /' prints: MD5|name|inode|\n"
         "                       mode|UID|GID|size|atime|mtime|ctime|crtime, deleted\n"
         "                       entries and $OrphanFiles included), csv (RFC 4180,\n"
         "                       UTF-8, a header row) or jsonl (one JSON object a line).\n"
         "                       Timeline rows come in record order, not path order.\n"
         "                       With --journal: text (a line per record: USN, time,\n"
         "                       reasons, path; the default), csv (a header row and the\n"
         "                       columns usn, timestamp, reasons, source_info,\n"
         "                       attributes, entry, sequence, parent_entry,\n"
         "                       parent_sequence, security_id, name, path,\n"
         "                       path_resolved, version, extents) or jsonl (one JSON\n"
         "                       object per line with the same keys)\n"
         "  --mount-point TEXT   bodyfile: what every name starts with (default /), as\n"
         "                       'fls -m TEXT'\n"
         "  --output FILE        write to FILE what standard output would get; a run that\n"
         "                       fails leaves no partial file\n"
         "  --timings            print how long each phase took to standard error, one\n"
         "                       'phase NAME SECONDS' line each\n"
         "  -h, --help           show this help and exit\n"
         "  --version            show the version and exit\n"
         "\n"
         "CSV and JSON Lines fields, one row per long name of every in-use and deleted\n"
         "entry and each of its $DATA and $INDEX_ROOT attributes (one row with neither):\n"
         "  entry, sequence, parent_entry, parent_sequence, in_use, is_directory,\n"
         "  path (letter and backslashes; a deleted entry under its parent's path or\n"
         "  $OrphanFiles), name, stream (the attribute's name; empty for the unnamed\n"
         "  data), stream_type ($DATA or $INDEX_ROOT), size, allocated_size,\n"
         "  si_created, si_modified, si_changed, si_accessed ($STANDARD_INFORMATION),\n"
         "  fn_created, fn_modified, fn_changed, fn_accessed (the row's own $FILE_NAME),\n"
         "  flags (FILE_ATTRIBUTE_ names without the prefix, joined by |), usn,\n"
         "  security_id, owner_id (empty in the 48-byte $STANDARD_INFORMATION), links\n"
         "  (the number of long names), damaged (an attribute could not be read).\n"
         "Times are UTC, YYYY-MM-DDTHH:MM:SS.fffffffZ; empty when zero or missing.\n"
         "\n"
         "Exit status: 0 listed (or TEXT found), 1 the volume could not be read, a file\n"
         "could not be written, or TEXT was not found, 2 wrong usage (also: a disk image\n"
         "with several NTFS partitions and no --partition).\n";
}

// The std::string comes first because + cannot join two string literals.
std::string VersionText() { return std::string("lorvane-scan ") + LORVANE_VERSION + "\n"; }

}  // namespace lorvane::cli
