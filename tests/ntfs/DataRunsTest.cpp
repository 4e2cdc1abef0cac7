#include <gtest/gtest.h>

#include "ntfs/DataRuns.h"
#include "support/NtfsBuilder.h"

namespace lorvane::ntfs {
namespace {

testing::Bytes B(std::initializer_list<unsigned> values) {
  testing::Bytes out;
  for (const unsigned v : values) {
    out.push_back(static_cast<std::byte>(v));
  }
  return out;
}

struct RunCase {
  const char* what;
  testing::Bytes pairs;
  std::optional<RunError> error;
  std::vector<Extent> extents;  // expected, also the part kept before an error
};

class DataRunsTest : public ::testing::TestWithParam<RunCase> {};

TEST_P(DataRunsTest, Decodes) {
  const RunCase& c = GetParam();
  std::vector<Extent> out;
  const auto error = DecodeRuns(c.pairs, 0, 1000, out);
  EXPECT_EQ(error, c.error) << c.what;
  ASSERT_EQ(out.size(), c.extents.size()) << c.what;
  for (std::size_t i = 0; i < out.size(); ++i) {
    EXPECT_EQ(out[i].vcn, c.extents[i].vcn) << c.what << " run " << i;
    EXPECT_EQ(out[i].lcn, c.extents[i].lcn) << c.what << " run " << i;
    EXPECT_EQ(out[i].length, c.extents[i].length) << c.what << " run " << i;
    EXPECT_EQ(out[i].sparse, c.extents[i].sparse) << c.what << " run " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DataRunsTest,
    ::testing::Values(
        RunCase{"one run", B({0x11, 0x10, 0x20, 0x00}), std::nullopt, {{0, 0x20, 0x10, false}}},
        RunCase{"negative delta",
                B({0x11, 0x04, 0x40, 0x11, 0x02, 0xF0, 0x00}),
                std::nullopt,
                {{0, 0x40, 4, false}, {4, 0x30, 2, false}}},
        RunCase{"sparse run keeps the position",
                B({0x11, 0x02, 0x10, 0x01, 0x05, 0x11, 0x01, 0x01, 0x00}),
                std::nullopt,
                {{0, 0x10, 2, false}, {2, 0, 5, true}, {7, 0x11, 1, false}}},
        RunCase{"two-byte fields reaching the last cluster",
                B({0x22, 0x00, 0x01, 0xE8, 0x02, 0x00}),
                std::nullopt,
                {{0, 0x2E8, 0x100, false}}},
        RunCase{"ends at the bytes' end without a zero", B({0x11, 0x01, 0x01}), std::nullopt, {{0, 1, 1, false}}},
        RunCase{"length field of 9 bytes", B({0x19, 1, 0, 0, 0, 0, 0, 0, 0, 0, 1}), RunError::kFieldTooWide, {}},
        RunCase{"offset field of 9 bytes", B({0x91, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0}), RunError::kFieldTooWide, {}},
        RunCase{"no length field", B({0x10, 0x05, 0x00}), RunError::kZeroLength, {}},
        RunCase{"length zero", B({0x11, 0x00, 0x05, 0x00}), RunError::kZeroLength, {}},
        RunCase{"before cluster 0",
                B({0x11, 0x01, 0x05, 0x11, 0x01, 0xF0, 0x00}),
                RunError::kOutsideVolume,
                {{0, 5, 1, false}}},
        RunCase{"past the volume's end", B({0x21, 0x10, 0xE0, 0x03, 0x00}), RunError::kOutsideVolume, {}},
        RunCase{"length with the top bit set", B({0x08, 0, 0, 0, 0, 0, 0, 0, 0x80, 0x00}), RunError::kOverflow, {}},
        RunCase{"fields cut off by the attribute's end", B({0x33, 0x01, 0x00}), RunError::kOverflow, {}}));

TEST(DataRuns, PositionOverflowIsRejected) {
  std::vector<Extent> out;
  // An 8-byte length of 2^62 twice, then once more from a high first VCN.
  const auto pairs = B({0x08, 0, 0, 0, 0, 0, 0, 0, 0x40, 0x08, 0, 0, 0, 0, 0, 0, 0, 0x40, 0x00});
  EXPECT_EQ(DecodeRuns(pairs, UINT64_MAX - 5, UINT64_MAX, out), RunError::kOverflow);
}

TEST(DataRuns, FirstVcnStartsTheRuns) {
  std::vector<Extent> out;
  EXPECT_EQ(DecodeRuns(B({0x11, 0x03, 0x07, 0x00}), 100, 1000, out), std::nullopt);
  ASSERT_EQ(out.size(), 1U);
  EXPECT_EQ(out[0].vcn, 100U);
}

}  // namespace
}  // namespace lorvane::ntfs
