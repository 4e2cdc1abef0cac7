#pragma once
// Entries of a walk of $MFT, already encoded as the USN_RECORD_V2 records an
// enumeration answer carries, taken first in first out. They are kept in
// blocks of about a MiB, each freed as soon as its last record is taken, so a
// queue that is drained while a scan builds its list adds little to the peak.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <span>
#include <vector>

#include "ntfs/MftEnumerator.h"

namespace lorvane::platform::image {

class UsnRecordQueue {
 public:
  void Push(const ntfs::FileEntry& entry);

  [[nodiscard]] bool Empty() const noexcept { return blocks_.empty(); }
  // The first record, whole (RecordLength bytes); the queue must not be empty.
  [[nodiscard]] std::span<const std::byte> Front() const noexcept;
  void Pop() noexcept;

  // Bytes of the records not yet taken.
  [[nodiscard]] std::size_t Bytes() const noexcept { return bytes_; }
  void Clear() noexcept;

 private:
  static constexpr std::size_t kBlockBytes = std::size_t{1} << 20;

  std::deque<std::vector<std::byte>> blocks_;
  std::size_t front_ = 0;  // where the first record starts in the first block
  std::size_t bytes_ = 0;
};

}  // namespace lorvane::platform::image
