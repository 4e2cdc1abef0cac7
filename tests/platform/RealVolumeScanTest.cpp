// The scanner, unchanged, over the image platform on a real volume.
#include <gtest/gtest.h>

#include <set>

#include "platform/image/ImageVolumePlatform.h"
#include "scanner/uSearchNTFS.h"
#include "support/TestVolumes.h"

namespace lorvane::platform::image {
namespace {

TEST(ImageVolumePlatform, ScannerGivesFullPathsOverARealVolume) {
  ImageVolumePlatform platform;
  platform.MapDrive(u'D', testing::TestVolume("basic"));
  std::vector<std::u16string> shown;
  platform.SetMessageHandler([&](std::u16string_view text) { shown.emplace_back(text); });
  std::uint64_t lastDone = 0;
  std::uint64_t total = 0;
  platform.SetProgressHandler([&](std::uint64_t done, std::uint64_t all) {
    // The first report passes with any count because lastDone starts at 0; after that the count
    // may stay the same but never fall.
    EXPECT_GE(done, lastDone);
    lastDone = done;
    total = all;
  });
  scanner::EntryList list;
  // The drive is mapped as D but asked for as d, and the expected paths below begin with the
  // letter as it was asked for.
  ASSERT_TRUE(scanner::GetNtfsFileList(platform, u'd', list));
  EXPECT_TRUE(shown.empty());
  EXPECT_EQ(lastDone, total);
  std::set<std::u16string> paths;
  for (std::size_t i = 0; i < list.Count(); ++i) {
    paths.insert(list.Text(i));
  }
  // A set drops repeats, so equal sizes mean that no path came out twice.
  EXPECT_EQ(paths.size(), list.Count());
  EXPECT_TRUE(paths.contains(u"d:\\a\\b\\c\\d\\e\\leaf.txt"));
  EXPECT_TRUE(paths.contains(u"d:\\streams\\renamed-after-streams.txt"));
  EXPECT_TRUE(paths.contains(u"d:\\中文目录\\smile-\xD83D\xDE00.txt"));
  EXPECT_TRUE(paths.contains(u"d:\\lf\nname"));
  // A name in the short 8.3 form must not appear as an entry of its own.
  EXPECT_FALSE(paths.contains(u"d:\\ALONGF~1.TXT"));
  EXPECT_EQ(platform.Skipped().Corrupt(), 0U);
}

}  // namespace
}  // namespace lorvane::platform::image
