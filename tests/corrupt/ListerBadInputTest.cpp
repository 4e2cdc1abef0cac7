// lorvane-scan, the real program, on inputs that are not a readable NTFS
// volume: it must say in one line which file and why, exit with the
// documented status, and write nothing: no listing on standard output and no
// listing file.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "corrupt/BaseVolume.h"
#include "corrupt/ProgramRun.h"

namespace lorvane::testing {
namespace {

namespace fs = std::filesystem;

bool Succeeds(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

void MakeFile(const fs::path& path, std::uintmax_t size) {
  std::ofstream(path, std::ios::binary).close();
  fs::resize_file(path, size);
}

struct Case {
  const char* what;
  // Makes the input in the folder; returns its path, or an empty path and a
  // reason to skip.
  std::function<fs::path(const fs::path& folder, std::string& skip)> make;
  std::string cause;                      // words the message must hold
  std::vector<std::string> runAs = {};    // a prefix that runs the program as someone else
  std::vector<std::string> options = {};  // given before the input
};

// The first bytes of the base volume's $MFT, where its boot sector places it.
fs::path MftHead(const fs::path& folder, std::size_t bytes, std::string& skip) {
  const BaseVolume& base = GetBaseVolume();
  if (base.path.empty()) {
    skip = base.whyNot;
    return {};
  }
  const std::string volume = ReadAll(base.path);
  const auto field = [&](std::size_t at, std::size_t width) {
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < width; ++i) {
      value |= std::uint64_t{static_cast<unsigned char>(volume.at(at + i))} << (8 * i);
    }
    return value;
  };
  const std::uint64_t start = field(0x30, 8) * field(0x0B, 2) * field(0x0D, 1);
  const fs::path out = folder / "cut.mft";
  std::ofstream(out, std::ios::binary) << volume.substr(start, bytes);
  return out;
}

class ListerBadInput : public ::testing::Test {};

TEST_F(ListerBadInput, OneLineNamingTheFileAndTheCauseAndNothingWritten) {
  const std::vector<Case> cases = {
      {"missing file", [](const fs::path& d, std::string&) { return d / "no-such.img"; }, "No such file or directory"},
      {"a directory",
       [](const fs::path& d, std::string&) {
         fs::create_directory(d / "a-folder");
         return d / "a-folder";
       },
       "directory"},
      {"an empty file",
       [](const fs::path& d, std::string&) {
         MakeFile(d / "empty.img", 0);
         return d / "empty.img";
       },
       "boot sector"},
      {"a truncated image",
       [](const fs::path& d, std::string& skip) {
         const BaseVolume& base = GetBaseVolume();
         if (base.path.empty()) {
           skip = base.whyNot;
           return fs::path();
         }
         fs::copy_file(base.path, d / "truncated.img");
         fs::resize_file(d / "truncated.img", 8192);
         return d / "truncated.img";
       },
       "master file table"},
      {"a FAT volume",
       [](const fs::path& d, std::string& skip) {
         MakeFile(d / "fat.img", 4U << 20);
         if (!Succeeds("mkfs.vfat '" + (d / "fat.img").string() + "'")) {
           skip = "mkfs.vfat cannot format here (dosfstools missing?)";
           return fs::path();
         }
         return d / "fat.img";
       },
       "not an NTFS volume"},
      {"an exFAT volume",
       [](const fs::path& d, std::string& skip) {
         MakeFile(d / "exfat.img", 4U << 20);
         if (!Succeeds("mkfs.exfat '" + (d / "exfat.img").string() + "'")) {
           skip = "mkfs.exfat cannot format here (exfatprogs missing?)";
           return fs::path();
         }
         return d / "exfat.img";
       },
       "not an NTFS volume"},
      {"a file the user may not read",
       [](const fs::path& d, std::string& skip) {
         const BaseVolume& base = GetBaseVolume();
         const fs::path image = d / "secret.img";
         if (base.path.empty()) {
           MakeFile(image, 1U << 20);
         } else {
           fs::copy_file(base.path, image);
         }
         fs::permissions(image, fs::perms::none);
         if (geteuid() != 0) {
           return image;
         }
         // Root reads whatever the permissions say: the program runs as
         // nobody instead, which needs a way to switch and a path nobody can
         // walk to the program and the image.
         if (!Succeeds("command -v setpriv")) {
           skip = "running as root without setpriv: a file root cannot read cannot be made";
           return fs::path();
         }
         if (!Succeeds("setpriv --reuid=65534 --regid=65534 --clear-groups test -x '" + std::string(LORVANE_SCAN) +
                       "'") ||
             !Succeeds("setpriv --reuid=65534 --regid=65534 --clear-groups test -e '" + image.string() + "'")) {
           skip = "the unprivileged user cannot reach the program or the image from this build folder";
           return fs::path();
         }
         return image;
       },
       "Permission denied",
       {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"}},
      // --mft: a file that is not a copy of $MFT, or one cut inside its
      // first record.
      {"--mft: an empty file",
       [](const fs::path& d, std::string&) {
         MakeFile(d / "empty.mft", 0);
         return d / "empty.mft";
       },
       "not a master file table: the file ends inside its first record",
       {},
       {"--mft"}},
      {"--mft: a volume instead of its $MFT",
       [](const fs::path&, std::string& skip) {
         const BaseVolume& base = GetBaseVolume();
         skip = base.whyNot;
         return base.path;
       },
       "not a master file table: it does not start with a file record",
       {},
       {"--mft"}},
      {"--mft: a $MFT cut inside its first record",
       [](const fs::path& d, std::string& skip) { return MftHead(d, 600, skip); },
       "not a master file table: the file ends inside its first record",
       {},
       {"--mft"}},
  };

  const fs::path folder = ScratchFolder("lister-bad-input");
  // Others must walk the folder to the unreadable file, and write the
  // captured output there.
  fs::permissions(folder, fs::perms::all);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string skip;
    const fs::path input = c.make(folder, skip);
    if (input.empty()) {
      std::printf("[  SKIPPED ] %s: %s\n", c.what, skip.c_str());
      continue;
    }
    const fs::path listing = folder / "listing.txt";
    std::vector<std::string> argv = c.runAs;
    for (const std::string& a : {std::string(LORVANE_SCAN), std::string("--listing-file"), listing.string()}) {
      argv.push_back(a);
    }
    argv.insert(argv.end(), c.options.begin(), c.options.end());
    argv.push_back(input.string());
    const ProgramRun run = Spawn(argv, folder);
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.out.empty()) << run.out;
    EXPECT_FALSE(fs::exists(listing)) << "a listing file was written";
    const std::string expectedStart = "lorvane-scan: " + input.string() + ": ";
    EXPECT_EQ(run.err.rfind(expectedStart, 0), 0U) << run.err;
    EXPECT_NE(run.err.find(c.cause), std::string::npos) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_EQ(run.err.back(), '\n');

    // Without a listing file the paths would go to standard output.
    std::vector<std::string> plain = c.runAs;
    plain.push_back(LORVANE_SCAN);
    plain.insert(plain.end(), c.options.begin(), c.options.end());
    plain.push_back(input.string());
    const ProgramRun stdoutRun = Spawn(plain, folder);
    EXPECT_EQ(stdoutRun.status, 1);
    EXPECT_TRUE(stdoutRun.out.empty()) << stdoutRun.out;
  }
  fs::remove_all(folder);
}

TEST_F(ListerBadInput, UsageErrorsExitWithTwoAndWriteNothing) {
  const fs::path folder = ScratchFolder("lister-usage");
  const fs::path listing = folder / "listing.txt";
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"--no-such-option", "x.img"},
      {"--listing-file"},
      {"--listing-file", listing.string()},
      {"--letter", "12", "--listing-file", listing.string(), "x.img"},
      {"--mft"},
      {"--mft", "a.mft", "x.img"},
      {"--mft", "a.mft", "--mft", "b.mft"},
  };
  for (const auto& args : cases) {
    std::vector<std::string> argv = {LORVANE_SCAN};
    argv.insert(argv.end(), args.begin(), args.end());
    std::string shown;
    for (const auto& a : args) {
      shown += a + " ";
    }
    SCOPED_TRACE(shown);
    const ProgramRun run = Spawn(argv, folder);
    EXPECT_EQ(run.status, 2);
    EXPECT_TRUE(run.out.empty()) << run.out;
    EXPECT_FALSE(run.err.empty());
    EXPECT_EQ(run.err.rfind("lorvane-scan: ", 0), 0U) << run.err;
    EXPECT_FALSE(fs::exists(listing));
  }
  fs::remove_all(folder);
}

}  // namespace
}  // namespace lorvane::testing
