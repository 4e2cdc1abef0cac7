/*
 * Checks that a window laid over a byte source shifts reads and read-ahead hints by its start and
 * stops them at its end. The inner source logs what it is asked, so a test sees both the answer
 * and whether the request was passed on.
 */
#include "ntfs/RangeByteSource.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace lorvane::ntfs {
namespace {

constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();

// The bytes of a 100-byte image, and every range the inner source was asked
// for: a read the range refuses must not reach it at all.
class Recording final : public ByteSource {
 public:
  Recording() : bytes_(100) {
    for (std::size_t i = 0; i < bytes_.size(); ++i) {
      // A byte's value is its offset, and 100 bytes fit without a repeat, so a read from a wrong
      // place shows.
      bytes_[i] = static_cast<std::byte>(i);
    }
  }
  ReadStatus ReadAt(std::uint64_t offset, std::span<std::byte> out) override {
    asked.emplace_back(offset, out.size());
    return MemoryByteSource(bytes_).ReadAt(offset, out);
  }
  void WillNeed(std::uint64_t offset, std::uint64_t size) override { hinted.emplace_back(offset, size); }
  std::vector<std::pair<std::uint64_t, std::size_t>> asked;
  std::vector<std::pair<std::uint64_t, std::uint64_t>> hinted;

 private:
  std::vector<std::byte> bytes_;
};

struct RangeCase {
  const char* what;
  std::uint64_t start;
  std::optional<std::uint64_t> length;
  std::uint64_t readAt;
  std::size_t readSize;
  ReadStatus::Kind kind;
  bool reachesInner;
};

class RangeByteSourceTest : public ::testing::TestWithParam<RangeCase> {};

TEST_P(RangeByteSourceTest, BoundsEveryRead) {
  const RangeCase& c = GetParam();
  auto inner = std::make_unique<Recording>();
  // Taken before the move, since the window then owns the object and the log is still needed after
  // the read.
  Recording& recording = *inner;
  RangeByteSource range(std::move(inner), c.start, c.length);
  std::vector<std::byte> out(c.readSize);
  const ReadStatus status = range.ReadAt(c.readAt, out);
  EXPECT_EQ(status.kind, c.kind) << c.what;
  EXPECT_EQ(recording.asked.size(), c.reachesInner ? 1U : 0U) << c.what;
  if (status.ok()) {
    for (std::size_t i = 0; i < out.size(); ++i) {
      EXPECT_EQ(out[i], static_cast<std::byte>(c.start + c.readAt + i)) << c.what;
    }
  }
}

using Kind = ReadStatus::Kind;
// With start 10 and length 20, reading 10 bytes at 11 ends at 21 and is refused unasked, though
// the image goes on. Without a length the image itself refuses: 10 + 80 + 20 is 110, past its 100
// bytes.
INSTANTIATE_TEST_SUITE_P(
    Cases, RangeByteSourceTest,
    ::testing::Values(RangeCase{"inside", 10, 20, 5, 10, Kind::kOk, true},
                      RangeCase{"the whole range", 10, 20, 0, 20, Kind::kOk, true},
                      RangeCase{"one byte past the range, the image going on", 10, 20, 11, 10, Kind::kPastEnd, false},
                      RangeCase{"starting past the range", 10, 20, 21, 0, Kind::kPastEnd, false},
                      RangeCase{"an offset that would wrap", 10, 20, kMax - 2, 8, Kind::kPastEnd, false},
                      RangeCase{"to the image's end", 10, std::nullopt, 0, 90, Kind::kOk, true},
                      RangeCase{"past the image's end", 10, std::nullopt, 80, 20, Kind::kPastEnd, true},
                      RangeCase{"a start near 2^64", kMax - 4, std::nullopt, 2, 4, Kind::kPastEnd, false},
                      RangeCase{"a length that would wrap", 50, kMax, 60, 1, Kind::kPastEnd, true}));

// Read-ahead hints reach the image at the range's place, cut at its end.
TEST(RangeByteSource, PassesHintsOnInsideTheRange) {
  auto inner = std::make_unique<Recording>();
  Recording& recording = *inner;
  RangeByteSource range(std::move(inner), 10, 20);
  // The range covers image bytes 10 to 29. The hint at 5 moves to 15 whole, the one at 15 moves to
  // 25 with its 100 bytes cut to 5, and the last two start at or past the end, so they are
  // dropped.
  range.WillNeed(5, 10);
  range.WillNeed(15, 100);
  range.WillNeed(20, 1);
  range.WillNeed(kMax, kMax);
  const std::vector<std::pair<std::uint64_t, std::uint64_t>> expected = {{15, 10}, {25, 5}};
  EXPECT_EQ(recording.hinted, expected);
}

}  // namespace
}  // namespace lorvane::ntfs
