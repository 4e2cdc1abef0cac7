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
  std::string cause;                    // words the message must hold
  std::vector<std::string> runAs = {};  // a prefix that runs the program as someone else
};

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
    for (const std::string& a :
         {std::string(LORVANE_SCAN), std::string("--listing-file"), listing.string(), input.string()}) {
      argv.push_back(a);
    }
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
