// GPT headers that would make libfdisk allocate what the image does not
// hold are refused before it reads them; headers it passes over are left to
// it. The image is a sparse fake: zeros but for the headers written in.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "base/LittleEndian.h"
#include "partition/GptHeaderCheck.h"

namespace lorvane::partition {
namespace {

// An image that stores just the sectors written to it and reads as zeros elsewhere, so a case on
// 64 MiB needs little memory. Reads past its end fail, as they would on an image cut short.
class SparseImage final : public ntfs::ByteSource {
 public:
  explicit SparseImage(std::uint64_t size) : size_(size) {}
  // Creates the sector on first use, filled with zeros. The reference stays valid when other
  // sectors are added, since a map does not move its elements.
  std::vector<std::byte>& Sector(std::uint64_t offset, std::size_t bytes) {
    auto& sector = sectors_[offset];
    sector.resize(bytes);
    return sector;
  }
  ntfs::ReadStatus ReadAt(std::uint64_t offset, std::span<std::byte> out) override {
    // Comparing the offset first keeps size_ - offset from wrapping, and no sum is formed that
    // could overflow.
    if (offset > size_ || out.size() > size_ - offset) {
      return ntfs::ReadStatus::PastEnd();
    }
    std::fill(out.begin(), out.end(), std::byte{0});
    for (const auto& [at, bytes] : sectors_) {
      // A stored sector is copied only if the read covers all of it; a read of just a part gives
      // zeros there.
      if (at >= offset && at + bytes.size() <= offset + out.size()) {
        std::copy(bytes.begin(), bytes.end(), out.begin() + static_cast<std::ptrdiff_t>(at - offset));
      }
    }
    return ntfs::ReadStatus::Ok();
  }

 private:
  std::uint64_t size_;
  std::map<std::uint64_t, std::vector<std::byte>> sectors_;
};

// The defaults describe an ordinary primary header. The cases override them by position, so the
// order of the fields matters.
struct Header {
  std::uint64_t lba = 1;
  std::uint64_t alternate = 0;
  std::uint32_t headerBytes = 92;
  std::uint32_t entries = 128;
  std::uint32_t entryBytes = 128;
  bool checksumRight = true;
};

void Write(SparseImage& image, std::uint32_t sectorSize, const Header& h) {
  std::vector<std::byte>& s = image.Sector(h.lba * sectorSize, sectorSize);
  std::memcpy(s.data(), "EFI PART", 8);
  WriteLE<std::uint32_t>(s, 8, 0x00010000);
  WriteLE<std::uint32_t>(s, 12, h.headerBytes);
  WriteLE<std::uint64_t>(s, 24, h.lba);
  WriteLE<std::uint64_t>(s, 32, h.alternate);
  WriteLE<std::uint64_t>(s, 72, 2);
  WriteLE<std::uint32_t>(s, 80, h.entries);
  WriteLE<std::uint32_t>(s, 84, h.entryBytes);
  // The case that states 513 bytes in a 512-byte sector sums 512, since the buffer ends there.
  const std::size_t summed = std::min<std::size_t>(h.headerBytes, s.size());
  const auto* data = reinterpret_cast<const Bytef*>(s.data());  // NOLINT: zlib's own byte type
  const auto crc = static_cast<std::uint32_t>(crc32(0, data, static_cast<uInt>(summed)));
  // Stored last: the sum has to be taken while these four bytes are still zero, so a sector is to
  // be written just once. Flipping one bit gives a checksum that is sure to be wrong.
  WriteLE<std::uint32_t>(s, 16, h.checksumRight ? crc : crc ^ 1U);
}

TEST(GptHeaderCheck, RefusesWhatLibfdiskWouldAllocateBeyondTheImage) {
  // 16 MiB is 32768 sectors of 512 bytes or 4096 of 4096, so a backup in the last sector is at
  // 32767 or 4095; for 64 MiB it is at 131071.
  constexpr std::uint64_t kSmall = 16U << 20;
  constexpr std::uint64_t kLarge = 64U << 20;
  // 262144 entries of 128 bytes make 32 MiB, which fits the 64 MiB image, so only the fixed limit
  // of 16 MiB can refuse them. Header sizes of 92 and of a full sector pass, 91 and 513 do not.
  // The bad headers at sectors 32767 and 30000 show two ways to a backup: the end of the image,
  // and the place the primary names.
  const struct {
    const char* what;
    std::uint64_t imageSize;
    std::uint32_t sectorSize;
    std::vector<Header> headers;
    const char* error;  // "" when the image passes
  } cases[] = {
      {"no GPT at all", kSmall, 512, {}, ""},
      {"an ordinary GPT and its backup", kSmall, 512, {{1, 32767}, {32767, 1}}, ""},
      {"an ordinary GPT at 4096-byte sectors", kSmall, 4096, {{1, 4095}, {4095, 1}}, ""},
      {"2^32-1 entries in the primary",
       kSmall,
       512,
       {{1, 32767, 92, 0xFFFFFFFFU}},
       "the GPT header at sector 1 claims 4294967295 entries of 128 bytes, more than the image's 16777216 bytes"},
      {"2^32-1 entries in the backup alone",
       kSmall,
       512,
       {{32767, 1, 92, 0xFFFFFFFFU}},
       "the GPT header at sector 32767 claims 4294967295 entries"},
      {"2^32-1 entries at the backup place the primary names",
       kSmall,
       512,
       {{1, 30000}, {30000, 1, 92, 0xFFFFFFFFU}},
       "the GPT header at sector 30000 claims"},
      {"entries of 4 GiB each", kSmall, 512, {{1, 32767, 92, 128, 0xFFFFFFFFU}}, "entries of 4294967295 bytes"},
      {"an array within a large image but past any real table",
       kLarge,
       512,
       {{1, 131071, 92, 262144}},
       "claims 262144 entries of 128 bytes, more than any table holds (16 MiB)"},
      {"a header whose checksum fails: libfdisk passes over it",
       kSmall,
       512,
       {{1, 32767, 92, 0xFFFFFFFFU, 128, false}},
       ""},
      {"a header giving its own size past its sector",
       kSmall,
       512,
       {{1, 32767, 513}},
       "the GPT header at sector 1 gives its own size as 513 bytes"},
      {"a header giving its own size below the smallest", kSmall, 512, {{1, 32767, 91}}, "as 91 bytes"},
      {"a whole 512-byte header", kSmall, 512, {{1, 32767, 512}}, ""},
      {"the primary naming a backup past the image", kSmall, 512, {{1, UINT64_MAX}}, ""},
  };
  for (const auto& c : cases) {
    SparseImage image(c.imageSize);
    for (const Header& h : c.headers) {
      Write(image, c.sectorSize, h);
    }
    const auto error = CheckGptHeaders(image, c.imageSize, c.sectorSize);
    if (*c.error == '\0') {
      // The message is read only when this check fails, that is, when there is an error to read it
      // from.
      EXPECT_FALSE(error) << c.what << ": " << error->message;
    } else {
      ASSERT_TRUE(error) << c.what;
      EXPECT_NE(error->message.find(c.error), std::string::npos) << c.what << ": " << error->message;
    }
  }
}

}  // namespace
}  // namespace lorvane::partition
