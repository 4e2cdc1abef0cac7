// lorvane-scan --journal from arguments to output: a volume, a $J copy with
// its $MFT copy, a $J copy alone, a volume without a journal, and the usage
// the option allows.
#include <gtest/gtest.h>

#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "cli/JournalCommand.h"
#include "journal/JournalVolume.h"
#include "support/FileText.h"
#include "support/ListerRun.h"
#include "support/TempFile.h"
#include "support/WindowsVolumes.h"

namespace lorvane::cli {
namespace {

using testing::Append;
using testing::Bytes;
using testing::Ref;
using testing::RunListerCaught;
using testing::TempFile;

constexpr std::size_t kCluster = testing::VolumeBuilder::kCluster;

// Four records that differ in what the listing must cope with: a deletion with source and security
// values, a name that needs CSV quoting, a version 4 record with two extents, and a parent that
// cannot be found. The USNs are set here by hand and come out unchanged: base is 16384, so base +
// 88 is listed as 16472.
Bytes Journal() {
  Bytes j;
  const auto base = static_cast<std::int64_t>(testing::kSparseClusters * kCluster);
  Append(j, testing::UsnV2({Ref(65, 3), Ref(64, 3), u"old.txt", base, 0x80000200, 0x20, 132483828929284395ULL, 7, 1}));
  Append(j, testing::UsnV3({Ref(68, 1), Ref(64, 3), u"a,\"b\".txt", base + 88, 0x100, 0x2020}));
  // The record has no name or time of its own. The listing finds ext.txt through entry 67 in the
  // $MFT, and leaves the time, attributes and security id empty.
  Append(j, testing::UsnV4({Ref(67, 2), Ref(64, 3), u"", base + 192, 0x2, 0, 0, 0, 0}, {{0, 4096}, {8192, 4096}}));
  // No folder answers to reference 99-9, so the path begins with that reference marked unknown and
  // path_resolved is false; the other parent, 64-3, is D:\dir.
  Append(j, testing::UsnV2({Ref(70, 1), Ref(99, 9), u"lost.txt", base + 304, 0x8000, 0x20}));
  return j;
}

// The exact CSV shared by the runs on the volume, on the copies and on the copy without its sparse
// start, which must all agree. Rows of versions 2 and 3 end in an empty extents field.
constexpr std::string_view kCsv =
    "usn,timestamp,reasons,source_info,attributes,entry,sequence,parent_entry,parent_sequence,security_id,name,path,"
    "path_resolved,version,extents\r\n"
    "16384,2020-10-28T18:21:32.9284395Z,FILE_DELETE|CLOSE,DATA_MANAGEMENT,ARCHIVE,65,3,64,3,7,old.txt,"
    "D:\\dir\\old.txt,true,2,\r\n"
    "16472,2020-10-28T18:21:32.9284395Z,FILE_CREATE,,ARCHIVE|NOT_CONTENT_INDEXED,68,1,64,3,256,\"a,\"\"b\"\".txt\","
    "\"D:\\dir\\a,\"\"b\"\".txt\",true,3,\r\n"
    "16576,,DATA_EXTEND,,,67,2,64,3,,,D:\\dir\\ext.txt,true,4,2\r\n"
    "16688,2020-10-28T18:21:32.9284395Z,BASIC_INFO_CHANGE,,ARCHIVE,70,1,99,9,256,lost.txt,<unknown 99-9>\\lost.txt,"
    "false,2,\r\n";

TEST(JournalCommand, ListsAVolumesJournalInEachFormat) {
  const Bytes image = testing::JournalVolume(Journal(), true);
  const TempFile volume(image);
  auto run = RunListerCaught({"--journal", "--format", "csv", volume.Path().string()});
  EXPECT_EQ(run.status, kExitOk) << run.err;
  EXPECT_EQ(run.out, kCsv);
  EXPECT_EQ(run.err, "");

  run = RunListerCaught({"--journal", "--format=jsonl", "--letter", "C", volume.Path().string()});
  EXPECT_EQ(run.status, kExitOk) << run.err;
  // Cuts out the text between the first and the second line feed. This record is compared in full
  // because its name and path hold quotes and backslashes to escape.
  const std::string second =
      run.out.substr(run.out.find('\n') + 1, run.out.find('\n', run.out.find('\n') + 1) - run.out.find('\n') - 1);
  EXPECT_EQ(second,
            "{\"usn\":16472,\"timestamp\":\"2020-10-28T18:21:32.9284395Z\",\"reasons\":\"FILE_CREATE\","
            "\"source_info\":\"\",\"attributes\":\"ARCHIVE|NOT_CONTENT_INDEXED\",\"entry\":68,\"sequence\":1,"
            "\"parent_entry\":64,\"parent_sequence\":3,\"security_id\":256,\"name\":\"a,\\\"b\\\".txt\","
            "\"path\":\"C:\\\\dir\\\\a,\\\"b\\\".txt\",\"path_resolved\":true,\"version\":3,\"extents\":null}");
  // The time the version 4 record lacks is null here, an empty field in CSV and a dash in the text
  // form.
  EXPECT_NE(run.out.find("\"timestamp\":null,\"reasons\":\"DATA_EXTEND\""), std::string::npos);

  run = RunListerCaught({"--journal", volume.Path().string()});
  EXPECT_EQ(run.status, kExitOk) << run.err;
  EXPECT_EQ(run.out,
            "16384 2020-10-28T18:21:32.9284395Z FILE_DELETE|CLOSE D:\\dir\\old.txt\n"
            "16472 2020-10-28T18:21:32.9284395Z FILE_CREATE D:\\dir\\a,\"b\".txt\n"
            "16576 - DATA_EXTEND D:\\dir\\ext.txt (2 extents)\n"
            "16688 2020-10-28T18:21:32.9284395Z BASIC_INFO_CHANGE <unknown 99-9>\\lost.txt\n");
}

TEST(JournalCommand, ListsCopiesOfJAndMftAsTheVolume) {
  const Bytes image = testing::JournalVolume(Journal(), false);
  const auto mftAt = static_cast<std::ptrdiff_t>(testing::VolumeBuilder::kMftCluster * kCluster);
  const Bytes mft(image.begin() + mftAt, image.begin() + mftAt + 80 * 1024);
  // As triage tools copy it: the sparse start kept as zeros.
  Bytes j(testing::kSparseClusters * kCluster);
  const auto jAt = static_cast<std::ptrdiff_t>(testing::kJournalCluster * kCluster);
  j.insert(j.end(), image.begin() + jAt, image.begin() + jAt + static_cast<std::ptrdiff_t>(2 * kCluster));
  const TempFile mftFile(mft);
  const TempFile jFile(j);
  auto run = RunListerCaught({"--journal", "--format", "csv", "--mft", mftFile.Path().string(), jFile.Path().string()});
  EXPECT_EQ(run.status, kExitOk) << run.err;
  EXPECT_EQ(run.out, kCsv);

  // Alone, no path resolves; what the journal itself says of folders is kept.
  EXPECT_TRUE(LooksLikeJournalFile(jFile.Path().string()));
  // Without --mft the parent 64-3 is only a number, so the path marks it unknown, and the search
  // for a true field below makes sure that no row claims a resolved path.
  run = RunListerCaught({"--journal", "--format", "csv", jFile.Path().string()});
  EXPECT_EQ(run.status, kExitOk) << run.err;
  EXPECT_NE(run.out.find(",old.txt,<unknown 64-3>\\old.txt,false,2,\r\n"), std::string::npos) << run.out;
  EXPECT_EQ(run.out.find(",true,"), std::string::npos) << run.out;

  // The sparse start cut away.
  const Bytes cut(j.begin() + static_cast<std::ptrdiff_t>(testing::kSparseClusters * kCluster), j.end());
  const TempFile cutFile(cut);
  EXPECT_TRUE(LooksLikeJournalFile(cutFile.Path().string()));
  // The first record now sits at offset 0 of the file, yet the same CSV is expected, so a USN must
  // come from the record and not from its place in the file.
  run = RunListerCaught({"--journal", "--format", "csv", "--mft", mftFile.Path().string(), cutFile.Path().string()});
  EXPECT_EQ(run.out, kCsv);
}

TEST(JournalCommand, AVolumeWithoutAJournalIsOneLineAndStatusOne) {
  const TempFile volume(testing::JournalVolume({}, false, false));
  EXPECT_FALSE(LooksLikeJournalFile(volume.Path().string()));
  const auto run = RunListerCaught({"--journal", volume.Path().string()});
  EXPECT_EQ(run.status, kExitFailure);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err,
            "lorvane-scan: " + volume.Path().string() + ": the volume has no change journal ($Extend\\$UsnJrnl)\n");
}

TEST(JournalCommand, VolumesWindowsMadeWithoutAJournalSaySo) {
  // Neither has $Extend\$UsnJrnl (usnjls finds none either); one has 2 MiB
  // clusters.
  for (const char* name : {"velocidex-charlie", "msuhanov-ntfs-2m"}) {
    const std::string volume = testing::WindowsVolume(name).string();
    const auto run = RunListerCaught({"--journal", volume});
    EXPECT_EQ(run.status, kExitFailure) << name;
    EXPECT_EQ(run.err, "lorvane-scan: " + volume + ": the volume has no change journal ($Extend\\$UsnJrnl)\n");
  }
}

TEST(JournalCommand, DamagedJournalBytesAreCountedAndTheListingGoesOn) {
  Bytes j = Journal();
  // The first record has 60 bytes of fixed fields and 14 of name, rounded up from 74 to 80; the
  // version lies 4 bytes into the second record, at 84.
  j[84] = std::byte{0xEE};  // the second record's version
  j[85] = std::byte{0xEE};
  const TempFile volume(testing::JournalVolume(j, false));
  const auto run = RunListerCaught({"--journal", volume.Path().string()});
  EXPECT_EQ(run.status, kExitOk);
  EXPECT_NE(run.out.find("old.txt"), std::string::npos);
  EXPECT_EQ(run.out.find("a,\"b\""), std::string::npos);
  // The record behind the damaged one is still listed, so the reader has to pick up again after
  // the bytes it skips.
  EXPECT_NE(run.out.find("ext.txt"), std::string::npos);
  // The record's 96 bytes but its two zero words (the high halves of its
  // references), which pass as zeros between records.
  EXPECT_NE(run.err.find(": skipped 80 bytes of $J that hold no record\n"), std::string::npos) << run.err;
}

TEST(JournalCommand, AnImageCutShortCountsWhatCouldNotBeReadAndEnds) {
  Bytes image = testing::JournalVolume(Journal(), false);
  image.resize(testing::kJournalCluster * kCluster + 100);  // $J's clusters lost but the first 100 bytes
  const TempFile volume(image);
  const auto run = RunListerCaught({"--journal", volume.Path().string()});
  // The 80 bytes of the first record are still in the image, yet nothing is listed: a piece that
  // cannot be read whole counts as lost whole, so the message says 8192 bytes and not 8092. Lost
  // data is reported but does not make the run fail.
  EXPECT_EQ(run.status, kExitOk);
  EXPECT_EQ(run.out, "");
  EXPECT_NE(run.err.find(": 8192 bytes of $J could not be read (2 pieces that failed to read)\n"), std::string::npos)
      << run.err;
}

TEST(JournalCommand, TheTextFormShowsNoControlCharacters) {
  Bytes j;
  // The name holds a line feed and an escape character. Each becomes one question mark, so the
  // record stays on one line and a file name cannot steer a terminal; the printable characters
  // after the escape are kept.
  Append(j, testing::UsnV2({Ref(70, 1), testing::kRootRef, u"two\nlines\x1b[2J.txt", 16384, 0x100}));
  const auto run = RunListerCaught({"--journal", TempFile(testing::JournalVolume(j, false)).Path().string()});
  EXPECT_EQ(run.out, "16384 2020-10-28T18:21:32.9284395Z FILE_CREATE D:\\two?lines?[2J.txt\n");
}

// --output holds exactly what standard output would get, for every form; a
// run that fails leaves the file that was there before, and nothing beside it.
TEST(JournalCommand, OutputFileHoldsWhatStandardOutputWould) {
  Bytes j;
  // The comma and quotes in the name make the three forms escape it differently.
  Append(j, testing::UsnV2({Ref(70, 1), testing::kRootRef, u"a,\"b\".txt", 16384, 0x100}));
  const TempFile volume(testing::JournalVolume(j, false));
  for (const char* format : {"text", "csv", "jsonl"}) {
    const auto direct = RunListerCaught({"--journal", "--format", format, volume.Path().string()});
    ASSERT_EQ(direct.status, kExitOk) << format;
    const TempFile output;
    const auto run =
        RunListerCaught({"--journal", "--format", format, "--output", output.Path().string(), volume.Path().string()});
    EXPECT_EQ(run.status, kExitOk) << format;
    EXPECT_EQ(run.out, "") << format;
    EXPECT_EQ(testing::ReadFileText(output.Path()), direct.out) << format;
  }
  const TempFile kept(std::as_bytes(std::span("old", 3)));
  const TempFile notAVolume(std::as_bytes(std::span("not a volume at all", 19)));
  // The output file already holds text, so a run that opened it directly for writing would show by
  // emptying it.
  const auto failed =
      RunListerCaught({"--journal", "--output", kept.Path().string(), "--offset", "0", notAVolume.Path().string()});
  EXPECT_EQ(failed.status, kExitFailure);
  EXPECT_EQ(testing::ReadFileText(kept.Path()), "old");
  std::size_t beside = 0;
  for (const auto& entry : std::filesystem::directory_iterator(kept.Path().parent_path())) {
    // Counts the entries whose name starts with the output's name, since rfind from position 0 can
    // match only at the start. The output itself is one, so 2 would mean a leftover file.
    beside += entry.path().filename().string().rfind(kept.Path().filename().string(), 0) == 0 ? 1U : 0U;
  }
  EXPECT_EQ(beside, 1U) << "a partial file was left beside the output";
}

TEST(JournalCommand, UsageErrors) {
  // Exactly one input has to follow the options, with --mft too. The formats paths and bodyfile
  // are refused with --journal, and text is refused without it. The options --seek,
  // --listing-file, -0 and --mount-point do not go with --journal, which itself takes no value.
  const std::vector<std::vector<std::string>> wrong = {
      {"--journal"},
      {"--journal", "--format", "paths", "v.img"},
      {"--journal", "--format", "bodyfile", "v.img"},
      {"--journal", "--format", "xml", "v.img"},
      {"--journal", "--seek", "x", "v.img"},
      {"--journal", "--listing-file", "out.txt", "v.img"},
      {"--journal", "-0", "v.img"},
      {"--journal", "a.img", "b.img"},
      {"--journal", "--mft", "m"},
      {"--journal", "--mft", "m", "j1", "j2"},
      {"--journal=yes", "v.img"},
      {"--format", "text", "v.img"},
      {"--journal", "--mount-point", "/", "v.img"},
  };
  for (const auto& args : wrong) {
    const auto run = RunListerCaught(args);
    EXPECT_EQ(run.status, kExitUsage) << args[1];
    EXPECT_EQ(run.out, "");
  }
}

}  // namespace
}  // namespace lorvane::cli
