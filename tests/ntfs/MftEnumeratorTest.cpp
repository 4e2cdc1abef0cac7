#include <gtest/gtest.h>

#include <map>

#include "ntfs/MftEnumerator.h"
#include "support/FailingByteSource.h"
#include "support/NtfsBuilder.h"

namespace lorvane::ntfs {
namespace {

using testing::AttributeList;
using testing::Bytes;
using testing::FileName;
using testing::Put;
using testing::RecordBuilder;
using testing::StandardInfo;
using testing::VolumeBuilder;

constexpr std::uint64_t kRoot = 0x0005000000000005ULL;

std::uint64_t Ref(std::uint64_t index, std::uint16_t sequence = 1) { return (std::uint64_t{sequence} << 48) | index; }

struct Listed {
  std::map<std::uint64_t, FileEntry> byIndex;
  SkipCounters skipped;
};

Listed ListAll(const Volume& volume, EnumerationOptions options = {}) {
  Listed listed;
  MftEnumerator walk(volume, options);
  FileEntry entry;
  std::uint64_t previous = 0;
  while (walk.Next(entry)) {
    EXPECT_GT(entry.recordIndex, previous) << "entries come in record order";
    previous = entry.recordIndex;
    listed.byIndex[entry.recordIndex] = entry;
  }
  listed.skipped = walk.Skipped();
  return listed;
}

Listed ListAll(const Bytes& image, EnumerationOptions options = {}) {
  MemoryByteSource source(image);
  auto volume = Volume::Open(source);
  EXPECT_TRUE(volume.ok()) << (volume.ok() ? "" : Describe(volume.error()));
  return volume ? ListAll(*volume, options) : Listed{};
}

TEST(MftEnumerator, YieldsInUseBaseRecordsWithTheirFields) {
  VolumeBuilder v;
  for (std::size_t i = 1; i < 16; ++i) {
    v.Set(i, VolumeBuilder::File(kRoot, u"$Meta").Build());
  }
  v.Set(16, VolumeBuilder::File(kRoot, u"folder", 0x500).Flags(0x3).Sequence(4).Build());
  RecordBuilder file;
  file.Sequence(2)
      .Resident(0x10, StandardInfo(0x600, 0x10000020, 0x1234))
      .Resident(0x30, FileName(Ref(16, 4), u"file.txt"), 1);
  v.Set(17, file.Build());
  v.Set(18, VolumeBuilder::File(kRoot, u"deleted").Flags(0).Build());
  v.Set(19, VolumeBuilder::File(kRoot, u"short si").Build());
  RecordBuilder shortSi;
  shortSi.Resident(0x10, StandardInfo(0x999, 0x20, 7, false)).Resident(0x30, FileName(kRoot, u"short si"), 1);
  v.Set(19, shortSi.Build());
  RecordBuilder nameless;
  nameless.Resident(0x10, StandardInfo(1));
  v.Set(20, nameless.Build());

  const Listed listed = ListAll(v.Build());
  ASSERT_EQ(listed.byIndex.size(), 3U);
  const FileEntry& folder = listed.byIndex.at(16);
  EXPECT_EQ(folder.name, u"folder");
  EXPECT_TRUE(folder.IsDirectory());
  EXPECT_EQ(folder.FileReference(), Ref(16, 4));
  EXPECT_EQ(folder.usn, 0x500);
  const FileEntry& file17 = listed.byIndex.at(17);
  EXPECT_EQ(file17.parentReference, Ref(16, 4));
  EXPECT_EQ(file17.FileReference(), Ref(17, 2));
  EXPECT_EQ(file17.standardFlags, 0x10000020U);
  EXPECT_EQ(file17.securityId, 0x1234U);
  EXPECT_FALSE(file17.IsDirectory());
  EXPECT_EQ(listed.byIndex.at(19).usn, 0);
  EXPECT_EQ(listed.skipped.Corrupt(), 0U);
}

TEST(MftEnumerator, TakesTheFirstNameThatIsNotDos) {
  VolumeBuilder v;
  RecordBuilder r;
  r.Resident(0x10, StandardInfo(0))
      .Resident(0x30, FileName(kRoot, u"ALONGF~1.TXT", 2), 1)
      .Resident(0x30, FileName(Ref(30), u"a long file.txt", 1), 2)
      .Resident(0x30, FileName(kRoot, u"second link", 0), 3);
  v.Set(20, r.Build());
  RecordBuilder onlyDos;
  onlyDos.Resident(0x10, StandardInfo(0)).Resident(0x30, FileName(kRoot, u"DOS~1", 2), 1);
  v.Set(21, onlyDos.Build());
  const Listed listed = ListAll(v.Build());
  ASSERT_EQ(listed.byIndex.size(), 1U);
  EXPECT_EQ(listed.byIndex.at(20).name, u"a long file.txt");
  EXPECT_EQ(listed.byIndex.at(20).parentReference, Ref(30));
  EXPECT_EQ(listed.byIndex.at(20).nameSpace, 1);
}

// A base record whose only names live in an extension record, placed before
// or after it in $MFT; the list's order decides between them.
class NameInExtensionRecord : public ::testing::TestWithParam<std::size_t> {};

TEST_P(NameInExtensionRecord, IsFound) {
  const std::size_t base = 40;
  const std::size_t extension = GetParam();
  VolumeBuilder v;
  RecordBuilder b;
  b.Sequence(3)
      .Resident(0x10, StandardInfo(77))
      .Resident(0x20,
                AttributeList({{0x10, Ref(base, 3), 0},
                               {0x30, Ref(extension, 1), 4},
                               {0x30, Ref(extension, 1), 5},
                               {0x80, Ref(base, 3), 2}}),
                1)
      .Resident(0x80, Bytes(8), 2);
  v.Set(base, b.Build());
  RecordBuilder e;
  e.Base(Ref(base, 3))
      .Resident(0x30, FileName(kRoot, u"LONGNA~1", 2), 4)
      .Resident(0x30, FileName(Ref(33), u"long name in extension", 1), 5);
  v.Set(extension, e.Build());
  for (const std::size_t chunk : {std::size_t{1024}, kDefaultChunkBytes}) {
    EnumerationOptions options;
    options.chunkBytes = chunk;
    const Listed listed = ListAll(v.Build(), options);
    ASSERT_EQ(listed.byIndex.size(), 1U) << "extension records are no entries";
    const FileEntry& entry = listed.byIndex.at(base);
    EXPECT_EQ(entry.name, u"long name in extension");
    EXPECT_EQ(entry.parentReference, Ref(33));
    EXPECT_EQ(entry.usn, 77);
    EXPECT_EQ(entry.FileReference(), Ref(base, 3));
  }
}

INSTANTIATE_TEST_SUITE_P(BeforeAndAfter, NameInExtensionRecord, ::testing::Values(std::size_t{20}, std::size_t{60}));

TEST(MftEnumerator, ListOrderDecidesWhichLinkIsTheName) {
  VolumeBuilder v;
  RecordBuilder b;
  b.Resident(0x10, StandardInfo(0))
      .Resident(0x20, AttributeList({{0x30, Ref(50), 1}, {0x30, Ref(40), 3}}), 2)
      .Resident(0x30, FileName(kRoot, u"in base"), 3);
  v.Set(40, b.Build());
  RecordBuilder e;
  e.Base(Ref(40)).Resident(0x30, FileName(kRoot, u"listed first"), 1);
  v.Set(50, e.Build());
  EXPECT_EQ(ListAll(v.Build()).byIndex.at(40).name, u"listed first");
}

struct ForeignCase {
  const char* what;
  std::uint64_t extensionBase;
  std::uint16_t extensionFlags;
};

class ForeignExtension : public ::testing::TestWithParam<ForeignCase> {};

TEST_P(ForeignExtension, GivesNoNameAndCountsTheRecord) {
  const ForeignCase& c = GetParam();
  VolumeBuilder v;
  RecordBuilder b;
  b.Sequence(3).Resident(0x10, StandardInfo(0)).Resident(0x20, AttributeList({{0x30, Ref(50), 1}}), 2);
  v.Set(40, b.Build());
  RecordBuilder e;
  e.Base(c.extensionBase).Flags(c.extensionFlags).Resident(0x30, FileName(kRoot, u"stolen"), 1);
  v.Set(50, e.Build());
  const Listed listed = ListAll(v.Build());
  EXPECT_TRUE(listed.byIndex.empty()) << c.what;
  EXPECT_EQ(listed.skipped.Count(SkipReason::kNameUnresolved), 1U) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Cases, ForeignExtension,
                         ::testing::Values(ForeignCase{"another file's record", Ref(41, 3), 1},
                                           ForeignCase{"an older life of the same record (sequence differs)",
                                                       Ref(40, 2), 1},
                                           ForeignCase{"a free record", Ref(40, 3), 0},
                                           ForeignCase{"the base reference masked to 48 bits", 40, 1}));

// A list whose name entries lead to another file's record, while the record
// itself holds a long name: the file keeps that name and nothing is counted.
TEST(MftEnumerator, ListLeadingElsewhereLeavesTheRecordsOwnName) {
  VolumeBuilder v;
  RecordBuilder b;
  b.Resident(0x10, StandardInfo(0))
      .Resident(0x20, AttributeList({{0x30, Ref(50), 1}, {0x30, Ref(40), 3}}), 2)
      .Resident(0x30, FileName(kRoot, u"ALONG~1", 2), 3)
      .Resident(0x30, FileName(kRoot, u"a long own name"), 4);
  v.Set(40, b.Build());
  RecordBuilder other;
  other.Base(Ref(41)).Resident(0x30, FileName(kRoot, u"not ours"), 1);
  v.Set(50, other.Build());
  const Listed listed = ListAll(v.Build());
  ASSERT_EQ(listed.byIndex.size(), 1U);
  EXPECT_EQ(listed.byIndex.at(40).name, u"a long own name");
  EXPECT_EQ(listed.skipped.Corrupt(), 0U);
}

// A $MFT file copied off a volume: attribute lists kept outside their
// records cannot be read. Each such file is counted; it is named from its own
// record, or else from the first long name its extension records hold, in
// record order; extension records of another life of the record are not its.
TEST(MftEnumerator, MftFileNamesFilesWhoseListIsOutOfReach) {
  const Bytes outside = {std::byte{0x11}, std::byte{0x01}, std::byte{0x50}};  // one cluster at 0x50
  const auto withOutsideList = [&](RecordBuilder r) {
    return r.NonResident(0x20, outside, 0, 0, 4096, 0x200, 0x200, 7);
  };
  VolumeBuilder v;
  RecordBuilder own;
  own.Resident(0x10, StandardInfo(0));
  v.Set(20, withOutsideList(own).Resident(0x30, FileName(kRoot, u"own name"), 1).Build());
  RecordBuilder otherLink;
  otherLink.Base(Ref(20)).Resident(0x30, FileName(kRoot, u"other link"), 0);
  v.Set(21, otherLink.Build());

  RecordBuilder nameless;
  nameless.Resident(0x10, StandardInfo(0));
  v.Set(30, withOutsideList(nameless).Build());
  RecordBuilder before;
  before.Base(Ref(30))
      .Resident(0x30, FileName(kRoot, u"STREAM~1", 2), 0)
      .Resident(0x30, FileName(Ref(20), u"streamy"), 1);
  v.Set(25, before.Build());
  RecordBuilder after;
  after.Base(Ref(30)).Resident(0x30, FileName(kRoot, u"later"), 0);
  v.Set(33, after.Build());

  RecordBuilder reborn;
  reborn.Sequence(2).Resident(0x10, StandardInfo(0));
  v.Set(40, withOutsideList(reborn).Build());
  RecordBuilder stale;
  stale.Base(Ref(40, 1)).Resident(0x30, FileName(kRoot, u"an older life"), 0);
  v.Set(41, stale.Build());

  RecordBuilder resident;
  resident.Resident(0x10, StandardInfo(0)).Resident(0x20, AttributeList({{0x30, Ref(46), 0}}), 1);
  v.Set(45, resident.Build());
  RecordBuilder held;
  held.Base(Ref(45)).Resident(0x30, FileName(kRoot, u"through a resident list"), 0);
  v.Set(46, held.Build());

  const Bytes image = v.Build();
  const std::size_t mftStart = VolumeBuilder::kMftCluster * VolumeBuilder::kCluster;
  const Bytes copy(image.begin() + static_cast<std::ptrdiff_t>(mftStart),
                   image.begin() + static_cast<std::ptrdiff_t>(mftStart + 64 * VolumeBuilder::kRecord));
  for (const std::size_t chunk : {std::size_t{1024}, kDefaultChunkBytes}) {
    MemoryByteSource source(copy);
    const auto volume = Volume::OpenMftFile(source);
    ASSERT_TRUE(volume.ok()) << Describe(volume.error());
    EnumerationOptions options;
    options.chunkBytes = chunk;
    MftEnumerator walk(*volume, options);
    std::map<std::uint64_t, std::u16string> names;
    FileEntry entry;
    while (walk.Next(entry)) {
      names[entry.recordIndex] = entry.name;
    }
    EXPECT_EQ(names, (std::map<std::uint64_t, std::u16string>{
                         {20, u"own name"}, {30, u"streamy"}, {45, u"through a resident list"}}));
    EXPECT_EQ(walk.Skipped().Count(SkipReason::kListOutsideMft), 3U);
    EXPECT_EQ(walk.Skipped().Corrupt(), 0U);
  }
}

VolumeBuilder CorruptRecords() {
  VolumeBuilder v;
  v.Set(16, VolumeBuilder::File(kRoot, u"good").Build());
  Bytes mismatch = VolumeBuilder::File(kRoot, u"fixup").Build();
  Put<std::uint16_t>(mismatch, 1022, 0xBEEF);
  v.Set(17, mismatch);
  Bytes baad = VolumeBuilder::File(kRoot, u"baad").Build();
  Put<std::uint32_t>(baad, 0, 0x44414142);
  v.Set(18, baad);
  Bytes garbage(1024, std::byte{0x5A});
  v.Set(19, garbage);
  Bytes badAttr = VolumeBuilder::File(kRoot, u"attr").Build();
  Put<std::uint32_t>(badAttr, 0x38 + 4, 0x300);
  v.Set(20, badAttr);
  RecordBuilder badName;
  badName.Resident(0x10, StandardInfo(0)).Resident(0x30, Bytes(0x30), 1);
  v.Set(21, badName.Build());
  RecordBuilder badList;
  badList.Resident(0x10, StandardInfo(0)).Resident(0x20, Bytes(12, std::byte{1}), 1);
  v.Set(22, badList.Build());
  v.Set(23, VolumeBuilder::File(kRoot, u"also good").Build());
  return v;
}

// $MFT's sparse and repeated runs (see VolumeTest): their records are
// counted in one step by reason, and the records their clusters hold are
// listed once, at their own place.
TEST(MftEnumerator, CountsHollowRecordsAndListsTheirClustersOnce) {
  VolumeBuilder v(64, 512);
  RecordBuilder r0;
  r0.Resident(0x10, StandardInfo(0))
      .NonResident(0x80,
                   Bytes{std::byte{0x11}, std::byte{0x10}, std::byte{0x04}, std::byte{0x01}, std::byte{0x04},
                         std::byte{0x11}, std::byte{0x04}, std::byte{0x04}},
                   0, 23, 24 * 4096, 24 * 4096, 24 * 4096, 2);
  v.Set(0, r0.Build());
  v.Set(20, VolumeBuilder::File(kRoot, u"once").Build());
  const Listed listed = ListAll(v.Build());
  ASSERT_EQ(listed.byIndex.size(), 1U);
  EXPECT_EQ(listed.byIndex.at(20).name, u"once");
  EXPECT_EQ(listed.skipped.Count(SkipReason::kNoClusters), 16U);
  EXPECT_EQ(listed.skipped.Count(SkipReason::kMisplaced), 16U);
}

// A base record whose own number names another place is a copy: counted,
// not listed. Zero names none (mkntfs leaves it so).
TEST(MftEnumerator, CountsARecordThatNamesAnotherPlace) {
  VolumeBuilder v;
  v.Set(20, VolumeBuilder::File(kRoot, u"copy").Build());
  v.Set(21, VolumeBuilder::File(kRoot, u"unnumbered").Build());
  Bytes image = v.Build();
  const std::size_t mft = VolumeBuilder::kMftCluster * VolumeBuilder::kCluster;
  Put<std::uint32_t>(image, mft + 20 * 1024 + 0x2C, 44);
  Put<std::uint32_t>(image, mft + 21 * 1024 + 0x2C, 0);
  const Listed listed = ListAll(image);
  ASSERT_EQ(listed.byIndex.size(), 1U);
  EXPECT_EQ(listed.byIndex.at(21).name, u"unnumbered");
  EXPECT_EQ(listed.skipped.Count(SkipReason::kMisplaced), 1U);
}

// Lists made to multiply the work: entries that all name one record full of
// attributes (the file's own, and another file's), an instance none holds.
// Each record is indexed once: the steps grow with the entries plus the
// attributes, not with their product; the file keeps its own name.
TEST(MftEnumerator, ListEntriesNamingOneRecordCostALookUpEach) {
  VolumeBuilder v;
  RecordBuilder other;
  other.Resident(0x10, StandardInfo(0)).Resident(0x30, FileName(kRoot, u"other"), 1);
  for (std::uint16_t i = 0; i < 20; ++i) {
    other.Resident(0x100, Bytes(), static_cast<std::uint16_t>(100 + i));
  }
  v.Set(30, other.Build());
  std::vector<testing::ListEntry> entries;
  for (std::size_t n = 0; n < 10; ++n) {
    entries.push_back({0x30, n % 2 == 0 ? Ref(40) : Ref(30), 0x777});
  }
  RecordBuilder b;
  b.Resident(0x10, StandardInfo(0))
      .Resident(0x20, AttributeList(entries), 2)
      .Resident(0x30, FileName(kRoot, u"own"), 3);
  for (std::uint16_t i = 0; i < 8; ++i) {
    b.Resident(0x100, Bytes(), static_cast<std::uint16_t>(100 + i));
  }
  v.Set(40, b.Build());
  const Bytes image = v.Build();
  MemoryByteSource imageSource(image);
  const auto volume = Volume::Open(imageSource);
  ASSERT_TRUE(volume.ok());
  MftEnumerator walk(*volume);
  FileEntry entry;
  std::map<std::uint64_t, std::u16string> names;
  while (walk.Next(entry)) {
    names[entry.recordIndex] = entry.name;
  }
  EXPECT_EQ(names.at(40), u"own");
  EXPECT_EQ(names.at(30), u"other");
  // 10 entries, each looked at twice, and the attributes of two records once.
  EXPECT_LE(walk.ListSteps(), 2U * 10U + 12U + 23U);
}

// Lists that hold no bytes of their own: sparse, sharing clusters with an
// earlier file's list, or mapping one cluster twice. Each is corrupt; the
// first file to read clusters has them.
TEST(MftEnumerator, AListsClustersBelongToOneFile) {
  VolumeBuilder v(64, 256);
  const Bytes list = AttributeList({{0x30, Ref(20), 1}});
  const auto withList = [&](const Bytes& runs, std::uint64_t size, std::u16string_view name) {
    RecordBuilder r;
    r.Resident(0x10, StandardInfo(0))
        .NonResident(0x20, runs, 0, 1, 2 * 4096, size, size, 2)
        .Resident(0x30, FileName(kRoot, name), 1);
    return r.Build();
  };
  const auto b = [](std::initializer_list<unsigned> values) {
    Bytes out;
    for (const unsigned x : values) {
      out.push_back(static_cast<std::byte>(x));
    }
    return out;
  };
  v.Set(20, withList(b({0x21, 0x01, 0x80, 0x00}), list.size(), u"first"));
  v.Set(21, withList(b({0x21, 0x01, 0x80, 0x00}), list.size(), u"shares"));
  v.Set(22, withList(b({0x01, 0x01}), list.size(), u"sparse"));
  v.Set(23, withList(b({0x21, 0x01, 0x90, 0x00, 0x11, 0x01, 0x00}), 8192, u"twice"));
  v.Set(24, withList(b({0x21, 0x01, 0xA0, 0x00}), list.size(), u"own clusters"));
  Bytes image = v.Build();
  std::copy(list.begin(), list.end(), image.begin() + 0x80 * 4096);
  std::copy(list.begin(), list.end(), image.begin() + 0xA0 * 4096);
  const Listed listed = ListAll(image);
  EXPECT_EQ(listed.byIndex.at(20).name, u"first");
  EXPECT_EQ(listed.byIndex.count(21), 0U);
  EXPECT_EQ(listed.byIndex.count(22), 0U);
  EXPECT_EQ(listed.byIndex.count(23), 0U);
  EXPECT_EQ(listed.byIndex.count(24), 1U);
  EXPECT_EQ(listed.skipped.Count(SkipReason::kBadAttributeList), 3U);
}

TEST(MftEnumerator, CountsEveryCorruptRecordByReason) {
  const Listed listed = ListAll(CorruptRecords().Build());
  ASSERT_EQ(listed.byIndex.size(), 2U);
  EXPECT_EQ(listed.byIndex.at(23).name, u"also good");
  EXPECT_EQ(listed.skipped.Count(SkipReason::kFixupMismatch), 1U);
  EXPECT_EQ(listed.skipped.Count(SkipReason::kBaadRecord), 1U);
  EXPECT_EQ(listed.skipped.Count(SkipReason::kBadSignature), 1U);
  EXPECT_EQ(listed.skipped.Count(SkipReason::kBadAttribute), 1U);
  EXPECT_EQ(listed.skipped.Count(SkipReason::kBadFileName), 1U);
  EXPECT_EQ(listed.skipped.Count(SkipReason::kBadAttributeList), 1U);
  EXPECT_EQ(listed.skipped.Corrupt(), 6U);
  EXPECT_GT(listed.skipped.Count(SkipReason::kEmpty), 0U) << "never-written records are counted apart";
}

TEST(MftEnumerator, LeavesExtendChildrenOutUnlessAsked) {
  VolumeBuilder v;
  const std::uint64_t extend = Ref(11, 11);
  v.Set(24, VolumeBuilder::File(extend, u"$Quota").Flags(0x5).Build());
  v.Set(25, VolumeBuilder::File(extend, u"$RmMetadata").Flags(0x3).Build());
  v.Set(26, VolumeBuilder::File(Ref(25), u"$Txf").Flags(0x3).Build());
  v.Set(27, VolumeBuilder::File(Ref(26), u"$TxfLog.blf").Build());
  v.Set(63, VolumeBuilder::File(kRoot, u"user").Build());
  EXPECT_EQ(ListAll(v.Build()).byIndex.size(), 1U);
  EnumerationOptions all;
  all.includeExtendChildren = true;
  EXPECT_EQ(ListAll(v.Build(), all).byIndex.size(), 5U);
}

TEST(MftEnumerator, StartsAtTheIndexAskedAndReportsItsPosition) {
  VolumeBuilder v;
  for (std::size_t i = 16; i < 64; ++i) {
    v.Set(i, VolumeBuilder::File(kRoot, u"f").Build());
  }
  const Bytes image = v.Build();
  MemoryByteSource source(image);
  auto volume = Volume::Open(source);
  ASSERT_TRUE(volume.ok());
  MftEnumerator walk(*volume, {}, 40);
  FileEntry entry;
  ASSERT_TRUE(walk.Next(entry));
  EXPECT_EQ(entry.recordIndex, 40U);
  EXPECT_EQ(walk.NextIndex(), 41U);
  MftEnumerator fromZero(*volume, {}, 0);
  ASSERT_TRUE(fromZero.Next(entry));
  EXPECT_EQ(entry.recordIndex, 16U) << "the metafiles are never entries";
  MftEnumerator past(*volume, {}, 1000);
  EXPECT_FALSE(past.Next(entry));
}

// However the pieces read at once cut through the table, the walk is the same.
TEST(MftEnumerator, PiecesOfAnySizeGiveTheSameWalk) {
  VolumeBuilder v = CorruptRecords();
  v.Set(40, VolumeBuilder::File(kRoot, u"later", 0x300).Build());
  const Bytes image = v.Build();
  const Listed whole = ListAll(image);
  for (const std::size_t chunk : {std::size_t{1024}, std::size_t{3000}, std::size_t{5 * 1024}}) {
    EnumerationOptions options;
    options.chunkBytes = chunk;
    const Listed read = ListAll(image, options);
    ASSERT_EQ(whole.byIndex.size(), read.byIndex.size()) << chunk;
    for (const auto& [index, entry] : read.byIndex) {
      EXPECT_EQ(whole.byIndex.at(index).name, entry.name) << index;
      EXPECT_EQ(whole.byIndex.at(index).usn, entry.usn) << index;
      EXPECT_EQ(whole.byIndex.at(index).parentReference, entry.parentReference) << index;
    }
    for (std::size_t reason = 0; reason < kSkipReasonCount; ++reason) {
      EXPECT_EQ(whole.skipped.Count(static_cast<SkipReason>(reason)),
                read.skipped.Count(static_cast<SkipReason>(reason)))
          << chunk << " reason " << reason;
    }
  }
}

// A disk that fails, or an image cut short after the volume was opened: the
// records that can no longer be read are counted as such, and every record
// before them is still listed, whatever size the pieces read at once are.
TEST(MftEnumerator, RecordsThatCannotBeReadAreCountedAndTheRestListed) {
  VolumeBuilder v;
  for (std::size_t i = 16; i < 64; ++i) {
    v.Set(i, VolumeBuilder::File(kRoot, u"f").Build());
  }
  const Bytes image = v.Build();
  constexpr std::uint64_t kFirstLost = 40;
  const std::uint64_t cut = VolumeBuilder::kMftCluster * VolumeBuilder::kCluster + kFirstLost * VolumeBuilder::kRecord;
  for (const auto kind : {ReadStatus::Kind::kPastEnd, ReadStatus::Kind::kError}) {
    for (const std::size_t chunk : {std::size_t{3000}, kDefaultChunkBytes}) {
      testing::FailingByteSource source(image);
      auto volume = Volume::Open(source);
      ASSERT_TRUE(volume.ok());
      source.FailFrom(cut + 100, kind);  // inside record 40
      EnumerationOptions options;
      options.chunkBytes = chunk;
      const Listed listed = ListAll(*volume, options);
      EXPECT_EQ(listed.byIndex.size(), kFirstLost - 16) << chunk;
      EXPECT_EQ(listed.byIndex.rbegin()->first, kFirstLost - 1) << chunk;
      EXPECT_EQ(listed.skipped.Count(SkipReason::kReadFailed), 64 - kFirstLost) << chunk;
    }
  }
}

// The walk's highest change number is ScanMaxUsn's: records that give no
// entry count too, as long as they are in-use base records.
TEST(MftEnumerator, HighestUsnCountsRecordsThatAreNoEntries) {
  VolumeBuilder v;
  v.Set(20, VolumeBuilder::File(kRoot, u"a", 0x100).Build());
  RecordBuilder nameless;
  nameless.Resident(0x10, StandardInfo(0x800));
  v.Set(21, nameless.Build());
  // $SI whole, the $FILE_NAME after it corrupt.
  Bytes brokenName = VolumeBuilder::File(kRoot, u"broken", 0x7000).Build();
  Put<std::uint32_t>(brokenName, 0x38 + 0x60 + 4, 0x300);
  v.Set(22, brokenName);
  v.Set(23, VolumeBuilder::File(Ref(11, 11), u"$Quota", 0x6000).Flags(0x5).Build());
  v.Set(31, VolumeBuilder::File(kRoot, u"deleted", 0x9000).Flags(0).Build());
  const Bytes image = v.Build();
  MemoryByteSource source(image);
  auto volume = Volume::Open(source);
  ASSERT_TRUE(volume.ok());
  MftEnumerator walk(*volume);
  FileEntry entry;
  std::size_t entries = 0;
  while (walk.Next(entry)) {
    ++entries;
  }
  EXPECT_EQ(entries, 1U);
  EXPECT_EQ(walk.Skipped().Count(SkipReason::kBadAttribute), 1U) << "the broken name must be what is broken";
  EXPECT_EQ(walk.HighestUsn(), 0x7000);
  EXPECT_EQ(ScanMaxUsn(*volume, 2048), 0x7000);
}

TEST(MftEnumerator, MaxUsnScansEveryInUseBaseRecord) {
  VolumeBuilder v;
  v.Set(20, VolumeBuilder::File(kRoot, u"a", 0x100).Build());
  v.Set(30, VolumeBuilder::File(kRoot, u"b", 0x900).Build());
  v.Set(31, VolumeBuilder::File(kRoot, u"deleted", 0x5000).Flags(0).Build());
  const Bytes image = v.Build();
  MemoryByteSource source(image);
  auto volume = Volume::Open(source);
  ASSERT_TRUE(volume.ok());
  EXPECT_EQ(ScanMaxUsn(*volume, 2048), 0x900);
}

}  // namespace
}  // namespace lorvane::ntfs
