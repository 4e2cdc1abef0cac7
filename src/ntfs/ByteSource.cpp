/*
 * Serves reads from memory by copying, testing the offset before subtracting it so that the room
 * left cannot wrap.
 */
#include "ntfs/ByteSource.h"

#include <algorithm>

namespace lorvane::ntfs {

ReadStatus MemoryByteSource::ReadAt(std::uint64_t offset, std::span<std::byte> out) {
  if (offset > bytes_.size() || out.size() > bytes_.size() - offset) {
    return ReadStatus::PastEnd();
  }
  std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(offset), out.size(), out.begin());
  return ReadStatus::Ok();
}

}  // namespace lorvane::ntfs
