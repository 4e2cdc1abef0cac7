#include "journal/JournalScan.h"

#include <algorithm>
#include <cstring>

#include "base/LittleEndian.h"

namespace lorvane::journal {
namespace {

bool AllZero(std::span<const std::byte> bytes) {
  return std::all_of(bytes.begin(), bytes.end(), [](std::byte b) { return b == std::byte{0}; });
}

class Scanner {
 public:
  Scanner(const JournalData& data, const std::function<void(const UsnRecord&)>& onRecord, std::size_t chunkBytes)
      : data_(data), onRecord_(onRecord), chunk_(std::max<std::size_t>(chunkBytes, kJournalRetryBytes)) {
    buffer_.resize(kMaxRecordLength + chunk_);
  }

  ScanCounts Run() {
    for (const ByteRange& range : data_.ranges) {
      for (std::uint64_t at = range.begin; at < range.end;) {
        const auto size = static_cast<std::size_t>(std::min<std::uint64_t>(chunk_, range.end - at));
        if (!Consume(at, size)) {
          // Again in small pieces: only the bad ones are lost.
          for (std::size_t done = 0; done < size; done += kJournalRetryBytes) {
            const std::size_t piece = std::min(kJournalRetryBytes, size - done);
            if (!Consume(at + done, piece)) {
              ++counts_.failedReads;
              counts_.unreadableBytes += piece;
            }
          }
        }
        at += size;
      }
    }
    Flush();
    return counts_;
  }

 private:
  // Reads size bytes at offset after the carried ones and walks them; false
  // when the read failed (nothing is walked then).
  bool Consume(std::uint64_t offset, std::size_t size) {
    if (carry_ != 0 && carryEnd_ != offset) {
      Flush();
    }
    const std::span<std::byte> target(buffer_.data() + carry_, size);
    if (!data_.read(offset, target).ok()) {
      Flush();
      return false;
    }
    Walk(carry_ + size, false);
    carryEnd_ = offset + size;
    return true;
  }

  // Walks what is carried as the last bytes before a gap.
  void Flush() {
    if (carry_ != 0) {
      Walk(carry_, true);
    }
  }

  // Walks buffer_[0, total). Unless final, a record cut off by the end is
  // kept at the buffer's start for the next piece to complete.
  void Walk(std::size_t total, bool final) {
    const std::span<const std::byte> all(buffer_.data(), total);
    std::size_t pos = 0;
    while (total - pos >= 8) {
      const std::span<const std::byte> rest = all.subspan(pos);
      if (LoadLE<std::uint64_t>(rest.data()) == 0) {
        pos += 8;
        continue;
      }
      switch (CheckHeader(rest)) {
        case RecordCheck::kRecord: {
          const auto record = DecodeRecord(rest);
          ++counts_.records;
          onRecord_(*record);
          pos += record->length;
          continue;
        }
        case RecordCheck::kTruncated:
          if (!final) {
            Keep(pos, total);
            return;
          }
          break;
        case RecordCheck::kInvalid:
          break;
      }
      counts_.skippedBytes += 8;
      pos += 8;
    }
    if (!final && pos < total) {
      Keep(pos, total);
      return;
    }
    if (!AllZero(all.subspan(pos))) {
      counts_.skippedBytes += total - pos;
    }
    carry_ = 0;
  }

  void Keep(std::size_t from, std::size_t total) {
    carry_ = total - from;
    std::memmove(buffer_.data(), buffer_.data() + from, carry_);
  }

  const JournalData& data_;
  const std::function<void(const UsnRecord&)>& onRecord_;
  std::size_t chunk_;
  std::vector<std::byte> buffer_;
  std::size_t carry_ = 0;  // bytes at the buffer's start, from before carryEnd_
  std::uint64_t carryEnd_ = 0;
  ScanCounts counts_;
};

}  // namespace

ScanCounts ScanJournal(const JournalData& data, const std::function<void(const UsnRecord&)>& onRecord,
                       std::size_t chunkBytes) {
  return Scanner(data, onRecord, chunkBytes).Run();
}

}  // namespace lorvane::journal
