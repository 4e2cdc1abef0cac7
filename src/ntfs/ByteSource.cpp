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

ByteView ByteSource::View(std::uint64_t /*offset*/, std::size_t /*size*/) { return {}; }

ByteView MemoryByteSource::View(std::uint64_t offset, std::size_t size) {
  if (!lendViews_ || size == 0 || offset > bytes_.size() || size > bytes_.size() - offset) {
    return {};
  }
  return {bytes_.subspan(static_cast<std::size_t>(offset), size), nullptr};
}

}  // namespace lorvane::ntfs
