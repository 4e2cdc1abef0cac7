// The lister on whole-disk images (MBR with an extended chain, GPT with 512-
// and 4096-byte sectors, several NTFS partitions, none) and on the volumes
// Windows made: each listing is the one its volume gives alone.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "cli/Lister.h"
#include "support/DiskImages.h"
#include "support/ListerRun.h"
#include "support/WindowsVolumes.h"

namespace lorvane::cli {
namespace {

using Outcome = testing::ListerOutcome;

Outcome Lister(const std::vector<std::string>& args) { return testing::RunListerCaught(args); }

// What standard output must hold: the listing of one of the two reference volumes, or nothing. The
// two volumes must differ in their listings, or a case with two NTFS partitions could not show
// which one was read.
enum class Lists { kVolumeA, kVolumeB, kNothing };

// One run of the lister and what it must give. The rows below fill the fields by position, so a
// new field belongs at the end or needs a change in each row.
struct DiskCase {
  const char* what;
  const char* image;
  // An empty list leaves the choice to the lister, which succeeds when the table has just one NTFS
  // partition. An offset counts bytes from the start of the image: partition 2 of two-ntfs.img
  // starts at sector 10240, so 10240 * 512 = 5242880 names the same volume as its number does. The
  // largest offset used, 9223372036854775807, is 2^63 - 1, the top of a signed 64-bit integer.
  std::vector<std::string> options;
  // kExitUsage is for a choice the arguments leave open or get wrong, such as two NTFS partitions
  // with none chosen, a number the table lacks or an extended partition. kExitFailure is for
  // accepted arguments that lead to no volume: no NTFS partition, none at the offset, or a GPT not
  // found at the sector size told. A warning leaves kExitOk as it is.
  int status;
  Lists lists;
  // The entries are searched for one by one, in no set order. If the list is empty and a volume is
  // listed, standard error must be empty, so a row that expects a warning has to name part of it.
  std::vector<std::string> errorHas;  // what standard error must hold
};

class DiskImageTest : public ::testing::TestWithParam<DiskCase> {};

TEST_P(DiskImageTest, ListsThePartitionAsItsOwnVolume) {
  const auto& images = testing::GetDiskImages();
  // Without the images the case counts as skipped, with the reason shown. The macro returns from
  // the test, so the code below can rely on the folder being set.
  if (images.dir.empty()) {
    GTEST_SKIP() << images.whyNot;
  }
  const DiskCase& c = GetParam();
  std::vector<std::string> args = c.options;
  args.push_back((images.dir / c.image).string());
  const Outcome run = Lister(args);
  EXPECT_EQ(run.status, c.status) << c.what << ": " << run.err;
  switch (c.lists) {
    case Lists::kVolumeA:
    case Lists::kVolumeB: {
      // The expected text is not stored: the same lister lists the bare volume file, and the run
      // through the partition table must match it byte for byte. This catches a wrong start or a
      // wrong volume, but does not show that the listing itself is right.
      const auto alone =
          Lister({(images.dir / (c.lists == Lists::kVolumeA ? "volume-a.img" : "volume-b.img")).string()});
      // Stops here if the bare volume cannot be listed; otherwise two failed runs without output
      // would compare equal.
      ASSERT_EQ(alone.status, kExitOk);
      EXPECT_EQ(run.out, alone.out) << c.what;
      // The fault of a partition that was not chosen stays unsaid: with past-extended-two.img,
      // choosing partition 1 must leave standard error empty although partition 5 reaches past its
      // extended one.
      if (c.errorHas.empty()) {
        EXPECT_EQ(run.err, "") << c.what;
      }
      break;
    }
    case Lists::kNothing:
      // A refused run must not have printed part of a listing before it gave up.
      EXPECT_EQ(run.out, "") << c.what;
      break;
  }
  // Only parts of the message are compared, so the wording around them may change; the sector
  // numbers and offsets within them may not.
  for (const std::string& part : c.errorHas) {
    EXPECT_NE(run.err.find(part), std::string::npos) << c.what << ": [" << part << "] not in\n" << run.err;
  }
}

// In two-ntfs.img partition 1 starts at 2048 * 512 = 1048576 and its 4194304 bytes are 8192
// sectors, so partition 2 follows at sector 10240. In past-extended.img the logical partition
// covers sectors 14336 to 22527, while its extended one ends at 16383. In mbr4096.img sector 768
// means 768 * 4096 = 3145728; read at 512 bytes a sector, the extended partition at sector 512
// seems to start at 262144 instead of 2097152, so partition 5 is not found there.
INSTANTIATE_TEST_SUITE_P(
    Images, DiskImageTest,
    ::testing::Values(
        DiskCase{"MBR: the one NTFS partition is a logical one", "mbr-logical.img", {}, kExitOk, Lists::kVolumeA, {}},
        DiskCase{
            "MBR: the logical partition chosen", "mbr-logical.img", {"--partition", "5"}, kExitOk, Lists::kVolumeA, {}},
        DiskCase{"MBR: the extended partition chosen",
                 "mbr-logical.img",
                 {"--partition", "2"},
                 kExitUsage,
                 Lists::kNothing,
                 {"partition 2 is an extended partition", "partition 5: sector 6144, offset 3145728"}},
        DiskCase{"GPT, 512-byte sectors, behind an EFI partition", "gpt512.img", {}, kExitOk, Lists::kVolumeA, {}},
        DiskCase{"GPT, 4096-byte sectors", "gpt4096.img", {}, kExitOk, Lists::kVolumeA, {}},
        DiskCase{
            "GPT, 4096-byte sectors, by offset", "gpt4096.img", {"--offset", "1048576"}, kExitOk, Lists::kVolumeA, {}},
        DiskCase{"two NTFS partitions, none chosen",
                 "two-ntfs.img",
                 {},
                 kExitUsage,
                 Lists::kNothing,
                 {"2 NTFS partitions", "--partition N",
                  "partition 1: sector 2048, offset 1048576, 4194304 bytes (4.0 MiB), type 0x07, NTFS",
                  "partition 2: sector 10240, offset 5242880, 4194304 bytes (4.0 MiB), type 0x07, NTFS"}},
        DiskCase{"two NTFS partitions, the first chosen",
                 "two-ntfs.img",
                 {"--partition", "1"},
                 kExitOk,
                 Lists::kVolumeA,
                 {}},
        DiskCase{
            "two NTFS partitions, the second chosen", "two-ntfs.img", {"--partition=2"}, kExitOk, Lists::kVolumeB, {}},
        DiskCase{"two NTFS partitions, the second by offset",
                 "two-ntfs.img",
                 {"--offset", "5242880"},
                 kExitOk,
                 Lists::kVolumeB,
                 {}},
        DiskCase{"a partition the table lacks",
                 "two-ntfs.img",
                 {"--partition", "3"},
                 kExitUsage,
                 Lists::kNothing,
                 {"no partition 3 in the MBR table", "partition 2: sector 10240"}},
        DiskCase{"an offset where no volume starts",
                 "two-ntfs.img",
                 {"--offset", "512"},
                 kExitFailure,
                 Lists::kNothing,
                 {"not an NTFS volume"}},
        DiskCase{"an offset past the image",
                 "two-ntfs.img",
                 {"--offset", "99999999999"},
                 kExitFailure,
                 Lists::kNothing,
                 {"the image ends too early"}},
        DiskCase{"an offset the system cannot read at",
                 "two-ntfs.img",
                 {"--offset", "9223372036854775807"},
                 kExitFailure,
                 Lists::kNothing,
                 {"the image ends too early"}},
        DiskCase{"a logical partition past its extended one: listed, its fault said",
                 "past-extended.img",
                 {},
                 kExitOk,
                 Lists::kVolumeA,
                 {"partition 5 (sector 14336, offset 7340032, 4194304 bytes (4.0 MiB)) reaches past the end of its "
                  "extended partition 2 (sectors 12288 to 16383); it is listed as fdisk lists it"}},
        DiskCase{"a logical partition past its extended one, chosen",
                 "past-extended.img",
                 {"--partition", "5"},
                 kExitOk,
                 Lists::kVolumeA,
                 {"reaches past the end of its extended partition 2"}},
        DiskCase{"a logical partition past its extended one beside an NTFS primary",
                 "past-extended-two.img",
                 {},
                 kExitUsage,
                 Lists::kNothing,
                 {"2 NTFS partitions in the MBR table", "partition 1: sector 2048, offset 1048576",
                  "partition 5: sector 14336, offset 7340032, 4194304 bytes (4.0 MiB), type 0x07, NTFS; reaches past "
                  "the end of its extended partition 2 (sectors 12288 to 16383)"}},
        DiskCase{"beside an NTFS primary, the one past its extended one chosen",
                 "past-extended-two.img",
                 {"--partition", "5"},
                 kExitOk,
                 Lists::kVolumeA,
                 {"reaches past the end of its extended partition 2"}},
        DiskCase{"beside a logical partition past its extended one, the primary chosen",
                 "past-extended-two.img",
                 {"--partition", "1"},
                 kExitOk,
                 Lists::kVolumeB,
                 {}},
        DiskCase{
            "MBR with 4096-byte sectors, read at 512: nothing there, and a hint",
            "mbr4096.img",
            {},
            kExitFailure,
            Lists::kNothing,
            {"no NTFS partition in the MBR table", "partition 2: sector 512, offset 262144", "--sector-size 4096"}},
        DiskCase{"MBR with 4096-byte sectors, read at 512, its logical partition asked for",
                 "mbr4096.img",
                 {"--partition", "5"},
                 kExitUsage,
                 Lists::kNothing,
                 {"no partition 5 in the MBR table", "--sector-size 4096"}},
        DiskCase{
            "MBR with 4096-byte sectors, told", "mbr4096.img", {"--sector-size", "4096"}, kExitOk, Lists::kVolumeA, {}},
        DiskCase{"MBR with 4096-byte sectors, the logical partition chosen",
                 "mbr4096.img",
                 {"--sector-size=4096", "--partition", "5"},
                 kExitOk,
                 Lists::kVolumeA,
                 {}},
        DiskCase{"MBR with 4096-byte sectors, the extended one chosen",
                 "mbr4096.img",
                 {"--sector-size", "4096", "--partition", "2"},
                 kExitUsage,
                 Lists::kNothing,
                 {"partition 2 is an extended partition",
                  "partition 5: sector 768, offset 3145728, 4194304 bytes (4.0 MiB), type 0x07, NTFS"}},
        DiskCase{"MBR with 4096-byte sectors, told 512",
                 "mbr4096.img",
                 {"--sector-size", "512"},
                 kExitFailure,
                 Lists::kNothing,
                 {"no NTFS partition in the MBR table"}},
        DiskCase{
            "GPT with 4096-byte sectors, told", "gpt4096.img", {"--sector-size", "4096"}, kExitOk, Lists::kVolumeA, {}},
        DiskCase{"GPT with 4096-byte sectors, told 512",
                 "gpt4096.img",
                 {"--sector-size", "512"},
                 kExitFailure,
                 Lists::kNothing,
                 {"protective MBR but neither of its GPT headers", "(at 512-byte sectors)"}},
        DiskCase{"GPT with 512-byte sectors, told 4096",
                 "gpt512.img",
                 {"--sector-size", "4096"},
                 kExitFailure,
                 Lists::kNothing,
                 {"protective MBR but neither of its GPT headers", "(at 4096-byte sectors)"}},
        DiskCase{"a sector size where no table is read",
                 "gpt4096.img",
                 {"--sector-size", "4096", "--offset", "1048576"},
                 kExitUsage,
                 Lists::kNothing,
                 {"option '--sector-size' tells how to read a partition table"}},
        DiskCase{"an image without a table: --partition has nothing to choose",
                 "no-table.img",
                 {"--partition", "1"},
                 kExitUsage,
                 Lists::kNothing,
                 {"no partition table found"}},
        DiskCase{"no NTFS partition",
                 "no-ntfs.img",
                 {},
                 kExitFailure,
                 Lists::kNothing,
                 {"no NTFS partition in the MBR table",
                  "partition 1: sector 2048, offset 1048576, 4194304 bytes "
                  "(4.0 MiB), type 0x83"}},
        DiskCase{"a bare volume needs no partition",
                 "volume-a.img",
                 {"--partition", "1"},
                 kExitUsage,
                 Lists::kNothing,
                 {"bare NTFS volume"}}));

// The listing of each volume Windows made, exactly as Windows shows it
// (and, where it can read the volume, as fls -r -p shows it without
// metafiles and streams).
TEST(WindowsVolumes, ListExactlyWhatWindowsShows) {
  // Unlike the cases above, the listings are written out in full, which fixes the order and the
  // paths as well as the names. With no letter given the paths start with D:, and NTFS's own
  // metafiles such as $MFT do not appear.
  const struct {
    const char* name;
    const char* listing;
  } cases[] = {
      {"velocidex-charlie",
       "D:\\System Volume Information\nD:\\System Volume Information\\WPSettings.dat\nD:\\Nine.txt\n"},
      {"msuhanov-ntfs-2m",
       "D:\\System Volume Information\nD:\\System Volume Information\\WPSettings.dat\n"
       "D:\\System Volume Information\\IndexerVolumeGuid\n"},
  };
  for (const auto& c : cases) {
    const Outcome run = Lister({testing::WindowsVolume(c.name).string()});
    EXPECT_EQ(run.status, kExitOk) << c.name << ": " << run.err;
    EXPECT_EQ(run.out, c.listing) << c.name;
    // Checked apart from the status, since a run can warn and still end with kExitOk, as the cases
    // on past-extended.img do.
    EXPECT_EQ(run.err, "") << c.name;
  }
}

}  // namespace
}  // namespace lorvane::cli
