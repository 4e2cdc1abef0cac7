#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <vector>

#include "ntfs/FileByteSource.h"
#include "support/TempFile.h"

namespace lorvane::ntfs {
namespace {

constexpr std::uint64_t kFar = 36ULL << 20;
constexpr std::uint64_t kFileSize = 40ULL << 20;

// A mostly sparse file with a recognisable byte at every marked offset.
class MarkedFile {
 public:
  MarkedFile() {
    std::filesystem::resize_file(file_.Path(), kFileSize);
    std::fstream out(file_.Path(), std::ios::in | std::ios::out | std::ios::binary);
    for (const std::uint64_t at : {std::uint64_t{0}, std::uint64_t{4095}, kFar, kFileSize - 1}) {
      out.seekp(static_cast<std::streamoff>(at));
      out.put(static_cast<char>(Mark(at)));
    }
  }
  static std::byte Mark(std::uint64_t at) { return static_cast<std::byte>(0x40 + at % 97); }
  [[nodiscard]] const std::filesystem::path& Path() const { return file_.Path(); }

 private:
  testing::TempFile file_;
};

TEST(FileByteSource, ReadsTheBytesAtEveryOffset) {
  const MarkedFile file;
  OsError error;
  const auto source = OpenFileByteSource(file.Path(), error);
  ASSERT_NE(source, nullptr) << error.text;
  for (const std::uint64_t at : {std::uint64_t{0}, std::uint64_t{4095}, kFar, kFileSize - 1}) {
    std::array<std::byte, 1> read{};
    ASSERT_TRUE(source->ReadAt(at, read).ok());
    EXPECT_EQ(read[0], MarkedFile::Mark(at)) << at;
  }
  // One large read across pieces of the file far apart.
  std::vector<std::byte> whole(kFileSize);
  ASSERT_TRUE(source->ReadAt(0, whole).ok());
  EXPECT_EQ(whole[4095], MarkedFile::Mark(4095));
  EXPECT_EQ(whole[kFar], MarkedFile::Mark(kFar));
  EXPECT_EQ(whole[kFileSize - 1], MarkedFile::Mark(kFileSize - 1));
}

TEST(FileByteSource, ReadsNothingPastTheEnd) {
  const MarkedFile file;
  OsError error;
  const auto source = OpenFileByteSource(file.Path(), error);
  ASSERT_NE(source, nullptr) << error.text;
  std::array<std::byte, 2> two{};
  EXPECT_EQ(source->ReadAt(kFileSize - 1, two).kind, ReadStatus::Kind::kPastEnd);
  EXPECT_EQ(source->ReadAt(kFileSize, std::span(two).first(1)).kind, ReadStatus::Kind::kPastEnd);
  EXPECT_EQ(source->ReadAt(UINT64_MAX, std::span(two).first(1)).kind, ReadStatus::Kind::kPastEnd);
  // Where the position plus the length passes the largest the system takes,
  // which it refuses as invalid: still the end, not an error.
  for (const std::uint64_t at : {std::uint64_t{INT64_MAX}, std::uint64_t{INT64_MAX} - 1, std::uint64_t{1} << 62}) {
    EXPECT_EQ(source->ReadAt(at, two).kind, ReadStatus::Kind::kPastEnd) << at;
  }
  EXPECT_TRUE(source->ReadAt(0, std::span(two).first(0)).ok());
  source->WillNeed(kFileSize - 1, UINT64_MAX);  // a hint past the end is harmless
  source->WillNeed(UINT64_MAX, 1);
  const std::array<std::byte, 4> bytes{};
  MemoryByteSource memory(bytes);
  EXPECT_TRUE(memory.ReadAt(1, std::span(two)).ok());
  EXPECT_EQ(memory.ReadAt(3, std::span(two)).kind, ReadStatus::Kind::kPastEnd);
}

// Another process shortening the file while it is read: the reads past the
// new end fail, those before it still succeed, and nothing faults.
TEST(FileByteSource, AFileCutShortWhileOpenGivesFailedReads) {
  const MarkedFile file;
  OsError error;
  const auto source = OpenFileByteSource(file.Path(), error);
  ASSERT_NE(source, nullptr) << error.text;
  std::vector<std::byte> piece(1U << 20);
  ASSERT_TRUE(source->ReadAt(kFar - 4096, piece).ok());
  std::filesystem::resize_file(file.Path(), kFar);
  EXPECT_EQ(source->ReadAt(kFar - 4096, piece).kind, ReadStatus::Kind::kPastEnd);
  std::array<std::byte, 1> one{};
  ASSERT_TRUE(source->ReadAt(4095, one).ok());
  EXPECT_EQ(one[0], MarkedFile::Mark(4095));
}

}  // namespace
}  // namespace lorvane::ntfs
