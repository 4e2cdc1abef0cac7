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

constexpr std::size_t kMftOffset = VolumeBuilder::kMftCluster * VolumeBuilder::kCluster;

std::optional<VolumeError::Code> OpenError(const Bytes& image) {
  MemoryByteSource source(image);
  const auto volume = Volume::Open(source);
  if (volume) {
    return std::nullopt;
  }
  EXPECT_FALSE(Describe(volume.error()).empty());
  return volume.error().code;
}

Bytes WithRecord0(const RecordBuilder& record0) {
  VolumeBuilder v;
  v.Set(0, record0.Build());
  return v.Build();
}

RecordBuilder Mft(const Bytes& pairs, std::uint64_t highestVcn, std::uint64_t dataSize) {
  RecordBuilder r;
  r.Resident(0x10, StandardInfo(0))
      .NonResident(0x80, pairs, 0, highestVcn, (highestVcn + 1) * 4096, dataSize, dataSize, 2);
  return r;
}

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
  EXPECT_EQ(volume->RecordCount(), 64U);
  EXPECT_EQ(volume->geometry().bytesPerRecord, 1024U);
  ASSERT_EQ(volume->MftExtents().size(), 1U);
  EXPECT_EQ(volume->MftExtents()[0].lcn, VolumeBuilder::kMftCluster);
}

struct OpenCase {
  const char* what;
  Bytes (*image)();
  VolumeError::Code code;
};

class VolumeOpenFailure : public ::testing::TestWithParam<OpenCase> {};

TEST_P(VolumeOpenFailure, NamesTheCause) {
  EXPECT_EQ(OpenError(GetParam().image()), GetParam().code) << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, VolumeOpenFailure,
    ::testing::Values(OpenCase{"empty image", [] { return Bytes(); }, VolumeError::Code::kBootSectorUnreadable},
                      OpenCase{"not NTFS", [] { return Bytes(65536); }, VolumeError::Code::kBadBootSector},
                      OpenCase{"image ends before $MFT", [] { return testing::BootSector(); },
                               VolumeError::Code::kMftUnreadable},
                      OpenCase{"record 0 not a record",
                               [] {
                                 Bytes image = VolumeBuilder().Build();
                                 Put<std::uint32_t>(image, kMftOffset, 0x12345678);
                                 return image;
                               },
                               VolumeError::Code::kMftRecordCorrupt},
                      OpenCase{"record 0 fix-up mismatch",
                               [] {
                                 Bytes image = VolumeBuilder().Build();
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
                                 return WithRecord0(Mft(B({0x21, 0x10, 0x00, 0x10, 0x00}), 15, 65536));
                               },
                               VolumeError::Code::kMftBadRuns},
                      OpenCase{"run field too wide",
                               [] {
                                 return WithRecord0(Mft(B({0x91, 0x10, 0x04}), 15, 65536));
                               },
                               VolumeError::Code::kMftBadRuns},
                      OpenCase{"runs shorter than the data",
                               [] {
                                 return WithRecord0(Mft(B({0x11, 0x02, 0x04, 0x00}), 1, 65536));
                               },
                               VolumeError::Code::kMftIncomplete},
                      OpenCase{"runs disagree with the highest VCN",
                               [] {
                                 return WithRecord0(Mft(B({0x11, 0x02, 0x04, 0x00}), 15, 8192));
                               },
                               VolumeError::Code::kMftIncomplete},
                      OpenCase{"list names a piece in a record never written",
                               [] {
                                 RecordBuilder r;
                                 r.Resident(0x10, StandardInfo(0))
                                     .Resident(0x20,
                                               testing::AttributeList({{0x80, 0x0001000000000000ULL, 2},
                                                                       {0x80, 0x000100000000000FULL, 0, 16}}),
                                               3)
                                     .NonResident(0x80, B({0x11, 0x10, 0x04, 0x00}), 0, 15, 32 * 4096, 32 * 4096,
                                                  32 * 4096, 2);
                                 return WithRecord0(r);
                               },
                               VolumeError::Code::kMftRecordCorrupt}));

TEST(VolumeOpen, JoinsMftPiecesFromExtensionRecords) {
  // $MFT's data in two pieces: VCN 0-7 in record 0, VCN 8-15 in record 15
  // (an extension record whose base is record 0, sequence 1).
  VolumeBuilder v(64, 512);
  RecordBuilder r0;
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
  std::copy(moved.begin(), moved.end(), image.begin() + 100 * 4096 + 2 * 1024);  // record 34
  MemoryByteSource source(image);
  const auto volume = Volume::Open(source);
  ASSERT_TRUE(volume.ok()) << Describe(volume.error());
  EXPECT_EQ(volume->RecordCount(), 64U);
  ASSERT_EQ(volume->MftExtents().size(), 2U);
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
  const std::vector<Extent> extents = {{0, 2, 1, false}, {1, 0, 1, true}, {2, 3, 1, false}};
  Bytes out(3 * 512 - 100);
  ASSERT_TRUE(ReadThroughRuns(source, 512, extents, 50, out).ok());
  EXPECT_EQ(out[0], std::byte{0x11});
  EXPECT_EQ(out[600], std::byte{0});
  EXPECT_EQ(out[out.size() - 1], std::byte{0x11});
  Bytes past(600);
  EXPECT_EQ(ReadThroughRuns(source, 512, extents, 3 * 512 - 100, past).kind, ReadStatus::Kind::kPastEnd);
}

TEST(ReadRecord, RefusesIndexesPastTheTable) {
  const Bytes image = VolumeBuilder(64).Build();
  MemoryByteSource source(image);
  const auto volume = Volume::Open(source);
  ASSERT_TRUE(volume.ok());
  Bytes record(1024);
  EXPECT_FALSE(volume->ReadRecord(64, record).ok());
  EXPECT_FALSE(volume->ReadRecord(UINT64_MAX, record).ok());
  Bytes wrongSize(512);
  EXPECT_FALSE(volume->ReadRecord(0, wrongSize).ok());
}

}  // namespace
}  // namespace lorvane::ntfs
