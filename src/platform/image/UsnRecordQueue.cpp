/*
 * Encodes entries as they are pushed and hands the records out in order as views into the blocks.
 * Push fills the last block while Front and Pop work on the first, and a record's own length field
 * tells where the next one starts.
 */
#include "platform/image/UsnRecordQueue.h"

#include <algorithm>

#include "base/LittleEndian.h"
#include "platform/image/UsnRecordWriter.h"
#include "scanner/UsnStructures.h"

namespace lorvane::platform::image {

void UsnRecordQueue::Push(const ntfs::FileEntry& entry) {
  const std::size_t length = UsnRecordLength(entry.name.size());
  if (blocks_.empty() || blocks_.back().capacity() - blocks_.back().size() < length) {
    // Reserved in full, so later resizes never move the block; a longer record gets a block of its
    // own.
    blocks_.emplace_back().reserve(std::max(kBlockBytes, length));
  }
  std::vector<std::byte>& block = blocks_.back();
  const std::size_t at = block.size();
  block.resize(at + length);
  WriteUsnRecord(entry, std::span(block).subspan(at, length));
  bytes_ += length;
}

std::span<const std::byte> UsnRecordQueue::Front() const noexcept {
  const std::vector<std::byte>& block = blocks_.front();
  const std::size_t length = LoadLE<std::uint32_t>(block.data() + front_ + usn::kRecordLength);
  return std::span(block).subspan(front_, length);
}

void UsnRecordQueue::Pop() noexcept {
  const std::size_t length = Front().size();
  front_ += length;
  bytes_ -= length;
  // An emptied block goes even when it is the last, which keeps Empty() true to its name.
  if (front_ == blocks_.front().size()) {
    blocks_.pop_front();
    front_ = 0;
  }
}

void UsnRecordQueue::Clear() noexcept {
  blocks_.clear();
  front_ = 0;
  bytes_ = 0;
}

}  // namespace lorvane::platform::image
