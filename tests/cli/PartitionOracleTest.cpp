// The partition tables of the whole-disk images as fdisk -l itself lists
// them: every entry it shows is read, under the number it shows, at the start
// and of the size it shows, those that break the table's rules too.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "partition/PartitionTable.h"
#include "support/DiskImages.h"

namespace lorvane::partition {
namespace {

using Entry = std::tuple<int, std::uint64_t, std::uint64_t>;  // number, start sector, sectors

struct PipeCloser {
  void operator()(std::FILE* pipe) const noexcept { pclose(pipe); }
};

// fdisk -l's device lines for the image: the number at the end of the device
// name, the start sector and the sectors.
std::vector<Entry> FdiskLists(const std::filesystem::path& image, std::optional<std::uint32_t> sectorSize) {
  const std::string command = std::string("LC_ALL=C fdisk ") +
                              (sectorSize ? "-b " + std::to_string(*sectorSize) + " " : std::string()) +
                              "-l -o Device,Start,Sectors '" + image.string() + "' 2>/dev/null";
  const std::unique_ptr<std::FILE, PipeCloser> pipe(popen(command.c_str(), "r"));
  std::string text;
  char chunk[4096];
  for (std::size_t got = 0; pipe && (got = std::fread(chunk, 1, sizeof chunk, pipe.get())) > 0;) {
    text.append(chunk, got);
  }
  std::vector<Entry> entries;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind(image.string(), 0) != 0) {
      continue;
    }
    std::istringstream fields(line.substr(image.string().size()));
    int number = 0;
    std::uint64_t start = 0;
    std::uint64_t sectors = 0;
    if (fields >> number >> start >> sectors) {
      entries.emplace_back(number, start, sectors);
    }
  }
  return entries;
}

TEST(PartitionTable, ReadsWhatFdiskLists) {
  const auto& images = testing::GetDiskImages();
  if (images.dir.empty()) {
    GTEST_SKIP() << images.whyNot;
  }
  const struct {
    const char* image;
    std::optional<std::uint32_t> ours;   // --sector-size given to the lister
    std::optional<std::uint32_t> fdisk;  // fdisk -b
    std::size_t entries;                 // how many fdisk shows, so that a parse gone wrong shows
  } cases[] = {
      {"mbr-logical.img", std::nullopt, std::nullopt, 3},
      {"gpt512.img", std::nullopt, std::nullopt, 2},
      {"gpt4096.img", std::nullopt, 4096, 1},
      {"gpt4096.img", 4096, 4096, 1},
      {"two-ntfs.img", std::nullopt, std::nullopt, 2},
      {"no-ntfs.img", std::nullopt, std::nullopt, 1},
      {"past-extended.img", std::nullopt, std::nullopt, 3},
      {"past-extended-two.img", std::nullopt, std::nullopt, 3},
      {"past-extended.img", 512, 512, 3},
      {"mbr4096.img", 4096, 4096, 3},
      {"mbr4096.img", std::nullopt, std::nullopt, 2},
  };
  for (const auto& c : cases) {
    const std::filesystem::path image = images.dir / c.image;
    const std::string what = std::string(c.image) + (c.ours ? " at " + std::to_string(*c.ours) : std::string());
    const std::vector<Entry> expected = FdiskLists(image, c.fdisk);
    ASSERT_EQ(expected.size(), c.entries) << what << ": fdisk -l gave other lines than the test knows";
    const auto read = ReadPartitionTable(image, c.ours);
    ASSERT_TRUE(read) << what << ": " << read.error().message;
    ASSERT_TRUE(read->has_value()) << what;
    const PartitionTable& table = read->value();
    EXPECT_EQ(table.sectorSize, c.fdisk.value_or(512)) << what;
    std::vector<Entry> ours;
    for (const Partition& p : table.partitions) {
      ours.emplace_back(p.number, p.offset / table.sectorSize, p.size / table.sectorSize);
    }
    EXPECT_EQ(ours, expected) << what;
  }
}

// The faults fdisk lists without a word (sfdisk --verify names them): a
// logical partition past its extended one is read with its fault said.
TEST(PartitionTable, NamesALogicalPartitionPastItsExtendedOne) {
  const auto& images = testing::GetDiskImages();
  if (images.dir.empty()) {
    GTEST_SKIP() << images.whyNot;
  }
  const auto read = ReadPartitionTable(images.dir / "past-extended.img");
  ASSERT_TRUE(read && read->has_value());
  const auto& partitions = read->value().partitions;
  ASSERT_EQ(partitions.size(), 3U);
  EXPECT_EQ(partitions[0].fault, "");
  EXPECT_TRUE(partitions[1].container);
  EXPECT_EQ(partitions[1].fault, "");
  EXPECT_EQ(partitions[2].parent, 2);
  EXPECT_EQ(partitions[2].fault, "reaches past the end of its extended partition 2 (sectors 12288 to 16383)");
}

}  // namespace
}  // namespace lorvane::partition
