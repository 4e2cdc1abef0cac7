#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>

#include "ntfs/FileByteSource.h"
#include "support/TempFile.h"

namespace lorvane::ntfs {
namespace {

constexpr std::uint64_t kFar = 36ULL << 20;  // past the first window the source maps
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

TEST(FileByteSource, LendsTheBytesItReads) {
  const MarkedFile file;
  OsError error;
  const auto source = OpenFileByteSource(file.Path(), error);
  ASSERT_NE(source, nullptr) << error.text;
  for (const std::uint64_t at : {std::uint64_t{0}, std::uint64_t{4095}, kFar, kFileSize - 1}) {
    const ByteView view = source->View(at, 1);
    std::array<std::byte, 1> read{};
    ASSERT_TRUE(source->ReadAt(at, read).ok());
    EXPECT_EQ(read[0], MarkedFile::Mark(at)) << at;
    // A source may decline to lend; when it lends, the bytes are the file's.
    if (!view.empty()) {
      ASSERT_EQ(view.bytes().size(), 1U);
      EXPECT_EQ(view.bytes()[0], MarkedFile::Mark(at)) << at;
    }
  }
#ifndef _WIN32
  EXPECT_FALSE(source->View(0, 4096).empty()) << "regular files are mapped under POSIX";
#endif
}

TEST(FileByteSource, LentBytesOutliveTheNextViewAndTheSource) {
  const MarkedFile file;
  OsError error;
  auto source = OpenFileByteSource(file.Path(), error);
  ASSERT_NE(source, nullptr) << error.text;
  const ByteView first = source->View(0, 4096);
  const ByteView far = source->View(kFar, 16);
  const ByteView again = source->View(4000, 200);
  source.reset();
  if (!first.empty()) {
    EXPECT_EQ(first.bytes()[0], MarkedFile::Mark(0));
    EXPECT_EQ(first.bytes()[4095], MarkedFile::Mark(4095));
  }
  if (!far.empty()) {
    EXPECT_EQ(far.bytes()[0], MarkedFile::Mark(kFar));
  }
  if (!again.empty()) {
    EXPECT_EQ(again.bytes()[95], MarkedFile::Mark(4095));
  }
}

TEST(FileByteSource, LendsNothingPastTheEnd) {
  const MarkedFile file;
  OsError error;
  const auto source = OpenFileByteSource(file.Path(), error);
  ASSERT_NE(source, nullptr) << error.text;
  EXPECT_TRUE(source->View(kFileSize - 1, 2).empty());
  EXPECT_TRUE(source->View(kFileSize, 1).empty());
  EXPECT_TRUE(source->View(UINT64_MAX, 1).empty());
  EXPECT_TRUE(source->View(1, SIZE_MAX).empty());
  EXPECT_TRUE(source->View(0, 0).empty());
  const std::array<std::byte, 4> bytes{};
  MemoryByteSource memory(bytes);
  EXPECT_EQ(memory.View(1, 3).bytes().size(), 3U);
  EXPECT_TRUE(memory.View(2, 3).empty());
  EXPECT_TRUE(MemoryByteSource(bytes, false).View(0, 1).empty());
}

}  // namespace
}  // namespace lorvane::ntfs
