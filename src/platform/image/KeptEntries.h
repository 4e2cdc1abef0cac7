#pragma once
// The entries of one whole walk of $MFT, kept for the enumeration that
// follows the journal query: the query must see every record to know the
// next change number, and keeping what it saw spares the enumeration a
// second read of the table.
//
// Each entry is kept in the few fields an answer needs, its name as the
// little-endian bytes the answer carries, about half the size of the answer's
// own record. They lie in blocks of 2 MiB, taken first in first out, each
// freed as soon as its last entry is taken: while a scan builds its list from
// the answers, the list grows about as fast as the entries shrink. The size
// is that of the list's own text blocks, so that a freed block is one the
// list can take over where the C library keeps freed memory for reuse.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <span>

#include "ntfs/MftEnumerator.h"

namespace lorvane::platform::image {

class KeptEntries {
 public:
  void Push(const ntfs::FileEntry& entry);

  [[nodiscard]] bool Empty() const noexcept { return blocks_.empty(); }
  // Of the first entry; the store must not be empty.
  [[nodiscard]] std::uint64_t FrontRecordIndex() const noexcept;
  [[nodiscard]] std::int64_t FrontUsn() const noexcept;
  // The length of the USN_RECORD_V2 the first entry becomes.
  [[nodiscard]] std::size_t FrontRecordLength() const noexcept;
  // Writes the first entry as a USN_RECORD_V2 into out, which holds exactly
  // FrontRecordLength() bytes.
  void WriteFront(std::span<std::byte> out) const noexcept;
  void Pop() noexcept;

  // Bytes held by the entries not yet taken.
  [[nodiscard]] std::size_t Bytes() const noexcept { return bytes_; }

 private:
  static constexpr std::size_t kBlockBytes = std::size_t{2} << 20;

  struct Block {
    std::unique_ptr<std::byte[]> data;
    std::size_t size = 0;  // bytes in use
    std::size_t capacity = 0;
  };

  [[nodiscard]] const std::byte* Front() const noexcept { return blocks_.front().data.get() + front_; }

  std::deque<Block> blocks_;
  std::size_t front_ = 0;  // where the first entry starts in the first block
  std::size_t bytes_ = 0;
};

}  // namespace lorvane::platform::image
