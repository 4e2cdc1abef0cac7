#include "ntfs/MftRecordStream.h"

#include <algorithm>

namespace lorvane::ntfs {

MftRecordStream::MftRecordStream(const Volume& volume, std::uint64_t startIndex, std::size_t chunkBytes)
    : volume_(volume),
      recordBytes_(volume.geometry().bytesPerRecord),
      // No larger than the table: a small volume needs no chunk of the
      // default size.
      chunkRecords_(static_cast<std::size_t>(std::max<std::uint64_t>(
          1, std::min<std::uint64_t>(chunkBytes / volume.geometry().bytesPerRecord, volume.ReachableRecords())))),
      next_(std::min(startIndex, volume.ReachableRecords())) {}

void MftRecordStream::Fill() {
  chunkFirst_ = next_;
  chunkCount_ = static_cast<std::size_t>(std::min<std::uint64_t>(chunkRecords_, volume_.ReachableRecords() - next_));
  view_ = volume_.ViewMft(chunkFirst_ * recordBytes_, chunkCount_ * recordBytes_);
  // A view ends where $MFT's run ends, which need not be on a record's edge.
  const std::size_t lent = view_.bytes().size() / recordBytes_;
  if (lent != 0) {
    chunkCount_ = lent;
    chunk_ = view_.bytes().first(lent * recordBytes_);
    allReadable_ = true;
    return;
  }
  view_ = {};
  allReadable_ = false;
  if (buffer_.empty()) {
    buffer_.resize(chunkRecords_ * recordBytes_);
    readable_.resize(chunkRecords_);
  }
  const std::span<std::byte> chunk(buffer_.data(), chunkCount_ * recordBytes_);
  chunk_ = chunk;
  if (volume_.ReadMft(chunkFirst_ * recordBytes_, chunk).ok()) {
    allReadable_ = true;
    return;
  }
  // Save what can be saved around a bad spot or a truncated image.
  for (std::size_t i = 0; i < chunkCount_; ++i) {
    readable_[i] =
        volume_.ReadMft((chunkFirst_ + i) * recordBytes_, chunk.subspan(i * recordBytes_, recordBytes_)).ok();
  }
}

bool MftRecordStream::Next(Record& out) {
  if (next_ >= volume_.ReachableRecords()) {
    return false;
  }
  if (chunkCount_ == 0 || next_ < chunkFirst_ || next_ >= chunkFirst_ + chunkCount_) {
    Fill();
  }
  const auto slot = static_cast<std::size_t>(next_ - chunkFirst_);
  out.index = next_;
  out.bytes = chunk_.subspan(slot * recordBytes_, recordBytes_);
  out.readable = allReadable_ || readable_[slot];
  ++next_;
  return true;
}

}  // namespace lorvane::ntfs
