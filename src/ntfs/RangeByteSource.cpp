/*
 * Shifts offsets within the range to offsets of the inner source; the length settled at
 * construction refuses reads that overrun it but only trims read-ahead hints.
 */
#include "ntfs/RangeByteSource.h"

#include <limits>

namespace lorvane::ntfs {

RangeByteSource::RangeByteSource(std::unique_ptr<ByteSource> inner, std::uint64_t offset,
                                 std::optional<std::uint64_t> length)
    : inner_(std::move(inner)), offset_(offset) {
  // Offsets inside the range must stay representable once the start is added.
  const std::uint64_t room = std::numeric_limits<std::uint64_t>::max() - offset;
  length_ = length && *length < room ? *length : room;
}

ReadStatus RangeByteSource::ReadAt(std::uint64_t offset, std::span<std::byte> out) {
  // Testing offset first keeps the subtraction from wrapping: with length 100, 20 bytes at 90 fail
  // because 20 > 10, while an empty read at 100 passes.
  if (offset > length_ || out.size() > length_ - offset) {
    return ReadStatus::PastEnd();
  }
  return inner_->ReadAt(offset_ + offset, out);
}

void RangeByteSource::WillNeed(std::uint64_t offset, std::uint64_t size) {
  if (offset >= length_) {
    return;
  }
  inner_->WillNeed(offset_ + offset, size < length_ - offset ? size : length_ - offset);
}

}  // namespace lorvane::ntfs
