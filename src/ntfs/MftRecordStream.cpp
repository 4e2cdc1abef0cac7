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

void MftRecordStream::PassHollow() {
  const std::vector<RecordSpan>& spans = volume_.HollowSpans();
  while (hollow_ < spans.size() && spans[hollow_].end <= next_) {
    ++hollow_;
  }
  // Spans may follow one another without a gap.
  while (hollow_ < spans.size() && spans[hollow_].first <= next_ && next_ < volume_.ReachableRecords()) {
    const std::uint64_t end = std::min(spans[hollow_].end, volume_.ReachableRecords());
    passed_.Add(spans[hollow_].reason, end - next_);
    anyPassed_ = true;
    next_ = end;
    ++hollow_;
  }
}

void MftRecordStream::MovePassed(SkipCounters& into) {
  if (!anyPassed_) {
    return;
  }
  for (std::size_t i = 0; i < kSkipReasonCount; ++i) {
    const auto reason = static_cast<SkipReason>(i);
    into.Add(reason, passed_.Count(reason));
  }
  passed_.Reset();
  anyPassed_ = false;
}

void MftRecordStream::Fill() {
  chunkFirst_ = next_;
  chunkCount_ = static_cast<std::size_t>(std::min<std::uint64_t>(chunkRecords_, volume_.ReachableRecords() - next_));
  // A piece ends where the next hollow span starts: its records are never read.
  const std::vector<RecordSpan>& spans = volume_.HollowSpans();
  if (hollow_ < spans.size() && spans[hollow_].first > next_) {
    chunkCount_ = static_cast<std::size_t>(std::min<std::uint64_t>(chunkCount_, spans[hollow_].first - next_));
  }
  if (buffer_.empty()) {
    buffer_.resize(chunkRecords_ * recordBytes_);
    readable_.resize(chunkRecords_);
  }
  const std::span<std::byte> chunk(buffer_.data(), chunkCount_ * recordBytes_);
  const std::uint64_t offset = chunkFirst_ * recordBytes_;
  const ReadStatus status = volume_.ReadMft(offset, chunk);
  // While this piece is decoded, the system fetches the next one.
  const std::uint64_t after = chunkFirst_ + chunkCount_;
  if (after < volume_.ReachableRecords()) {
    volume_.WillNeedMft(after * recordBytes_,
                        std::min<std::uint64_t>(chunkRecords_, volume_.ReachableRecords() - after) * recordBytes_);
  }
  if (status.ok()) {
    allReadable_ = true;
    return;
  }
  // Save what can be saved around a bad spot or a truncated image.
  allReadable_ = false;
  for (std::size_t i = 0; i < chunkCount_; ++i) {
    readable_[i] =
        volume_.ReadMft((chunkFirst_ + i) * recordBytes_, chunk.subspan(i * recordBytes_, recordBytes_)).ok();
  }
}

bool MftRecordStream::Next(Record& out) {
  if (next_ < volume_.ReachableRecords()) {
    PassHollow();
  }
  if (next_ >= volume_.ReachableRecords()) {
    // The walk is over: its buffer need not wait for the stream to go.
    buffer_ = {};
    readable_ = {};
    chunkCount_ = 0;
    return false;
  }
  if (chunkCount_ == 0 || next_ < chunkFirst_ || next_ >= chunkFirst_ + chunkCount_) {
    Fill();
  }
  const auto slot = static_cast<std::size_t>(next_ - chunkFirst_);
  out.index = next_;
  out.bytes = std::span(buffer_).subspan(slot * recordBytes_, recordBytes_);
  out.readable = allReadable_ || readable_[slot];
  ++next_;
  return true;
}

}  // namespace lorvane::ntfs
