// The reader on volumes Windows made (tests/data/windows-volumes): its
// choices, made from mkntfs volumes, must hold on Windows' own layout.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "ntfs/FileByteSource.h"
#include "ntfs/MftEnumerator.h"
#include "support/WindowsVolumes.h"

namespace lorvane::ntfs {
namespace {

// One row of the expected listing, filled by position in the cases at the end, so the order of the
// fields matters: a new field in the middle would shift the values after it.
struct Expected {
  std::uint64_t record;
  std::u16string name;
  std::uint64_t parent;  // record index
  bool directory;
  std::uint32_t securityId;
  std::uint32_t standardFlags;
};

struct WindowsCase {
  const char* volume;
  std::uint32_t clusterBytes;
  std::vector<Expected> entries;
};

// What is kept of one enumeration. The entries are copied out by record index, because the volume
// and its byte source are gone once WalkVolume returns.
struct Walk {
  Geometry geometry;
  std::map<std::uint64_t, FileEntry> entries;
  // Starts at -1 so that a walk which ended early cannot pass for one that found no change number:
  // the test expects exactly 0.
  std::int64_t highestUsn = -1;
  std::uint64_t corrupt = 0;
};

// Failures here are recorded with EXPECT and followed by an early return, since googletest's
// ASSERT macros need a function that returns void. The caller then gets a default Walk with no
// entries, which fails its own checks as well.
Walk WalkVolume(const char* name, bool includeExtendChildren) {
  Walk walk;
  OsError error;
  const auto source = OpenFileByteSource(testing::WindowsVolume(name), error);
  EXPECT_NE(source, nullptr) << error.text;
  if (!source) {
    return walk;
  }
  auto volume = Volume::Open(*source);
  EXPECT_TRUE(volume.ok()) << (volume.ok() ? "" : Describe(volume.error()));
  if (!volume) {
    return walk;
  }
  walk.geometry = volume->geometry();
  EnumerationOptions options;
  options.includeExtendChildren = includeExtendChildren;
  MftEnumerator enumerator(*volume, options);
  FileEntry entry;
  while (enumerator.Next(entry)) {
    // emplace reports false when the key is already there, so a record handed out twice fails here
    // instead of vanishing into the map. The entry is copied, as the next turn of the loop fills
    // the same object again.
    EXPECT_TRUE(walk.entries.emplace(entry.recordIndex, entry).second);
  }
  // Read after the loop has ended, so that both totals cover the whole walk.
  walk.highestUsn = enumerator.HighestUsn();
  walk.corrupt = enumerator.Skipped().Corrupt();
  return walk;
}

class WindowsVolumeTest : public ::testing::TestWithParam<WindowsCase> {};

// Exactly the files Windows shows, with what their 72-byte
// $STANDARD_INFORMATION holds; no change numbers, as no journal ran.
TEST_P(WindowsVolumeTest, ListsWhatWindowsShowsFromItsOwnRecords) {
  const WindowsCase& c = GetParam();
  const Walk walk = WalkVolume(c.volume, false);
  EXPECT_EQ(walk.geometry.bytesPerCluster, c.clusterBytes);
  EXPECT_EQ(walk.corrupt, 0U);
  EXPECT_EQ(walk.highestUsn, 0);
  // With equal sizes and distinct expected records, finding each expected record below also proves
  // that nothing else was listed. It is an ASSERT because the row checks mean little once the
  // sizes differ.
  ASSERT_EQ(walk.entries.size(), c.entries.size());
  for (const Expected& e : c.entries) {
    const auto it = walk.entries.find(e.record);
    ASSERT_NE(it, walk.entries.end()) << "record " << e.record;
    const FileEntry& entry = it->second;
    EXPECT_EQ(entry.name, e.name) << "record " << e.record;
    // A file reference carries a sequence number above the 48-bit record index. The mask drops it,
    // so 0x0005000000000005 compares as 5, the root folder.
    EXPECT_EQ(entry.parentReference & kRecordIndexMask, e.parent) << "record " << e.record;
    EXPECT_EQ(entry.IsDirectory(), e.directory) << "record " << e.record;
    EXPECT_EQ(entry.securityId, e.securityId) << "record " << e.record;
    EXPECT_EQ(entry.standardFlags, e.standardFlags) << "record " << e.record;
    EXPECT_EQ(entry.usn, 0) << "record " << e.record;
  }
}

// $Extend's contents, $RmMetadata's tree included, come back with the switch
// and only with it: the records fls shows under $Extend.
TEST_P(WindowsVolumeTest, ExtendTreeIsLeftOutUnlessAskedFor) {
  const WindowsCase& c = GetParam();
  const Walk all = WalkVolume(c.volume, true);
  std::map<std::uint64_t, std::u16string> extend;
  for (const auto& [index, entry] : all.entries) {
    // Keeps just records 24 to 35. The volume's ordinary files start at 36 and are checked by the
    // other test.
    if (index < 24 || index > 35) {
      continue;
    }
    extend.emplace(index, entry.name);
  }
  const std::map<std::uint64_t, std::u16string> expected = {{24, u"$Quota"},
                                                            {25, u"$ObjId"},
                                                            {26, u"$Reparse"},
                                                            {27, u"$RmMetadata"},
                                                            {28, u"$Repair"},
                                                            {29, u"$Deleted"},
                                                            {30, u"$TxfLog"},
                                                            {31, u"$Txf"},
                                                            {32, u"$Tops"},
                                                            {33, u"$TxfLog.blf"},
                                                            {34, u"$TxfLogContainer00000000000000000001"},
                                                            {35, u"$TxfLogContainer00000000000000000002"}};
  EXPECT_EQ(extend, expected);
  // Catches what the window above cannot see: 3 ordinary entries plus 12 from $Extend must make
  // 15, so an extra record outside 24 to 35 fails here.
  EXPECT_EQ(all.entries.size(), c.entries.size() + expected.size());
}

constexpr std::uint32_t kArchive = 0x20;
// Hidden (0x2) and system (0x4) together.
constexpr std::uint32_t kHiddenSystem = 0x6;

// Parent 5 is the root folder, and parent 36 is the System Volume Information folder in the first
// row of the same case. The cluster sizes lie far apart, 4096 bytes against 2U << 20, which is
// 2097152.
INSTANTIATE_TEST_SUITE_P(Volumes, WindowsVolumeTest,
                         ::testing::Values(WindowsCase{"velocidex-charlie",
                                                       4096,
                                                       {{36, u"System Volume Information", 5, true, 262, kHiddenSystem},
                                                        {37, u"WPSettings.dat", 36, false, 263, kArchive},
                                                        {38, u"Nine.txt", 5, false, 264, kArchive}}},
                                           WindowsCase{"msuhanov-ntfs-2m",
                                                       2U << 20,
                                                       {{36, u"System Volume Information", 5, true, 262, kHiddenSystem},
                                                        {37, u"WPSettings.dat", 36, false, 263, kArchive},
                                                        {38, u"IndexerVolumeGuid", 36, false, 263, kArchive}}}),
                         [](const ::testing::TestParamInfo<WindowsCase>& param) {
                           // googletest accepts only letters, digits and underscores in the name
                           // of a parameterised test, so the dashes of the volume names have to
                           // go.
                           std::string name = param.param.volume;
                           for (char& ch : name) {
                             if (ch == '-') ch = '_';
                           }
                           return name;
                         });

}  // namespace
}  // namespace lorvane::ntfs
