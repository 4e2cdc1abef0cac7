#include <gtest/gtest.h>

#include "ntfs/ClusterSet.h"
#include "ntfs/HollowRecords.h"

namespace lorvane::ntfs {
namespace {

TEST(ClusterSet, FindsOverlapsAtEveryEdgeAndJoinsRanges) {
  ClusterSet set;
  set.Insert(10, 5);  // 10-14
  set.Insert(20, 5);  // 20-24
  EXPECT_FALSE(set.Overlaps(0, 10));
  EXPECT_TRUE(set.Overlaps(0, 11));
  EXPECT_TRUE(set.Overlaps(14, 1));
  EXPECT_FALSE(set.Overlaps(15, 5));
  EXPECT_TRUE(set.Overlaps(15, 6));
  EXPECT_TRUE(set.Overlaps(0, UINT64_MAX));
  EXPECT_FALSE(set.Overlaps(25, UINT64_MAX));  // runs to the top of 64 bits
  EXPECT_FALSE(set.Overlaps(12, 0));
  set.Insert(15, 5);  // fills the gap: one range 10-24
  EXPECT_TRUE(set.Overlaps(17, 1));
  set.Insert(5, 100);
  EXPECT_TRUE(set.Overlaps(104, 1));
  EXPECT_FALSE(set.Overlaps(105, 1));
}

// 4 KiB clusters, 1 KiB records; and 512-byte clusters, where a record
// straddles two runs and is hollow when either run is.
TEST(HollowRecords, SpansFollowTheRunsThatHoldNoRecords) {
  HollowRecords big(4096, 1024);
  big.Add({0, 100, 4, false});  // records 0-15
  big.Add({4, 0, 2, true});     // 16-23: sparse
  big.Add({6, 102, 1, false});  // 24-27: clusters 102 again
  big.Add({7, 200, 1, false});  // 28-31: its own
  ASSERT_EQ(big.Spans().size(), 2U);
  EXPECT_EQ(big.Spans()[0].first, 16U);
  EXPECT_EQ(big.Spans()[0].end, 24U);
  EXPECT_EQ(big.Spans()[0].reason, SkipReason::kNoClusters);
  EXPECT_EQ(big.Spans()[1].first, 24U);
  EXPECT_EQ(big.Spans()[1].end, 28U);
  EXPECT_EQ(big.Spans()[1].reason, SkipReason::kMisplaced);
  EXPECT_EQ(big.Find(15), nullptr);
  EXPECT_EQ(big.Find(28), nullptr);

  HollowRecords small(512, 1024);
  small.Add({0, 10, 3, false});  // records 0 and the first half of 1
  small.Add({3, 0, 1, true});    // the second half of record 1
  small.Add({4, 20, 2, false});  // record 2
  ASSERT_EQ(small.Spans().size(), 1U);
  EXPECT_EQ(small.Spans()[0].first, 1U);
  EXPECT_EQ(small.Spans()[0].end, 2U);
}

}  // namespace
}  // namespace lorvane::ntfs
