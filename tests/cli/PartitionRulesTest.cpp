// The rules a partition table's entries are held to before any is read:
// what fdisk lists against the rules is named (MarkFaults), and what cannot be
// read safely refuses the table (CheckPartitions).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "partition/PartitionTable.h"

namespace lorvane::partition {
namespace {

// Bytes per sector. The helpers below take sectors and store bytes, so a start of 2048 becomes
// offset 1048576, while the messages give sectors again.
constexpr std::uint64_t kS = 512;

// The fields are filled by position, so a change in the order of Partition's members must be
// followed here and in the two helpers below. A primary partition is no container and has parent
// 0.
Partition Primary(int number, std::uint64_t start, std::uint64_t sectors, std::string type = "0x07") {
  return Partition{number, start * kS, sectors * kS, std::move(type), false, 0, 0, {}};
}
// The true marks it as a container, which may hold logical partitions without counting as
// overlapped by them.
Partition Extended(int number, std::uint64_t start, std::uint64_t sectors) {
  return Partition{number, start * kS, sectors * kS, "0x05", true, 0, 0, {}};
}
// The parent is fixed at 2, so a case that uses this must also list Extended(2, ...).
Partition Logical(int number, std::uint64_t start, std::uint64_t sectors, std::string type = "0x07") {
  return Partition{number, start * kS, sectors * kS, std::move(type), false, 2, 0, {}};
}

TEST(PartitionRules, NameFaultsAndRefuseWhatCannotBeRead) {
  const struct {
    const char* what;
    std::vector<Partition> partitions;
    // True when reading the chain was stopped early. With repeated entries that is a loop, which
    // passes once the repeats are named; without any, the table is refused, as partitions may be
    // left unread.
    bool chainCut;
    // The start picks the wording. Against an extended partition of sectors 12288 to 16383, a
    // logical one at 14336 with 8192 sectors starts inside and "reaches past" the end. One at 8192
    // against 4096 to 6143 "lies past" it, and one at 2048 "starts before". A fault alone does not
    // refuse the table.
    std::vector<std::string> faults;  // each entry's, in order
    // Compared as a part of the message, so a case may give just the telling piece.
    std::string error;                // what CheckPartitions says; "" when it passes
  } cases[] = {
      {"a logical partition inside its extended one",
       {Primary(1, 2048, 2048), Extended(2, 4096, 8192), Logical(5, 6144, 4096)},
       false,
       {"", "", ""},
       ""},
      {"a logical partition reaching past its extended one",
       {Primary(1, 2048, 2048), Extended(2, 12288, 4096), Logical(5, 14336, 8192)},
       false,
       {"", "", "reaches past the end of its extended partition 2 (sectors 12288 to 16383)"},
       ""},
      {"a logical partition wholly past its extended one",
       {Extended(2, 4096, 2048), Logical(5, 8192, 1024)},
       false,
       {"", "lies past the end of its extended partition 2 (sectors 4096 to 6143)"},
       ""},
      {"a logical partition starting before its extended one",
       {Extended(2, 4096, 2048), Logical(5, 2048, 4096)},
       false,
       {"", "starts before its extended partition 2 (sectors 4096 to 6143)"},
       ""},
      {"a logical partition past its extended one, over a primary",
       {Extended(2, 4096, 2048), Primary(3, 8192, 1024), Logical(5, 7168, 2048)},
       false,
       {"", "", "lies past the end of its extended partition 2 (sectors 4096 to 6143)"},
       "partition 3 (sector 8192, offset 4194304, 524288 bytes (512.0 KiB)) overlaps partition 5 (sector 7168, "
       "offset 3670016, 1048576 bytes (1.0 MiB); lies past the end of its extended partition 2 (sectors 4096 to "
       "6143))"},
      {"a primary partition inside the extended one",
       {Extended(2, 4096, 8192), Primary(3, 6144, 1024)},
       false,
       {"", ""},
       "partition 2 (sector 4096, offset 2097152, 4194304 bytes (4.0 MiB)) overlaps partition 3"},
      {"a looping chain: its repeats are named, not overlaps",
       {Extended(2, 4096, 8192), Logical(5, 6144, 1024), Logical(6, 8192, 8, "0x83"), Logical(7, 6144, 1024),
        Logical(8, 8192, 8, "0x83")},
       true,
       {"", "", "", "repeats partition 5: the extended chain loops", "repeats partition 6: the extended chain loops"},
       ""},
      {"a chain cut at partition 60 with no loop",
       {Extended(2, 4096, 8192), Logical(5, 6144, 1024)},
       true,
       {"", ""},
       "the extended partition's chain goes on past partition 60"},
      {"two logical partitions overlapping",
       {Extended(2, 4096, 8192), Logical(5, 6144, 1024), Logical(6, 6656, 1024)},
       false,
       {"", "", ""},
       "partition 5 (sector 6144, offset 3145728, 524288 bytes (512.0 KiB)) overlaps partition 6"},
      {"a logical partition past the image",
       {Extended(2, 4096, 8192), Logical(5, 30000, 8192)},
       false,
       {"", "lies past the end of its extended partition 2 (sectors 4096 to 12287)"},
       "partition 5 (sector 30000, offset 15360000, 4194304 bytes (4.0 MiB); lies past the end of its extended "
       "partition 2 (sectors 4096 to 12287)) reaches past the end of the image (16777216 bytes)"},
      {"a logical partition whose end wraps",
       {Extended(2, 4096, 8192), Logical(5, UINT64_MAX / kS, 8)},
       false,
       {"", "lies past the end of its extended partition 2 (sectors 4096 to 12287)"},
       "reaches past the end of the image"},
  };
  for (const auto& c : cases) {
    PartitionTable table;
    table.scheme = "dos";
    // 32768 sectors are 16777216 bytes. A partition at 30000 with 8192 sectors would end at 38192,
    // past the image. In the wrapping case the offset is 2^64 - 512, and adding 4096 bytes in 64
    // bits gives 3584, which looks well inside the image; it must still be refused.
    table.imageSize = 32768 * kS;
    table.partitions = c.partitions;
    table.chainCut = c.chainCut;
    // Has to run before CheckPartitions, whose messages quote the faults set here.
    MarkFaults(table);
    // MarkFaults must neither add nor drop entries, and the loop below indexes both lists by the
    // same number.
    ASSERT_EQ(table.partitions.size(), c.faults.size()) << c.what;
    for (std::size_t i = 0; i < c.faults.size(); ++i) {
      EXPECT_EQ(table.partitions[i].fault, c.faults[i]) << c.what << ", entry " << i;
    }
    const auto error = CheckPartitions(table);
    if (c.error.empty()) {
      EXPECT_FALSE(error) << c.what << ": " << error->message;
    } else {
      // Stops this test before the next line reads through an empty error.
      ASSERT_TRUE(error) << c.what;
      EXPECT_NE(error->message.find(c.error), std::string::npos) << c.what << ": " << error->message;
    }
  }
}

}  // namespace
}  // namespace lorvane::partition
