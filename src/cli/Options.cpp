#include "cli/Options.h"

#include "base/Utf.h"

#ifndef LORVANE_VERSION
#define LORVANE_VERSION "0"
#endif

namespace lorvane::cli {
namespace {

bool IsAsciiLetter(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }

// Splits "--name=value"; value is nullopt without "=".
std::pair<std::string, std::optional<std::string>> SplitLong(const std::string& arg) {
  const std::size_t eq = arg.find('=');
  if (arg.rfind("--", 0) != 0 || eq == std::string::npos) {
    return {arg, std::nullopt};
  }
  return {arg.substr(0, eq), arg.substr(eq + 1)};
}

}  // namespace

std::variant<Options, UsageError> ParseOptions(const std::vector<std::string>& args) {
  Options options;
  std::vector<std::string> positional;
  std::optional<std::string> mftFile;
  bool onlyPositional = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (onlyPositional || arg.empty() || arg[0] != '-' || arg == "-") {
      positional.push_back(arg);
      continue;
    }
    if (arg == "--") {
      onlyPositional = true;
      continue;
    }
    auto [name, inlineValue] = SplitLong(arg);
    const auto value = [&, &name = name, &inlineValue = inlineValue]() -> std::optional<std::string> {
      if (inlineValue) {
        return inlineValue;
      }
      if (i + 1 < args.size()) {
        return args[++i];
      }
      return std::nullopt;
    };
    if ((name == "--help" || name == "-h") && !inlineValue) {
      options.help = true;
    } else if (name == "--version" && !inlineValue) {
      options.version = true;
    } else if (name == "--timings" && !inlineValue) {
      options.timings = true;
    } else if (name == "-0" && !inlineValue) {
      options.nulTerminated = true;
    } else if (name == "--letter") {
      const auto text = value();
      if (!text) {
        return UsageError{"option '--letter' needs a drive letter"};
      }
      const std::u16string letter = FromUtf8(*text);
      if (letter.size() != 1 || !IsAsciiLetter(letter[0])) {
        return UsageError{"'" + *text + "' is not a drive letter (A to Z)"};
      }
      options.letter = letter[0];
    } else if (name == "--listing-file") {
      const auto text = value();
      if (!text || text->empty()) {
        return UsageError{"option '--listing-file' needs a file name"};
      }
      options.listingFile = *text;
    } else if (name == "--mft") {
      const auto text = value();
      if (!text || text->empty()) {
        return UsageError{"option '--mft' needs a file name"};
      }
      if (mftFile) {
        return UsageError{"more than one volume given"};
      }
      mftFile = *text;
    } else if (name == "--seek") {
      const auto text = value();
      if (!text) {
        return UsageError{"option '--seek' needs a text"};
      }
      options.seek = FromUtf8(*text);
    } else {
      return UsageError{"unknown option '" + arg + "'"};
    }
  }
  if (options.help || options.version) {
    return options;
  }
  if (mftFile) {
    if (!positional.empty()) {
      return UsageError{"more than one volume given (--mft FILE takes the place of VOLUME)"};
    }
    options.volume = *mftFile;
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

std::string HelpText() {
  return "Usage: lorvane-scan [options] VOLUME\n"
         "       lorvane-scan [options] --mft FILE\n"
         "Lists every file and folder of the NTFS volume in VOLUME (an image file or a\n"
         "block device) from its master file table, one full path per line, in the\n"
         "order of their file reference numbers.\n"
         "\n"
         "Options:\n"
         "  --mft FILE           list the paths held in FILE, a copy of a volume's $MFT\n"
         "                       (its data, record 0 first, as 'icat VOLUME 0' writes\n"
         "                       it), as that volume would be listed; files whose\n"
         "                       attribute list lies outside $MFT are counted and named\n"
         "                       from their own records\n"
         "  --letter X           drive letter the paths start with (default D)\n"
         "  -0                   end each path with NUL instead of LF\n"
         "  --listing-file PATH  write the listing to PATH as UTF-8 with a byte-order\n"
         "                       mark and CR LF line ends, instead of to standard output\n"
         "  --seek TEXT          print the line number and the path of the first line\n"
         "                       holding TEXT (case-sensitive; the listing's lines joined\n"
         "                       by CR LF), instead of the listing\n"
         "  --timings            print how long each phase took to standard error, one\n"
         "                       'phase NAME SECONDS' line each\n"
         "  -h, --help           show this help and exit\n"
         "  --version            show the version and exit\n"
         "\n"
         "Exit status: 0 listed (or TEXT found), 1 the volume could not be read, a file\n"
         "could not be written, or TEXT was not found, 2 wrong usage.\n";
}

std::string VersionText() { return std::string("lorvane-scan ") + LORVANE_VERSION + "\n"; }

}  // namespace lorvane::cli
