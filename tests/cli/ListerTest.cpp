/*
 * Runs the lister's command line in-process and compares its exit status, standard output and
 * standard error with what they should be. No listing is stored: ScannerListing asks the scanner
 * for the same image's paths, and Joined puts them in the form the run should print. The refusals
 * share one table, run through ListerFailure. Tests that need a damaged volume or a copied $MFT
 * write it to a temporary file first and pass that path as the argument.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "base/LittleEndian.h"
#include "base/Utf.h"
#include "cli/Lister.h"
#include "ntfs/FileByteSource.h"
#include "ntfs/Volume.h"
#include "platform/image/ImageVolumePlatform.h"
#include "scanner/uSearchNTFS.h"
#include "support/FileText.h"
#include "support/ListerRun.h"
#include "support/NtfsBuilder.h"
#include "support/TempFile.h"
#include "support/TestVolumes.h"

namespace lorvane::cli {
namespace {

using Outcome = testing::ListerOutcome;

Outcome Lister(const std::vector<std::string>& args) { return testing::RunListerCaught(args); }

// The listing the scanner itself makes of a volume.
std::vector<std::u16string> ScannerListing(const std::filesystem::path& image, char16_t letter) {
  platform::image::ImageVolumePlatform platform;
  // The letter goes into the paths as it is given, case included: mapping u'e' yields paths that
  // begin with "e:\", not "E:\".
  platform.MapDrive(letter, image);
  scanner::EntryList list;
  // An EXPECT rather than an ASSERT, because ASSERT macros return without a value and cannot be
  // used in a function that returns the lines.
  EXPECT_TRUE(scanner::GetNtfsFileList(platform, letter, list));
  std::vector<std::u16string> lines;
  for (std::size_t i = 0; i < list.Count(); ++i) {
    lines.push_back(list.Text(i));
  }
  return lines;
}

// Ends each line, the last one too, instead of separating them: "a" and "b" with "\n" give
// "a\nb\n", and no lines give an empty text. The end is a view with its own length, so it can hold
// a NUL.
std::string Joined(const std::vector<std::u16string>& lines, std::string_view end) {
  std::string text;
  for (const auto& line : lines) {
    AppendUtf8(line, text);
    text += end;
  }
  return text;
}

TEST(Lister, PrintsTheScannersListingInOrder) {
  const std::string volume = testing::TestVolume("basic").string();
  const auto expected = ScannerListing(volume, u'D');
  // Guards the comparisons below from passing on two empty or nearly empty listings.
  ASSERT_GT(expected.size(), 40U);
  const Outcome lf = Lister({volume});
  EXPECT_EQ(lf.status, kExitOk);
  EXPECT_EQ(lf.err, "");
  EXPECT_EQ(lf.out, Joined(expected, "\n"));
  const Outcome nul = Lister({"-0", volume});
  // The length is spelled out because a view made from the bare literal would stop at its first
  // NUL and be empty.
  EXPECT_EQ(nul.out, Joined(expected, std::string_view("\0", 1)));
  const Outcome lower = Lister({"--letter", "e", volume});
  EXPECT_EQ(lower.out, Joined(ScannerListing(volume, u'e'), "\n"));
  // rfind with position 0 can match at the very start alone, so this tests for a prefix.
  EXPECT_EQ(lower.out.rfind("e:\\", 0), 0U);
}

TEST(Lister, WritesTheListingFileFormat) {
  const std::string volume = testing::TestVolume("basic").string();
  const testing::TempFile listing;
  const Outcome run = Lister({"--listing-file", listing.Path().string(), volume});
  EXPECT_EQ(run.status, kExitOk);
  EXPECT_EQ(run.out, "");
  // The file differs from standard output in two ways: it opens with the UTF-8 byte order mark and
  // ends its lines with CR LF. With no --letter given, the paths carry D.
  EXPECT_EQ(testing::ReadFileText(listing.Path()), "\xEF\xBB\xBF" + Joined(ScannerListing(volume, u'D'), "\r\n"));
}

TEST(Lister, SeekPrintsTheLineNumberAndPath) {
  const std::string volume = testing::TestVolume("basic").string();
  const auto lines = ScannerListing(volume, u'D');
  const auto leaf = std::find(lines.begin(), lines.end(), u"D:\\a\\b\\c\\d\\e\\leaf.txt");
  ASSERT_NE(leaf, lines.end());
  const Outcome run = Lister({"--seek", "leaf.txt", volume});
  EXPECT_EQ(run.status, kExitOk);
  // Printed line numbers count from 1, hence the + 1 on the distance from the start.
  EXPECT_EQ(run.out, std::to_string(leaf - lines.begin() + 1) + "\tD:\\a\\b\\c\\d\\e\\leaf.txt\n");
  // A path with a line feed counts as two lines of the pane.
  const Outcome after = Lister({"--seek", "tab", volume});
  const auto tab = std::find(lines.begin(), lines.end(), u"D:\\tab\tname");
  ASSERT_NE(tab, lines.end());
  // Find returns its end iterator, here tab, when nothing matches. These two checks thus prove
  // that the names with a line feed and with a carriage return both come before "tab", which the +
  // 3 below relies on.
  ASSERT_TRUE(std::find(lines.begin(), tab, u"D:\\lf\nname") != tab);
  ASSERT_TRUE(std::find(lines.begin(), tab, u"D:\\cr\rname") != tab);
  EXPECT_EQ(after.out, std::to_string(tab - lines.begin() + 3) + "\tD:\\tab\tname\n");
  // The search heeds case: the same name in capitals is a miss, which leaves standard output empty
  // and ends with a failure status.
  const Outcome missing = Lister({"--seek", "LEAF.TXT", volume});
  EXPECT_EQ(missing.status, kExitFailure);
  EXPECT_EQ(missing.out, "");
  EXPECT_NE(missing.err.find("not found"), std::string::npos);
}

// The phase names of --timings lines, in order; every line must have the
// benchmark's form "phase NAME SECONDS".
std::vector<std::string> PhaseNames(const std::string& err) {
  std::vector<std::string> names;
  std::istringstream lines(err);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream words(line);
    std::string word;
    std::string name;
    std::string seconds;
    words >> word >> name >> seconds;
    EXPECT_EQ(word, "phase") << line;
    EXPECT_FALSE(seconds.empty()) << line;
    // Digits and points alone, so a sign, an exponent or a unit after the number fails.
    EXPECT_EQ(seconds.find_first_not_of("0123456789."), std::string::npos) << line;
    // Reading with >> swallows any run of blanks and ignores what follows the third word. Building
    // the line again from its three words catches double spaces, tabs and trailing text.
    EXPECT_EQ(line, word + " " + name + " " + seconds) << "one space between words";
    names.push_back(name);
  }
  return names;
}

TEST(Lister, TimingsNameEachPhaseWithoutChangingTheListing) {
  const std::string volume = testing::TestVolume("basic").string();
  const testing::TempFile listing;
  const Outcome run = Lister({"--timings", "--listing-file", listing.Path().string(), volume});
  EXPECT_EQ(run.status, kExitOk);
  EXPECT_EQ(run.out, "");
  // The order is part of the check, since the names are gathered in the order the lines were
  // printed. They come from standard error, so the listing stays untouched.
  EXPECT_EQ(PhaseNames(run.err), (std::vector<std::string>{"enumeration", "sort", "paths", "release", "writing"}));
  EXPECT_EQ(testing::ReadFileText(listing.Path()), "\xEF\xBB\xBF" + Joined(ScannerListing(volume, u'D'), "\r\n"));
  const Outcome toOut = Lister({"--timings", volume});
  EXPECT_EQ(toOut.out, Joined(ScannerListing(volume, u'D'), "\n"));
  EXPECT_EQ(PhaseNames(toOut.err).back(), "writing");
  const Outcome seek = Lister({"--timings", "--seek", "leaf.txt", volume});
  EXPECT_EQ(PhaseNames(seek.err).back(), "release") << "a seek writes no listing";
}

struct FailureCase {
  const char* what;
  std::vector<std::string> args;
  int status;
  // A part of the expected message, looked for anywhere in standard error.
  const char* errHas;
};

class ListerFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(ListerFailure, SaysWhyOnOneLine) {
  const FailureCase& c = GetParam();
  const Outcome run = Lister(c.args);
  EXPECT_EQ(run.status, c.status) << c.what;
  EXPECT_EQ(run.out, "") << c.what;
  EXPECT_NE(run.err.find(c.errHas), std::string::npos) << c.what << ": " << run.err;
  // The one-line form with the program's name in front is demanded of failures at run time. Usage
  // errors are checked for their status and the text they contain, not for their layout.
  if (c.status == kExitFailure) {
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << c.what << ": " << run.err;
    EXPECT_EQ(run.err.rfind("lorvane-scan: ", 0), 0U) << c.what;
  }
}

// Some cases lean on the machine: "/" must be a folder, /usr/bin/env a readable file that is no
// NTFS volume, and /nonexistent must be absent. LORVANE_TEST_VOLUME_DIR has to be a string
// literal, as it is joined to "/basic.img" at compile time.
INSTANTIATE_TEST_SUITE_P(
    Cases, ListerFailure,
    ::testing::Values(FailureCase{"missing file",
                                  {"/nonexistent/v.img"},
                                  kExitFailure,
                                  "/nonexistent/v.img: No such file or directory"},
                      FailureCase{"a folder", {"/"}, kExitFailure, "/: Is a directory"},
                      FailureCase{"not NTFS", {"/usr/bin/env"}, kExitFailure, "not an NTFS volume"},
                      FailureCase{"unwritable listing file",
                                  {"--listing-file", "/nonexistent/out.txt", LORVANE_TEST_VOLUME_DIR "/basic.img"},
                                  kExitFailure,
                                  "cannot create /nonexistent/out.txt"},
                      FailureCase{"no volume", {}, kExitUsage, "no volume given"},
                      FailureCase{"unknown option", {"--frobnicate", "v.img"}, kExitUsage, "--frobnicate"}));

TEST(Lister, CorruptMasterFileTableIsNamed) {
  testing::Bytes image = testing::VolumeBuilder().Build();
  // Cluster number times cluster size gives the byte where the table starts, and so its first
  // record, which describes the table itself. Overwriting four bytes at 0x14 within that record's
  // header makes opening the volume fail, rather than the reading of some later file.
  WriteLE<std::uint32_t>(image, testing::VolumeBuilder::kMftCluster * testing::VolumeBuilder::kCluster + 0x14, 0xFFFF);
  const testing::TempFile file(image);
  const Outcome run = Lister({file.Path().string()});
  EXPECT_EQ(run.status, kExitFailure);
  EXPECT_EQ(run.err, "lorvane-scan: " + file.Path().string() +
                         ": the master file table's own record is corrupt: bad record header\n");
}

// A volume's $MFT as a triage collection copies it off: its data, read here
// through the reader, cut to the first bytes when asked.
testing::Bytes CopyMft(const std::filesystem::path& volume, std::size_t keep = SIZE_MAX) {
  ntfs::OsError error;
  const auto source = ntfs::OpenFileByteSource(volume, error);
  EXPECT_TRUE(source != nullptr) << error.text;
  auto opened = ntfs::Volume::Open(*source);
  EXPECT_TRUE(opened.ok());
  // The whole table is the record count times the record size. The default keep is larger than any
  // such product, so it cuts nothing; a smaller one shortens the buffer, and ReadMft then fills
  // just that much from byte 0.
  testing::Bytes bytes(std::min<std::size_t>(keep, opened->RecordCount() * opened->geometry().bytesPerRecord));
  EXPECT_TRUE(opened->ReadMft(0, bytes).ok());
  return bytes;
}

TEST(Lister, ListsACopiedMftAsItsVolume) {
  // sector4k: 4 KiB records, and files whose names lie in extension records
  // behind attribute lists kept outside $MFT.
  const std::string volume = testing::TestVolume("sector4k").string();
  const testing::TempFile mft(CopyMft(volume));
  const Outcome run = Lister({"--mft", mft.Path().string()});
  EXPECT_EQ(run.status, kExitOk);
  EXPECT_EQ(run.out, Joined(ScannerListing(volume, u'D'), "\n"));
  // The run still succeeds and its listing equals the volume's; the files whose attribute lists
  // are out of reach are reported as a note on standard error.
  EXPECT_EQ(run.err, "lorvane-scan: " + mft.Path().string() +
                         ": 3 files keep their attribute list outside the $MFT file; each is named from its own "
                         "records\n");

  // Given as a volume, it is refused with a hint.
  const Outcome asVolume = Lister({mft.Path().string()});
  EXPECT_EQ(asVolume.status, kExitFailure);
  EXPECT_NE(asVolume.err.find("not an NTFS volume: no NTFS signature in the boot sector (a copy of $MFT? list it "
                              "with --mft)\n"),
            std::string::npos)
      << asVolume.err;

  // Cut short: what the copy holds is listed, the records it lacks counted.
  const testing::TempFile cut(CopyMft(volume, 70 * 4096 + 100));
  // The copy ends inside a record: 70 whole records of 4096 bytes and 100 bytes of the next,
  // 286820 bytes in all. Missing records do not fail the run, which still ends with kExitOk.
  const Outcome part = Lister({"--mft", cut.Path().string()});
  EXPECT_EQ(part.status, kExitOk);
  EXPECT_FALSE(part.out.empty());
  EXPECT_LT(part.out.size(), run.out.size());
  EXPECT_NE(part.err.find("damaged records (record could not be read: "), std::string::npos) << part.err;
}

TEST(Lister, HelpAndVersionGoToStandardOutput) {
  const Outcome help = Lister({"--help"});
  EXPECT_EQ(help.status, kExitOk);
  EXPECT_EQ(help.err, "");
  EXPECT_EQ(help.out.rfind("Usage: lorvane-scan", 0), 0U);
  const Outcome version = Lister({"--version"});
  EXPECT_EQ(version.status, kExitOk);
  EXPECT_EQ(version.out.rfind("lorvane-scan ", 0), 0U);
}

}  // namespace
}  // namespace lorvane::cli
