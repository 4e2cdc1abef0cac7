#include <gtest/gtest.h>

#include "ntfs/FileRecord.h"
#include "support/NtfsBuilder.h"

namespace lorvane::ntfs {
namespace {

using testing::Bytes;
using testing::Put;
using testing::RecordBuilder;

TEST(Fixups, RestoreTheSavedBytesOfEveryBlock) {
  for (const std::size_t size : {1024U, 4096U}) {
    RecordBuilder builder(size);
    builder.Resident(0x10, testing::StandardInfo(1));
    Bytes plain = builder.Build(false);
    // Something recognisable where the sequence number goes.
    for (std::size_t b = 1; b <= size / 512; ++b) {
      Put<std::uint16_t>(plain, b * 512 - 2, static_cast<std::uint16_t>(0xA000 + b));
    }
    Bytes guarded = plain;
    const std::uint16_t usn = 0x0042;
    Put<std::uint16_t>(guarded, 0x30, usn);
    for (std::size_t b = 1; b <= size / 512; ++b) {
      Put<std::uint16_t>(guarded, 0x30 + 2 * b, static_cast<std::uint16_t>(0xA000 + b));
      Put<std::uint16_t>(guarded, b * 512 - 2, usn);
    }
    EXPECT_EQ(ApplyFixups(guarded), std::nullopt) << size;
    for (std::size_t b = 1; b <= size / 512; ++b) {
      EXPECT_EQ(ReadLE<std::uint16_t>(guarded, b * 512 - 2), 0xA000 + b) << size << " block " << b;
    }
  }
}

struct FixupCase {
  const char* what;
  std::size_t size;
  void (*corrupt)(Bytes&);
  SkipReason reason;
};

class FixupFailureTest : public ::testing::TestWithParam<FixupCase> {};

TEST_P(FixupFailureTest, IsReported) {
  const FixupCase& c = GetParam();
  Bytes record = RecordBuilder(c.size).Build();
  c.corrupt(record);
  EXPECT_EQ(ApplyFixups(record), c.reason) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FixupFailureTest,
    ::testing::Values(
        FixupCase{"second block's tail differs", 1024, [](Bytes& r) { Put<std::uint16_t>(r, 1022, 0x1234); },
                  SkipReason::kFixupMismatch},
        FixupCase{"last block of a 4 KiB record differs", 4096, [](Bytes& r) { Put<std::uint16_t>(r, 4094, 0); },
                  SkipReason::kFixupMismatch},
        FixupCase{"count one short", 1024, [](Bytes& r) { Put<std::uint16_t>(r, 6, 2); }, SkipReason::kBadFixupArray},
        FixupCase{"count zero", 1024, [](Bytes& r) { Put<std::uint16_t>(r, 6, 0); }, SkipReason::kBadFixupArray},
        FixupCase{"array past the record", 1024, [](Bytes& r) { Put<std::uint16_t>(r, 4, 0xFFF0); },
                  SkipReason::kBadFixupArray},
        FixupCase{"array over the first block's tail", 1024, [](Bytes& r) { Put<std::uint16_t>(r, 4, 506); },
                  SkipReason::kBadFixupArray},
        FixupCase{"array over the header", 1024, [](Bytes& r) { Put<std::uint16_t>(r, 4, 2); },
                  SkipReason::kBadFixupArray}));

TEST(Fixups, RecordNotAMultipleOf512IsRejected) {
  Bytes record = RecordBuilder(1024).Build();
  EXPECT_EQ(ApplyFixups(std::span(record).first(1000)), SkipReason::kBadFixupArray);
}

struct HeaderCase {
  const char* what;
  void (*change)(Bytes&);
  std::optional<SkipReason> reason;
};

class RecordHeaderTest : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(RecordHeaderTest, ChecksSignatureAndOffsets) {
  const HeaderCase& c = GetParam();
  Bytes record = RecordBuilder().Flags(0x3).Sequence(9).Base(0x0002000000000021ULL).Build();
  c.change(record);
  const auto header = PrepareRecord(record);
  if (c.reason) {
    ASSERT_FALSE(header.ok()) << c.what;
    EXPECT_EQ(header.error(), *c.reason) << c.what;
  } else {
    ASSERT_TRUE(header.ok()) << c.what;
    EXPECT_EQ(header->sequence, 9);
    EXPECT_TRUE(header->InUse());
    EXPECT_TRUE(header->IsDirectory());
    EXPECT_TRUE(header->IsExtension());
    EXPECT_EQ(header->baseReference, 0x0002000000000021ULL);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RecordHeaderTest,
    ::testing::Values(
        HeaderCase{"well formed", [](Bytes&) {}, std::nullopt},
        HeaderCase{"all zero", [](Bytes& r) { std::fill(r.begin(), r.end(), std::byte{0}); }, SkipReason::kEmpty},
        HeaderCase{"BAAD", [](Bytes& r) { Put<std::uint32_t>(r, 0, 0x44414142); }, SkipReason::kBaadRecord},
        HeaderCase{"other signature", [](Bytes& r) { Put<std::uint32_t>(r, 0, 0x58444E49); },
                   SkipReason::kBadSignature},
        HeaderCase{"bytes in use past the record", [](Bytes& r) { Put<std::uint32_t>(r, 0x18, 1025); },
                   SkipReason::kBadHeader},
        HeaderCase{"first attribute inside the header", [](Bytes& r) { Put<std::uint16_t>(r, 0x14, 0x20); },
                   SkipReason::kBadHeader},
        HeaderCase{"first attribute past the bytes in use", [](Bytes& r) { Put<std::uint16_t>(r, 0x14, 0x3F0); },
                   SkipReason::kBadHeader}));

// A copy prepared from a record that stays as it is must give what preparing
// the record in place gives: the same header or the same reason, and the same
// bytes wherever the record is in use.
TEST(CopyPrepared, GivesWhatPreparingInPlaceGives) {
  const auto corruptions = std::vector<std::pair<const char*, void (*)(Bytes&)>>{
      {"well formed", [](Bytes&) {}},
      {"tail of the last block differs", [](Bytes& r) { Put<std::uint16_t>(r, r.size() - 2, 0x1234); }},
      {"tail past the bytes in use differs", [](Bytes& r) { Put<std::uint16_t>(r, 1022, 0x4321); }},
      {"array count wrong", [](Bytes& r) { Put<std::uint16_t>(r, 6, 2); }},
      {"BAAD", [](Bytes& r) { Put<std::uint32_t>(r, 0, 0x44414142); }},
      {"all zero", [](Bytes& r) { std::fill(r.begin(), r.end(), std::byte{0}); }},
      {"bytes in use past the record", [](Bytes& r) { Put<std::uint32_t>(r, 0x18, 0x7FFFFFFF); }},
      {"bytes in use inside the header", [](Bytes& r) { Put<std::uint32_t>(r, 0x18, 8); }},
  };
  for (const std::size_t size : {1024U, 4096U}) {
    // Attributes long enough to cross the first block's end, so its saved
    // bytes lie inside the bytes in use.
    RecordBuilder builder(size);
    builder.Resident(0x10, testing::StandardInfo(7)).Resident(0x80, Bytes(600, std::byte{0x77}), 1);
    for (const auto& [what, corrupt] : corruptions) {
      Bytes stored = builder.Build();
      corrupt(stored);
      const Bytes before = stored;
      Bytes inPlace = stored;
      const auto expected = PrepareRecord(inPlace);
      Bytes copy(size, std::byte{0xEE});
      const auto got = CopyPrepared(stored, copy);
      EXPECT_EQ(stored, before) << what << ": the stored record must stay as it is";
      ASSERT_EQ(got.ok(), expected.ok()) << what << " " << size;
      if (!expected) {
        EXPECT_EQ(got.error(), expected.error()) << what << " " << size;
        continue;
      }
      EXPECT_EQ(got->bytesInUse, expected->bytesInUse) << what;
      EXPECT_EQ(got->firstAttribute, expected->firstAttribute) << what;
      EXPECT_GT(got->bytesInUse, 512U) << "the test needs a fix-up inside the bytes in use";
      EXPECT_TRUE(std::equal(inPlace.begin(), inPlace.begin() + got->bytesInUse, copy.begin())) << what << " " << size;
    }
  }
  Bytes small(512);
  EXPECT_FALSE(CopyPrepared(RecordBuilder(1024).Build(), small).ok()) << "a copy too small for the record";
}

TEST(RecordPeek, ReadsFlagsAndBaseBeforeFixups) {
  const Bytes record = RecordBuilder().Flags(0x5).Base(0x0001000000000000ULL).Build();
  EXPECT_EQ(PeekFlags(record), 0x5);
  EXPECT_EQ(PeekBaseReference(record), 0x0001000000000000ULL);
  EXPECT_EQ(PeekFlags(std::span(record).first(4)), 0);
}

}  // namespace
}  // namespace lorvane::ntfs
