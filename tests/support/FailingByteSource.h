#pragma once
// A source over bytes in memory that stops giving them from a chosen offset
// on, the way a disk with a bad spot or an image cut short by another process
// does: every read reaching that far fails, the reads before it succeed.
#include <cerrno>
#include <cstdint>
#include <span>

#include "ntfs/ByteSource.h"

namespace lorvane::testing {

class FailingByteSource final : public ntfs::ByteSource {
 public:
  explicit FailingByteSource(std::span<const std::byte> bytes) : memory_(bytes) {}

  // From now on reads that reach offset or beyond fail: with kPastEnd as a
  // shortened file, with kError as an unreadable disk.
  void FailFrom(std::uint64_t offset, ntfs::ReadStatus::Kind kind) {
    failFrom_ = offset;
    failure_ = kind == ntfs::ReadStatus::Kind::kError ? ntfs::ReadStatus::Error(EIO) : ntfs::ReadStatus::PastEnd();
  }

  ntfs::ReadStatus ReadAt(std::uint64_t offset, std::span<std::byte> out) override {
    ++reads_;
    if (offset >= failFrom_ || out.size() > failFrom_ - offset) {
      return failure_;
    }
    return memory_.ReadAt(offset, out);
  }

  [[nodiscard]] std::uint64_t Reads() const noexcept { return reads_; }

 private:
  ntfs::MemoryByteSource memory_;
  std::uint64_t failFrom_ = UINT64_MAX;
  ntfs::ReadStatus failure_ = ntfs::ReadStatus::PastEnd();
  std::uint64_t reads_ = 0;
};

}  // namespace lorvane::testing
