/*
 * Builds small NTFS images in memory, damages chosen fields and checks what opening them gives: a
 * volume with the right geometry, runs and records, or an error that names the cause. The images
 * come from builders that lay out the boot sector and the file records; tests replace a record
 * before the build or patch bytes after it. Opening starts from record 0, whose runs and attribute
 * list lead to the rest of $MFT, so most of the failures are planted there. Other tests read
 * through runs directly, read single records, or open a bare $MFT file with no volume around it.
 */
#include <gtest/gtest.h>

#include "ntfs/Volume.h"
#include "support/NtfsBuilder.h"

namespace lorvane::ntfs {
namespace {

using testing::Bytes;
using testing::FileName;
using testing::Put;
using testing::RecordBuilder;
using testing::StandardInfo;
using testing::VolumeBuilder;

// The byte where record 0 starts in a built image. Record n of a table in one piece lies n * 1024
// bytes further on, which the patches below rely on.
constexpr std::size_t kMftOffset = VolumeBuilder::kMftCluster * VolumeBuilder::kCluster;

// Gives nothing when the volume opens, so a case that expects a code fails on an unexpected
// success too. Each error met on the way must also have a text.
std::optional<VolumeError::Code> OpenError(const Bytes& image) {
  MemoryByteSource source(image);
  const auto volume = Volume::Open(source);
  if (volume) {
    return std::nullopt;
  }
  EXPECT_FALSE(Describe(volume.error()).empty());
  return volume.error().code;
}

// The rest of the image stays as the builder makes it, so an error in opening comes from the
// record passed in.
Bytes WithRecord0(const RecordBuilder& record0) {
  VolumeBuilder v;
  v.Set(0, record0.Build());
  return v.Build();
}

// A record 0 whose $DATA has the given runs. The allocated size follows from the highest VCN, for
// example 15 gives 16 * 4096 = 65536, while the data size is set apart from it so that the two can
// be made to disagree.
RecordBuilder Mft(const Bytes& pairs, std::uint64_t highestVcn, std::uint64_t dataSize) {
  RecordBuilder r;
  r.Resident(0x10, StandardInfo(0))
      .NonResident(0x80, pairs, 0, highestVcn, (highestVcn + 1) * 4096, dataSize, dataSize, 2);
  return r;
}

// Mostly used for run lists. A run starts with a byte whose low half is the width of the length
// field and whose high half is that of the cluster field, and a zero byte ends the list. So 11 10
// 04 00 is one run of 16 clusters at cluster 4. The cluster is a signed distance from the previous
// run's start, and a width of 0 for it marks a sparse run.
Bytes B(std::initializer_list<unsigned> values) {
  Bytes out;
  for (const unsigned v : values) {
    out.push_back(static_cast<std::byte>(v));
  }
  return out;
}

TEST(VolumeOpen, ReadsTheGeometryAndMftRuns) {
  const Bytes image = VolumeBuilder(64).Build();
  MemoryByteSource source(image);
  const auto volume = Volume::Open(source);
  ASSERT_TRUE(volume.ok()) << Describe(volume.error());
  // 64 records of 1024 bytes fill 16 clusters of 4096, which the builder lays out as a single run.
  EXPECT_EQ(volume->RecordCount(), 64U);
  EXPECT_EQ(volume->geometry().bytesPerRecord, 1024U);
  ASSERT_EQ(volume->MftExtents().size(), 1U);
  EXPECT_EQ(volume->MftExtents()[0].lcn, VolumeBuilder::kMftCluster);
}

// The image is given as a function, so it is built when its test runs; lambdas without captures
// convert to it.
struct OpenCase {
  const char* what;
  Bytes (*image)();
  VolumeError::Code code;
};

// $MFT's data in two pieces: VCN 0-7 in record 0, VCN 8-15 in extension
// record 15, at cluster 100; the list may name the second piece twice.
Bytes TwoPieces(bool twice) {
  VolumeBuilder v(64, 512);
  // An entry holds the attribute type, the reference of the record with the piece, the attribute
  // id and the first VCN. In a reference the top 16 bits are the sequence number and the rest the
  // record index: 0x000100000000000F is record 15, sequence 1.
  std::vector<testing::ListEntry> entries = {{0x80, 0x0001000000000000ULL, 2}, {0x80, 0x000100000000000FULL, 5, 8}};
  if (twice) {
    entries.push_back(entries.back());
  }
  RecordBuilder r0;
  r0.Resident(0x10, StandardInfo(0))
      .Resident(0x20, testing::AttributeList(entries), 3)
      .NonResident(0x80, B({0x11, 0x08, 0x04, 0x00}), 0, 7, 16 * 4096, 16 * 4096, 16 * 4096, 2);
  v.Set(0, r0.Build());
  RecordBuilder r15;
  // The id 5 and the first VCN 8 must agree with the list entry. The sizes are zero because NTFS
  // keeps them in the piece that starts at VCN 0.
  r15.Base(0x0001000000000000ULL).NonResident(0x80, B({0x11, 0x08, 0x64, 0x00}), 8, 15, 0, 0, 0, 5);
  v.Set(15, r15.Build());
  return v.Build();
}

class VolumeOpenFailure : public ::testing::TestWithParam<OpenCase> {};

TEST_P(VolumeOpenFailure, NamesTheCause) {
  EXPECT_EQ(OpenError(GetParam().image()), GetParam().code) << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, VolumeOpenFailure,
    ::testing::Values(
        OpenCase{"empty image", [] { return Bytes(); }, VolumeError::Code::kBootSectorUnreadable},
        OpenCase{"not NTFS", [] { return Bytes(65536); }, VolumeError::Code::kBadBootSector},
        OpenCase{"image ends before $MFT", [] { return testing::BootSector(); }, VolumeError::Code::kMftUnreadable},
        OpenCase{"record 0 not a record",
                 [] {
                   Bytes image = VolumeBuilder().Build();
                   // Overwrites the signature that a file record starts with.
                   Put<std::uint32_t>(image, kMftOffset, 0x12345678);
                   return image;
                 },
                 VolumeError::Code::kMftRecordCorrupt},
        OpenCase{"record 0 fix-up mismatch",
                 [] {
                   Bytes image = VolumeBuilder().Build();
                   // The last two bytes of each 512-byte stride must repeat the record's update
                   // sequence number; bytes 510 and 511 end the first stride.
                   Put<std::uint16_t>(image, kMftOffset + 510, 0x9999);
                   return image;
                 },
                 VolumeError::Code::kMftRecordCorrupt},
        OpenCase{"record 0 without $DATA",
                 [] {
                   RecordBuilder r;
                   r.Resident(0x10, StandardInfo(0)).Resident(0x30, FileName(5, u"$MFT"), 1);
                   return WithRecord0(r);
                 },
                 VolumeError::Code::kMftNoData},
        OpenCase{"runs past the volume",
                 [] {
                   // The header 21 gives the cluster field two bytes, so 00 10 is cluster 0x1000 =
                   // 4096, beyond the end of this small image.
                   return WithRecord0(Mft(B({0x21, 0x10, 0x00, 0x10, 0x00}), 15, 65536));
                 },
                 VolumeError::Code::kMftBadRuns},
        OpenCase{"run field too wide",
                 [] {
                   // The header 91 asks for a cluster field of nine bytes, more than a 64-bit
                   // number holds.
                   return WithRecord0(Mft(B({0x91, 0x10, 0x04}), 15, 65536));
                 },
                 VolumeError::Code::kMftBadRuns},
        OpenCase{"runs starting away from where the boot sector places $MFT",
                 [] {
                   // A sound run of 16 clusters, but at cluster 8, while the boot sector puts $MFT
                   // at cluster 4.
                   return WithRecord0(Mft(B({0x11, 0x10, 0x08, 0x00}), 15, 65536));
                 },
                 VolumeError::Code::kMftMisplaced},
        OpenCase{"runs shorter than the data",
                 [] {
                   // Two clusters hold 8192 bytes and the highest VCN of 1 agrees with them, but
                   // the data size claims 65536.
                   return WithRecord0(Mft(B({0x11, 0x02, 0x04, 0x00}), 1, 65536));
                 },
                 VolumeError::Code::kMftIncomplete},
        OpenCase{"runs disagree with the highest VCN",
                 [] {
                   // Here the data size of 8192 fits the two clusters, so the highest VCN of 15 is
                   // what disagrees.
                   return WithRecord0(Mft(B({0x11, 0x02, 0x04, 0x00}), 15, 8192));
                 },
                 VolumeError::Code::kMftIncomplete},
        OpenCase{"list names a piece in a record never written",
                 [] {
                   // Record 15 lies within the 16 clusters that record 0 maps, so it can be
                   // reached, but no extension record was put there. The error is therefore about
                   // a record and not about the list.
                   RecordBuilder r;
                   r.Resident(0x10, StandardInfo(0))
                       .Resident(0x20,
                                 testing::AttributeList(
                                     {{0x80, 0x0001000000000000ULL, 2}, {0x80, 0x000100000000000FULL, 0, 16}}),
                                 3)
                       .NonResident(0x80, B({0x11, 0x10, 0x04, 0x00}), 0, 15, 32 * 4096, 32 * 4096, 32 * 4096, 2);
                   return WithRecord0(r);
                 },
                 VolumeError::Code::kMftRecordCorrupt},
        OpenCase{"list names the same piece twice", [] { return TwoPieces(true); },
                 VolumeError::Code::kMftBadAttributeList},
        // 2^40 sparse clusters after the real ones: more than the volume holds.
        OpenCase{"$MFT larger than the volume",
                 [] {
                   // The second run has the header 08, an eight-byte length and no cluster field.
                   // Its sixth byte is 1, which makes 2^40 clusters, and the highest VCN and the
                   // sizes agree with that, so the size of the table is what gets it refused.
                   const std::uint64_t clusters = 16 + (1ULL << 40);
                   RecordBuilder r;
                   r.Resident(0x10, StandardInfo(0))
                       .NonResident(0x80, B({0x11, 0x10, 0x04, 0x08, 0, 0, 0, 0, 0, 1, 0, 0}), 0, clusters - 1,
                                    clusters * 4096, clusters * 4096, clusters * 4096, 2);
                   return WithRecord0(r);
                 },
                 VolumeError::Code::kMftTooLarge},
        OpenCase{"$MFT's attribute list sparse, its bytes wrapping past 64 bits",
                 [] {
                   // The header 07 gives a seven-byte length whose last byte is 0x10, that is 0x10
                   // * 2^48 = 2^52 clusters. Times 4096 this is 2^64 bytes, which is 0 in 64 bits
                   // and could pass for an empty list.
                   RecordBuilder r;
                   r.Resident(0x10, StandardInfo(0))
                       .NonResident(0x20, B({0x07, 0, 0, 0, 0, 0, 0, 0x10}), 0, 0, 4096, 4096, 4096, 3)
                       .NonResident(0x80, B({0x11, 0x10, 0x04}), 0, 15, 16 * 4096, 16 * 4096, 16 * 4096, 2);
                   return WithRecord0(r);
                 },
                 VolumeError::Code::kMftBadAttributeList},
        OpenCase{"record 0 naming another place as its own",
                 [] {
                   Bytes image = VolumeBuilder().Build();
                   // Offset 0x2C holds the record's own number, which has to be 0 here. The field
                   // lies away from the ends of the 512-byte strides, so the fix-up still matches.
                   Put<std::uint32_t>(image, kMftOffset + 0x2C, 7);
                   return image;
                 },
                 VolumeError::Code::kMftRecordCorrupt}));

TEST(VolumeOpen, JoinsMftPiecesFromExtensionRecords) {
  // $MFT's data in two pieces: VCN 0-7 in record 0, VCN 8-15 in record 15
  // (an extension record whose base is record 0, sequence 1).
  VolumeBuilder v(64, 512);
  RecordBuilder r0;
  // Both sizes and the list stand in record 0, which maps VCN 0 to 7, the records 0 to 31. Record
  // 15 is among these, so it can be read before the second piece is known.
  r0.Resident(0x10, StandardInfo(0))
      .Resident(0x20, testing::AttributeList({{0x80, 0x0001000000000000ULL, 2}, {0x80, 0x000100000000000FULL, 5, 8}}),
                3)
      .NonResident(0x80, B({0x11, 0x08, 0x04, 0x00}), 0, 7, 16 * 4096, 16 * 4096, 16 * 4096, 2);
  v.Set(0, r0.Build());
  RecordBuilder r15;
  // The second piece lies at cluster 100: the records 32-63 move there.
  r15.Base(0x0001000000000000ULL).NonResident(0x80, B({0x11, 0x08, 0x64, 0x00}), 8, 15, 0, 0, 0, 5);
  v.Set(15, r15.Build());
  Bytes image = v.Build();
  const Bytes moved = VolumeBuilder::File(0x0005000000000005ULL, u"moved").Build();
  // The builder places records in one stretch, so a record of the second piece is copied in by
  // hand. VCN 8 starts at record 32, which puts record 34 two records into cluster 100.
  std::copy(moved.begin(), moved.end(), image.begin() + 100 * 4096 + 2 * 1024);  // record 34
  MemoryByteSource source(image);
  const auto volume = Volume::Open(source);
  ASSERT_TRUE(volume.ok()) << Describe(volume.error());
  EXPECT_EQ(volume->RecordCount(), 64U);
  ASSERT_EQ(volume->MftExtents().size(), 2U);
  // The buffer must be exactly one record long, or the read is refused.
  Bytes record(1024);
  const auto header = volume->ReadRecord(34, record);
  ASSERT_TRUE(header.ok());
  EXPECT_TRUE(header->InUse());

  // The same piece held by a record that names another base is refused.
  Bytes foreign = r15.Base(0x0002000000000000ULL).Build();
  v.Set(15, foreign);
  const Bytes bad = v.Build();
  MemoryByteSource badSource(bad);
  const auto refused = Volume::Open(badSource);
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().code, VolumeError::Code::kMftBadAttributeList);
}

TEST(ReadThroughRuns, SparseRunsReadAsZeroAndGapsAreRefused) {
  const Bytes disk(8 * 512, std::byte{0x11});
  MemoryByteSource source(disk);
  // The extents give the first VCN, the cluster, the length and whether the run is sparse.
  // Clusters 0 and 2 of the stream map to disk clusters 2 and 3, with a hole between them.
  const std::vector<Extent> extents = {{0, 2, 1, false}, {1, 0, 1, true}, {2, 3, 1, false}};
  // The read covers bytes 50 to 1485 and so touches all three extents without starting or ending
  // on a cluster border. Index 600 is byte 650, inside the hole at 512 to 1023.
  Bytes out(3 * 512 - 100);
  ASSERT_TRUE(ReadThroughRuns(source, 512, extents, 50, out).ok());
  EXPECT_EQ(out[0], std::byte{0x11});
  EXPECT_EQ(out[600], std::byte{0});
  EXPECT_EQ(out[out.size() - 1], std::byte{0x11});
  // Starts at byte 1436, within the last extent, but 600 more bytes would end at 2036, past the
  // 1536 that are mapped.
  Bytes past(600);
  EXPECT_EQ(ReadThroughRuns(source, 512, extents, 3 * 512 - 100, past).kind, ReadStatus::Kind::kPastEnd);
}

// A run whose bytes would pass 64 bits is read in pieces of whole clusters:
// the piece never wraps to nothing, so the read ends; so does one that asks
// for bytes past 64 bits.
TEST(ReadThroughRuns, RunsTooLongForSixtyFourBitsOfBytesNeverWrap) {
  const Bytes disk(8 * 4096, std::byte{0x11});
  MemoryByteSource source(disk);
  // 2^52 clusters of 4096 bytes are 2^64 bytes, a product that comes out as 0 in 64 bits.
  const std::vector<Extent> wrapping = {{0, 0, 1ULL << 52, true}};
  // Filled with a value that is neither the disk's nor zero, so the zero checked below must have
  // been written by the read.
  Bytes out(4096, std::byte{0x22});
  ASSERT_TRUE(ReadThroughRuns(source, 4096, wrapping, 0, out).ok());
  EXPECT_EQ(out[4095], std::byte{0});
  // The offset is computed modulo 2^64 and comes to 2^64 - 4106. The 4096 bytes from there end 10
  // short of 2^64, so the read still lies inside the run.
  ASSERT_TRUE(ReadThroughRuns(source, 4096, wrapping, (1ULL << 52) * 4096 - 4096 - 10, out).ok());
  const std::vector<Extent> real = {{0, 1, 2, false}, {2, 0, INT64_MAX, true}};
  // Bytes 4000 to 8095 lie within the two real clusters, but the read has to get past the border
  // at 4096 with the huge sparse run next in the list.
  EXPECT_TRUE(ReadThroughRuns(source, 4096, real, 4000, out).ok());
  EXPECT_EQ(out[0], std::byte{0x11});
  // Offset plus size passes 2^64. Wrapped around, the end would look like a small offset inside
  // the first run.
  EXPECT_EQ(ReadThroughRuns(source, 4096, real, UINT64_MAX - 100, out).kind, ReadStatus::Kind::kPastEnd);
}

// $MFT's runs after its first 16 clusters (records 0-63): a sparse run, a
// run that maps clusters 8-11 again (delta 0 from the first run's start plus
// 4), and a piece in extension record 15 mapping them a third time. The
// records of the last three hold nothing of their own: counted by reason,
// never read, and the records of their clusters listed once.
Bytes MftWithHollowRuns() {
  // The run list maps VCN 0-15 to clusters 4-19, leaves VCN 16-19 sparse and maps VCN 20-23 to
  // clusters 8-11. The sparse run does not move the start from which the next distance counts, so
  // the last one is 4 + 4 = 8. Record 15 adds VCN 24-27, again at clusters 8-11.
  VolumeBuilder v(64, 512);
  RecordBuilder r0;
  r0.Resident(0x10, StandardInfo(0))
      .Resident(0x20, testing::AttributeList({{0x80, 0x0001000000000000ULL, 2}, {0x80, 0x000100000000000FULL, 5, 24}}),
                3)
      .NonResident(0x80, B({0x11, 0x10, 0x04, 0x01, 0x04, 0x11, 0x04, 0x04, 0x00}), 0, 23, 28 * 4096, 28 * 4096,
                   28 * 4096, 2);
  v.Set(0, r0.Build());
  RecordBuilder r15;
  r15.Base(0x0001000000000000ULL).NonResident(0x80, B({0x11, 0x04, 0x08, 0x00}), 24, 27, 0, 0, 0, 5);
  v.Set(15, r15.Build());
  v.Set(20, VolumeBuilder::File(0x0005000000000005ULL, u"once").Build());
  return v.Build();
}

TEST(VolumeOpen, SparseAndRepeatedMftRunsHoldNoRecords) {
  const Bytes image = MftWithHollowRuns();
  MemoryByteSource source(image);
  const auto volume = Volume::Open(source);
  ASSERT_TRUE(volume.ok()) << Describe(volume.error());
  // 28 clusters of four records give 112: hollow records keep their numbers, since an index
  // follows from the VCN.
  EXPECT_EQ(volume->RecordCount(), 112U);
  // The two repeated pieces, records 80-95 and 96-111, touch and share a reason, so they are
  // reported as one span.
  ASSERT_EQ(volume->HollowSpans().size(), 2U);
  EXPECT_EQ(volume->HollowSpans()[0].first, 64U);
  EXPECT_EQ(volume->HollowSpans()[0].end, 80U);
  EXPECT_EQ(volume->HollowSpans()[0].reason, SkipReason::kNoClusters);
  EXPECT_EQ(volume->HollowSpans()[1].first, 80U);
  EXPECT_EQ(volume->HollowSpans()[1].end, 112U);
  EXPECT_EQ(volume->HollowSpans()[1].reason, SkipReason::kMisplaced);
  Bytes record(1024);
  // Record 70 falls in the sparse run. Record 84 is in VCN 21, which maps to cluster 9, as does
  // VCN 5 with record 20.
  EXPECT_EQ(volume->ReadRecord(70, record).error(), SkipReason::kNoClusters);
  EXPECT_EQ(volume->ReadRecord(84, record).error(), SkipReason::kMisplaced);  // record 20's clusters
  EXPECT_TRUE(volume->ReadRecord(20, record).ok());
}

// A record holds its own number (NTFS 3.1): one read from elsewhere in the
// table is misplaced. Zero names no number.
TEST(ReadRecord, RefusesARecordThatNamesAnotherPlace) {
  VolumeBuilder v(64);
  v.Set(20, VolumeBuilder::File(0x0005000000000005ULL, u"a").Build());
  v.Set(21, VolumeBuilder::File(0x0005000000000005ULL, u"b").Build());
  Bytes image = v.Build();
  // Patched after the build, because the test needs a number that disagrees with the place.
  // Neither field touches the bytes checked by the fix-up, so the number alone decides.
  Put<std::uint32_t>(image, kMftOffset + 20 * 1024 + 0x2C, 33);
  Put<std::uint32_t>(image, kMftOffset + 21 * 1024 + 0x2C, 0);
  MemoryByteSource source(image);
  const auto volume = Volume::Open(source);
  ASSERT_TRUE(volume.ok());
  Bytes record(1024);
  EXPECT_EQ(volume->ReadRecord(20, record).error(), SkipReason::kMisplaced);
  EXPECT_TRUE(volume->ReadRecord(21, record).ok());
}

TEST(ReadRecord, RefusesIndexesPastTheTable) {
  const Bytes image = VolumeBuilder(64).Build();
  MemoryByteSource source(image);
  const auto volume = Volume::Open(source);
  ASSERT_TRUE(volume.ok());
  Bytes record(1024);
  // Index 64 is the first past the table. The largest index would wrap if it were multiplied by
  // the record size before being compared with the count.
  EXPECT_FALSE(volume->ReadRecord(64, record).ok());
  EXPECT_FALSE(volume->ReadRecord(UINT64_MAX, record).ok());
  Bytes wrongSize(512);
  EXPECT_FALSE(volume->ReadRecord(0, wrongSize).ok());
}

// One run of length clusters at lcn, with 4-byte fields.
Bytes Run(std::uint32_t length, std::uint32_t lcn) {
  // Header 44 gives four bytes each to the length and the cluster, lowest byte first: one cluster
  // at 4 becomes 44 01 00 00 00 04 00 00 00. The cluster counts as absolute, since this is the
  // first run of its list.
  Bytes pairs = {std::byte{0x44}};
  for (int i = 0; i < 4; ++i) {
    pairs.push_back(static_cast<std::byte>((length >> (8 * i)) & 0xFFU));
  }
  for (int i = 0; i < 4; ++i) {
    pairs.push_back(static_cast<std::byte>((lcn >> (8 * i)) & 0xFFU));
  }
  return pairs;
}

// $MFT in pieces + 1 pieces of one cluster (four records) each, laid out in
// order from cluster 4. Piece k > 0 is held by extension record 4k - 1, the
// last record of piece k - 1: each piece can only be read once the piece
// before it is known. The list names them last to first.
Bytes ChainedMft(std::uint32_t pieces) {
  constexpr std::uint32_t kMftLcn = 4;
  const std::uint32_t mftClusters = pieces + 1;
  std::vector<testing::ListEntry> entries = {{0x80, 0x0001000000000000ULL, 2}};
  // With 2 pieces the list names piece 2 in record 7, then piece 1 in record 3. Record 7 lies in
  // piece 1, so the first of these entries can't be followed until the second has been.
  for (std::uint32_t k = pieces; k >= 1; --k) {
    entries.push_back({0x80, 0x0001000000000000ULL | (4U * k - 1U), 0, k});
  }
  const Bytes list = testing::AttributeList(entries);
  const std::uint32_t listLcn = kMftLcn + mftClusters;
  // Rounded up to whole clusters; the list is stored right after the last piece.
  const auto listClusters = static_cast<std::uint32_t>((list.size() + 4095) / 4096);
  const std::size_t clusters = listLcn + listClusters;
  Bytes image(clusters * 4096);
  // Sectors of 512 bytes, 8 to a cluster. A negative record size is a power of two in NTFS, so -10
  // means 2^10 = 1024 bytes.
  const Bytes boot = testing::BootSector({512, 8, clusters * 8, kMftLcn, -10, "NTFS    "});
  std::copy(boot.begin(), boot.end(), image.begin());
  std::copy(list.begin(), list.end(), image.begin() + std::ptrdiff_t{listLcn} * 4096);
  // Finds a record by its number alone, which works because the pieces lie on disk in the order of
  // their VCNs.
  const auto place = [&](std::uint32_t record, const Bytes& bytes) {
    std::copy(bytes.begin(), bytes.end(),
              image.begin() + std::ptrdiff_t{kMftLcn} * 4096 + std::ptrdiff_t{record} * 1024);
  };
  RecordBuilder r0;
  // A list of a hundred or more entries does not fit in a 1024-byte record, so it is stored in
  // clusters of its own.
  r0.Resident(0x10, StandardInfo(0))
      .NonResident(0x20, Run(listClusters, listLcn), 0, listClusters - 1, listClusters * 4096ULL, list.size(),
                   list.size(), 3)
      .NonResident(0x80, Run(1, kMftLcn), 0, 0, mftClusters * 4096ULL, mftClusters * 4096ULL, mftClusters * 4096ULL, 2);
  place(0, r0.Build());
  for (std::uint32_t k = 1; k <= pieces; ++k) {
    RecordBuilder piece;
    // Piece k covers the single VCN k, and its attribute id 0 is the one its list entry names.
    piece.Base(0x0001000000000000ULL).NonResident(0x80, Run(1, kMftLcn + k), k, k, 0, 0, 0, 0);
    place(4 * k - 1, piece.Build());
  }
  return image;
}

// However the list of $MFT's pieces is ordered, opening reads it in one
// pass: the work grows with the number of pieces, not with its square (which
// a pass per newly readable piece would cost here, the list being last to
// first and each piece found only through the one before it).
TEST(VolumeOpen, MftListCostGrowsLinearly) {
  // With 2000 pieces the limit is 4 * 2002 = 8008 steps, whereas a pass for each new piece would
  // look at about two million entries. The small size keeps a fixed overhead from hiding behind
  // the large one.
  for (const std::uint32_t pieces : {100U, 2000U}) {
    const Bytes image = ChainedMft(pieces);
    MemoryByteSource source(image);
    const auto volume = Volume::Open(source);
    ASSERT_TRUE(volume.ok()) << Describe(volume.error());
    EXPECT_EQ(volume->RecordCount(), 4U * (pieces + 1));
    // Each entry looked at when the list is read and when its piece is
    // taken, each attribute of the records read and each piece joined once.
    EXPECT_LE(volume->ListSteps(), 4U * (pieces + 2)) << pieces;
    Bytes record(1024);
    // This record lies in the piece before the last and is the one that holds the last piece, so
    // reading it goes through the joined runs.
    EXPECT_TRUE(volume->ReadRecord(4U * pieces - 1, record).ok());
  }
}

// A $MFT file: record 0 first, no boot sector, no volume around it.
Bytes MftFileOf(const Bytes& image, std::size_t records = 64) {
  // Copies one stretch of bytes, so it suits images whose $MFT lies in one piece from kMftOffset.
  return Bytes(image.begin() + static_cast<std::ptrdiff_t>(kMftOffset),
               image.begin() + static_cast<std::ptrdiff_t>(kMftOffset + records * 1024));
}

TEST(MftFileOpen, TakesTheRecordSizeFromRecord0) {
  VolumeBuilder v;
  v.Set(20, VolumeBuilder::File(0x0005000000000005ULL, u"a file").Build());
  const Bytes file = MftFileOf(v.Build());
  MemoryByteSource source(file);
  const auto volume = Volume::OpenMftFile(source);
  ASSERT_TRUE(volume.ok()) << Describe(volume.error());
  EXPECT_FALSE(volume->HoldsVolume());
  EXPECT_EQ(volume->geometry().bytesPerRecord, 1024U);
  EXPECT_EQ(volume->RecordCount(), 64U);
  EXPECT_EQ(volume->ReachableRecords(), 64U);
  Bytes record(1024);
  const auto header = volume->ReadRecord(20, record);
  ASSERT_TRUE(header.ok());
  EXPECT_TRUE(header->InUse());

  // 4 KiB records, as Windows makes on disks of 4 KiB sectors.
  RecordBuilder r0(4096);
  // The run names clusters 4 to 11 of a disk that isn't there. In a bare $MFT file a record's
  // place follows from its index, so a file of 8 * 4096 bytes is enough.
  r0.Resident(0x10, StandardInfo(0)).NonResident(0x80, B({0x11, 0x08, 0x04}), 0, 7, 8 * 4096, 8 * 4096, 8 * 4096, 2);
  Bytes big = r0.Build();
  big.resize(8 * 4096);
  MemoryByteSource bigSource(big);
  const auto bigVolume = Volume::OpenMftFile(bigSource);
  ASSERT_TRUE(bigVolume.ok()) << Describe(bigVolume.error());
  EXPECT_EQ(bigVolume->geometry().bytesPerRecord, 4096U);
  EXPECT_EQ(bigVolume->RecordCount(), 8U);

  // A copy cut short: the records past its end are known to be out of reach.
  Bytes cut = file;
  // Leaves 40 whole records and half of record 40. The count still comes from record 0, while the
  // reachable records include the one cut in two: 41.
  cut.resize(40 * 1024 + 512);
  MemoryByteSource cutSource(cut);
  const auto cutVolume = Volume::OpenMftFile(cutSource);
  ASSERT_TRUE(cutVolume.ok());
  EXPECT_EQ(cutVolume->RecordCount(), 64U);
  EXPECT_EQ(cutVolume->ReachableRecords(), 41U);
}

// Like the cases for volumes, but the bytes are opened as a bare $MFT file.
struct MftFileCase {
  const char* what;
  Bytes (*file)();
  VolumeError::Code code;
};

class MftFileFailure : public ::testing::TestWithParam<MftFileCase> {};

TEST_P(MftFileFailure, NamesTheCause) {
  const Bytes file = GetParam().file();
  MemoryByteSource source(file);
  const auto volume = Volume::OpenMftFile(source);
  ASSERT_FALSE(volume.ok()) << GetParam().what;
  EXPECT_EQ(volume.error().code, GetParam().code) << GetParam().what;
  EXPECT_FALSE(Describe(volume.error()).empty());
}

// Record 0 starts the file, so an offset in the record is also an offset in the file. A width of 2
// writes 16 bits and leaves the neighbouring field alone; other widths write 32.
Bytes PatchedMftFile(std::size_t offset, std::uint32_t value, std::size_t width = 4) {
  Bytes file = MftFileOf(VolumeBuilder().Build());
  if (width == 2) {
    Put<std::uint16_t>(file, offset, static_cast<std::uint16_t>(value));
  } else {
    Put<std::uint32_t>(file, offset, value);
  }
  return file;
}

// In the record header, 0x1C is the record's size, 0x06 the length of its update sequence and 0x20
// its base reference. A record of 1024 bytes needs 1 + 2 = 3 sequence words, so 5 belongs to
// another size. The sizes 512 and 128 KiB are powers of two and are refused for their range. A
// base other than 0 makes record 0 an extension of another record.
INSTANTIATE_TEST_SUITE_P(
    Cases, MftFileFailure,
    ::testing::Values(
        MftFileCase{"empty file", [] { return Bytes(); }, VolumeError::Code::kNotMftFile},
        MftFileCase{"shorter than its first record",
                    [] {
                      // 600 bytes hold the whole header but not the 1024 bytes that it announces.
                      Bytes file = MftFileOf(VolumeBuilder().Build(), 1);
                      file.resize(600);
                      return file;
                    },
                    VolumeError::Code::kNotMftFile},
        MftFileCase{"a volume, not its $MFT", [] { return VolumeBuilder().Build(); }, VolumeError::Code::kNotMftFile},
        MftFileCase{"record size not a power of two", [] { return PatchedMftFile(0x1C, 1000); },
                    VolumeError::Code::kBadRecordSize},
        MftFileCase{"record size 512", [] { return PatchedMftFile(0x1C, 512); }, VolumeError::Code::kBadRecordSize},
        MftFileCase{"record size 128 KiB", [] { return PatchedMftFile(0x1C, 128 * 1024); },
                    VolumeError::Code::kBadRecordSize},
        MftFileCase{"update sequence of another size", [] { return PatchedMftFile(0x06, 5, 2); },
                    VolumeError::Code::kBadRecordSize},
        MftFileCase{"record 0 fix-up mismatch", [] { return PatchedMftFile(510, 0x9999, 2); },
                    VolumeError::Code::kMftRecordCorrupt},
        MftFileCase{"record 0 an extension record", [] { return PatchedMftFile(0x20, 7); },
                    VolumeError::Code::kMftRecordCorrupt},
        MftFileCase{"record 0 without $DATA",
                    [] {
                      RecordBuilder r;
                      r.Resident(0x10, StandardInfo(0)).Resident(0x30, FileName(5, u"$MFT"), 1);
                      return MftFileOf(WithRecord0(r));
                    },
                    VolumeError::Code::kMftNoData}));

}  // namespace
}  // namespace lorvane::ntfs
