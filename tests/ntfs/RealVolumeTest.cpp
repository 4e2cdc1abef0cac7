// The reader on real volumes made by mkntfs and ntfs-3g.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "ntfs/FileByteSource.h"
#include "ntfs/MftEnumerator.h"
#include "support/TestVolumes.h"

namespace lorvane::ntfs {
namespace {

// What one walk over a volume found, keyed by record index, so that a test can look up parents and
// compare two walks.
struct Listing {
  std::map<std::uint64_t, FileEntry> entries;
  SkipCounters skipped;
  Geometry geometry;
  std::size_t mftExtents = 0;

  // The path of an entry from its parents' names, "/" between them.
  std::u16string Path(std::uint64_t index) const {
    // Built from the leaf upwards, and ended by the first index that is not listed. The root
    // directory is such an index, and so is a parent that was skipped. The limit of 100 steps
    // turns a cycle of parents into a test failure instead of an endless loop; the deepest path
    // tested here needs 32.
    std::u16string path;
    for (int depth = 0; depth < 100; ++depth) {
      const auto it = entries.find(index);
      if (it == entries.end()) {
        return path;
      }
      path = u"/" + it->second.name + path;
      // A file reference carries a sequence number above the record index, so it must be masked
      // before it can serve as a key.
      index = it->second.parentReference & kRecordIndexMask;
    }
    ADD_FAILURE() << "parent loop";
    return path;
  }

  std::multiset<std::u16string> Paths() const {
    // A multiset keeps duplicates: a file listed twice gives a count of 2, which a set would hide.
    std::multiset<std::u16string> paths;
    for (const auto& [index, entry] : entries) {
      paths.insert(Path(index));
    }
    return paths;
  }
};

Listing ListVolume(ByteSource& source, std::size_t chunkBytes = kDefaultChunkBytes) {
  Listing listing;
  auto volume = Volume::Open(source);
  // A function that returns a value cannot use ASSERT, so a failed open is recorded here and an
  // empty listing goes back to the caller. The error is read only on failure, as a success has
  // none to describe.
  EXPECT_TRUE(volume.ok()) << (volume.ok() ? "" : Describe(volume.error()));
  if (!volume) {
    return listing;
  }
  listing.geometry = volume->geometry();
  listing.mftExtents = volume->MftExtents().size();
  EnumerationOptions options;
  options.chunkBytes = chunkBytes;
  MftEnumerator walk(*volume, options);
  FileEntry entry;
  while (walk.Next(entry)) {
    // The insertion fails if the walk hands out a record index a second time, so every listing
    // also checks that records come once.
    EXPECT_TRUE(listing.entries.emplace(entry.recordIndex, entry).second);
  }
  listing.skipped = walk.Skipped();
  return listing;
}

Listing ListVolume(const std::string& name, std::size_t chunkBytes = kDefaultChunkBytes) {
  OsError error;
  // The source has to outlive the volume and the walk that read through it, which both end inside
  // the call below.
  const auto source = OpenFileByteSource(testing::TestVolume(name), error);
  EXPECT_NE(source, nullptr) << error.text;
  if (!source) {
    return {};
  }
  return ListVolume(*source, chunkBytes);
}

TEST(RealVolume, BasicVolumeListsEveryKindOfName) {
  const Listing listing = ListVolume("basic");
  EXPECT_EQ(listing.geometry.bytesPerRecord, 1024U);
  EXPECT_EQ(listing.skipped.Corrupt(), 0U);
  const auto paths = listing.Paths();
  // The names with a lone D800 or DC00 are not valid UTF-16. NTFS stores plain 16-bit units, so
  // they must come through unchanged, as must control characters.
  for (const std::u16string& expected :
       {std::u16string(u"/a/b/c/d/e/leaf.txt"), std::u16string(u"/a/b/file1.txt"),
        std::u16string(u"/A Long File Name.txt"), std::u16string(u"/cr\rname"), std::u16string(u"/lf\nname"),
        std::u16string(u"/tab\tname"), std::u16string(u"/hi-\xD800"), std::u16string(u"/lo-\xDC00"),
        std::u16string(u"/中文目录/café.txt"), std::u16string(u"/中文目录/smile-\xD83D\xDE00.txt"),
        std::u16string(u"/streams/renamed-after-streams.txt"), std::u16string(u"/links")}) {
    EXPECT_EQ(paths.count(expected), 1U) << ::testing::PrintToString(std::u16string(expected));
  }
  std::u16string deep = u"/deep";
  for (int i = 1; i <= 30; ++i) {
    const std::string number = std::to_string(i);
    deep += u"/level" + std::u16string(number.begin(), number.end());
  }
  EXPECT_EQ(paths.count(deep + u"/bottom.txt"), 1U);
  EXPECT_EQ(paths.count(u"/ALONGF~1.TXT"), 0U) << "DOS names are never the name";
  EXPECT_EQ(paths.count(u"/deleted-file.txt"), 0U);
  // Both names belong to one record, and either may be the one reported, so the sum is checked and
  // not a particular name.
  EXPECT_EQ(paths.count(u"/a/orig.txt") + paths.count(u"/a/b/hardlink.txt"), 1U) << "a hard link is listed once";
  for (const auto& [index, entry] : listing.entries) {
    // Name space 2 is the DOS one, and the first 16 records are kept for the file system's own
    // files; neither belongs in a listing.
    EXPECT_NE(entry.nameSpace, 2) << "record " << index;
    EXPECT_GE(index, 16U);
  }
}

TEST(RealVolume, ManyLinksFileIsListedOnceUnderALinkName) {
  for (const char* name : {"basic", "sector4k", "cluster512"}) {
    const Listing listing = ListVolume(name);
    std::size_t underLinks = 0;
    for (const auto& path : listing.Paths()) {
      // Searching backwards from position 0 can match at the start alone, which makes this a
      // prefix test.
      if (path.rfind(u"/links/", 0) == 0) {
        ++underLinks;
        EXPECT_TRUE(path.rfind(u"/links/link-", 0) == 0 || path == u"/links/target.txt") << name;
      }
    }
    EXPECT_EQ(underLinks, 1U) << name;
  }
}

// The sizes in bytes that a volume must report, and some paths that must each be listed once.
struct VolumeCase {
  const char* name;
  std::uint32_t sector;
  std::uint32_t cluster;
  std::uint32_t record;
  std::vector<std::u16string> paths;
};

class RealVolumeGeometry : public ::testing::TestWithParam<VolumeCase> {};

TEST_P(RealVolumeGeometry, OpensAndLists) {
  const VolumeCase& c = GetParam();
  const Listing listing = ListVolume(c.name);
  EXPECT_EQ(listing.geometry.bytesPerSector, c.sector) << c.name;
  EXPECT_EQ(listing.geometry.bytesPerCluster, c.cluster) << c.name;
  EXPECT_EQ(listing.geometry.bytesPerRecord, c.record) << c.name;
  EXPECT_EQ(listing.skipped.Corrupt(), 0U) << c.name;
  const auto paths = listing.Paths();
  for (const auto& path : c.paths) {
    EXPECT_EQ(paths.count(path), 1U) << c.name << " " << ::testing::PrintToString(path);
  }
}

// The geometries cover records of one cluster (4096 in 4096), of two clusters (1024 in 512) and 64
// records to a cluster (1024 in 65536). The volume's name becomes part of the test's name, so it
// may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Volumes, RealVolumeGeometry,
    ::testing::Values(
        VolumeCase{"sector4k",
                   4096,
                   4096,
                   4096,
                   {u"/dir1/one.txt", u"/dir1/sub1/sub2/two.txt", u"/streams/renamed-after-streams.txt"}},
        VolumeCase{"cluster512", 512, 512, 1024, {u"/dir1/one.txt", u"/dir1/sub1/sub2/two.txt"}},
        VolumeCase{"cluster64k", 512, 65536, 1024, {u"/dir1/one.txt", u"/dir1/sub1/sub2/two.txt"}},
        VolumeCase{"fragmented", 512, 4096, 1024, {u"/small/f2", u"/small/f3000", u"/empty/e1", u"/empty/e6000"}}),
    [](const ::testing::TestParamInfo<VolumeCase>& param) { return std::string(param.param.name); });

TEST(RealVolume, FragmentedMftIsFollowedThroughItsAttributeList) {
  const Listing listing = ListVolume("fragmented");
  // More than two extents prove that the image still has a scattered $MFT; without this the counts
  // below could pass on a table in one piece.
  EXPECT_GT(listing.mftExtents, 2U);
  std::size_t small = 0;
  std::size_t empty = 0;
  for (const auto& path : listing.Paths()) {
    small += path.rfind(u"/small/", 0) == 0 ? 1U : 0U;
    empty += path.rfind(u"/empty/", 0) == 0 ? 1U : 0U;
  }
  EXPECT_EQ(small, 1500U);
  EXPECT_EQ(empty, 6000U);
}

TEST(RealVolume, ChunkSizeDoesNotChangeTheListing) {
  const Listing whole = ListVolume("fragmented");
  // The sizes are one record, three records, which is not a whole number of 4096-byte clusters,
  // and 64 records. Chunk borders thus fall at different places in the extents.
  for (const std::size_t chunk : {std::size_t{1024}, std::size_t{3 * 1024}, std::size_t{64 * 1024}}) {
    const Listing chunked = ListVolume("fragmented", chunk);
    ASSERT_EQ(chunked.entries.size(), whole.entries.size()) << chunk;
    EXPECT_EQ(chunked.Paths(), whole.Paths()) << chunk;
  }
}

TEST(RealVolume, TruncatedImageKeepsWhatCanBeRead) {
  const std::vector<std::byte> image = testing::LoadTestVolume("basic");
  MemoryByteSource full(image);
  const Listing whole = ListVolume(full);
  // Guards against an almost empty listing, with which the comparisons below would prove little.
  ASSERT_GT(whole.entries.size(), 40U);
  // Cut the image in the middle of record 100.
  const std::size_t cut = whole.geometry.mftOffset + 100 * 1024 + 300;
  // Record 100 keeps its first 300 bytes, so it can't be read whole, while record 99 is complete.
  const std::span<const std::byte> kept = std::span(image).first(cut);
  MemoryByteSource truncated(kept);
  const Listing part = ListVolume(truncated);
  EXPECT_GT(part.skipped.Count(SkipReason::kReadFailed), 0U);
  for (const auto& [index, entry] : part.entries) {
    EXPECT_LT(index, 100U);
    EXPECT_EQ(whole.entries.at(index).name, entry.name);
  }
  // The count must match as well: a read that fails at the cut must not take along the complete
  // records before it.
  EXPECT_EQ(part.entries.size(),
            static_cast<std::size_t>(std::count_if(whole.entries.begin(), whole.entries.end(),
                                                   [](const auto& item) { return item.first < 100; })));
}

}  // namespace
}  // namespace lorvane::ntfs
