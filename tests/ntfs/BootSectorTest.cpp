/*
 * Checks how a boot sector's fields become byte sizes, and which error each impossible field
 * gives. Every table case starts from the default fields, changes what it names, has the sector
 * built from them and parses it. An accepted sector is compared by cluster size, record size and
 * $MFT offset, a refused one by its exact error.
 */
#include <gtest/gtest.h>

#include "ntfs/BootSector.h"
#include "support/NtfsBuilder.h"

namespace lorvane::ntfs {
namespace {

using testing::BootFields;

// No error means the sector must be accepted, and cluster and record then give the expected sizes
// in bytes. Refused cases leave both at 0, and they are not looked at.
struct BootCase {
  const char* what;
  BootFields fields;
  std::optional<BootError> error;
  std::uint32_t cluster = 0;
  std::uint32_t record = 0;
};

class BootSectorTest : public ::testing::TestWithParam<BootCase> {};

TEST_P(BootSectorTest, DecodesOrRejects) {
  const BootCase& c = GetParam();
  const auto result = ParseBootSector(testing::BootSector(c.fields));
  if (c.error) {
    // Stops the case here, since error() is read next and has a meaning only for a failed result.
    ASSERT_FALSE(result.ok()) << c.what;
    EXPECT_EQ(result.error(), *c.error) << c.what;
  } else {
    ASSERT_TRUE(result.ok()) << c.what << ": " << Describe(result.error());
    EXPECT_EQ(result->bytesPerCluster, c.cluster) << c.what;
    EXPECT_EQ(result->bytesPerRecord, c.record) << c.what;
    // The field counts clusters and the result counts bytes: cluster 2 with 2 MiB clusters gives 4
    // MiB.
    EXPECT_EQ(result->mftOffset, c.fields.mftCluster * c.cluster) << c.what;
  }
}

// Changes a fresh copy of the default fields, so cases cannot affect each other and the rest of
// the sector stays valid.
BootFields With(auto change) {
  BootFields f;
  change(f);
  return f;
}

// A positive record field counts clusters, a negative one is a power of two in bytes: 2 gives 2 *
// 4096 = 8192, -12 gives 2^12 = 4096, and -9 gives 512, which is refused. Three clusters, 12288
// bytes, are no power of two. For the volume, 7 sectors are less than one cluster of 8, and
// UINT64_MAX / 256 sectors of 512 bytes come to nearly 2^65 bytes, which 64 bits cannot hold.
INSTANTIATE_TEST_SUITE_P(
    Cases, BootSectorTest,
    ::testing::Values(
        BootCase{"as mkntfs writes it", {}, std::nullopt, 4096, 1024},
        BootCase{"4 KiB sectors, one-cluster records", With([](BootFields& f) {
                   // With 4096-byte sectors, one sector is a whole cluster and one cluster a whole
                   // record, so all three sizes are equal.
                   f.bytesPerSector = 4096;
                   f.sectorsPerCluster = 1;
                   f.clustersPerRecord = 1;
                 }),
                 std::nullopt, 4096, 4096},
        BootCase{"2 MiB clusters as 2^(256-244) sectors", With([](BootFields& f) {
                   // Above 128 the field is an exponent, not a count: 2^12 sectors of 512 bytes
                   // are 2 MiB. The volume must grow with it, as the default one is smaller than a
                   // single such cluster, and $MFT is set to cluster 2 to lie well within it.
                   f.sectorsPerCluster = 244;
                   f.totalSectors = 1U << 24;
                   f.mftCluster = 2;
                 }),
                 std::nullopt, 2U << 20, 1024},
        BootCase{"4 MiB clusters", With([](BootFields& f) {
                   // 2^13 sectors of 512 bytes are 4 MiB, twice the largest size accepted in this
                   // table. The volume is made 32 GiB so that its size cannot be the reason for
                   // the refusal.
                   f.sectorsPerCluster = 243;
                   f.totalSectors = 1U << 26;
                 }),
                 BootError::kBadClusterSize},
        BootCase{"64 KiB clusters as 128 sectors", With([](BootFields& f) { f.sectorsPerCluster = 128; }), std::nullopt,
                 65536, 1024},
        BootCase{"8 KiB records as two clusters", With([](BootFields& f) { f.clustersPerRecord = 2; }), std::nullopt,
                 4096, 8192},
        BootCase{"4 KiB records as 2^12", With([](BootFields& f) { f.clustersPerRecord = -12; }), std::nullopt, 4096,
                 4096},
        BootCase{"no OEM id", With([](BootFields& f) { f.oem = "MSDOS5.0"; }), BootError::kNoSignature},
        BootCase{"zero sector size", With([](BootFields& f) { f.bytesPerSector = 0; }), BootError::kBadSectorSize},
        BootCase{"sector size not a power of two", With([](BootFields& f) { f.bytesPerSector = 1000; }),
                 BootError::kBadSectorSize},
        BootCase{"sector size too large", With([](BootFields& f) { f.bytesPerSector = 8192; }),
                 BootError::kBadSectorSize},
        BootCase{"zero sectors per cluster", With([](BootFields& f) { f.sectorsPerCluster = 0; }),
                 BootError::kBadClusterSize},
        BootCase{"sectors per cluster not a power of two", With([](BootFields& f) { f.sectorsPerCluster = 3; }),
                 BootError::kBadClusterSize},
        BootCase{"exponent form far too large", With([](BootFields& f) { f.sectorsPerCluster = 129; }),
                 BootError::kBadClusterSize},
        BootCase{"zero record size", With([](BootFields& f) { f.clustersPerRecord = 0; }), BootError::kBadRecordSize},
        BootCase{"512-byte records", With([](BootFields& f) { f.clustersPerRecord = -9; }), BootError::kBadRecordSize},
        BootCase{"2^127-byte records", With([](BootFields& f) { f.clustersPerRecord = -127; }),
                 BootError::kBadRecordSize},
        BootCase{"three-cluster records", With([](BootFields& f) { f.clustersPerRecord = 3; }),
                 BootError::kBadRecordSize},
        BootCase{"127-cluster records", With([](BootFields& f) { f.clustersPerRecord = 127; }),
                 BootError::kBadRecordSize},
        BootCase{"zero sectors", With([](BootFields& f) { f.totalSectors = 0; }), BootError::kBadVolumeSize},
        BootCase{"byte size past 64 bits", With([](BootFields& f) { f.totalSectors = UINT64_MAX / 256; }),
                 BootError::kBadVolumeSize},
        BootCase{"fewer sectors than a cluster", With([](BootFields& f) { f.totalSectors = 7; }),
                 BootError::kBadVolumeSize},
        BootCase{"$MFT past the volume", With([](BootFields& f) { f.mftCluster = 256; }), BootError::kBadMftLocation},
        BootCase{"$MFT on the boot sector", With([](BootFields& f) { f.mftCluster = 0; }),
                 BootError::kBadMftLocation}));

TEST(BootSector, ShortInputIsRejected) {
  const testing::Bytes boot = testing::BootSector();
  // One byte short of a 512-byte sector. The bytes that are there are valid, so only the length
  // can cause the error.
  const auto result = ParseBootSector(std::span(boot).first(511));
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error(), BootError::kTooShort);
}

}  // namespace
}  // namespace lorvane::ntfs
