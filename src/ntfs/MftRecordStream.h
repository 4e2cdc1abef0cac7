#pragma once
// Reads $MFT front to back half a MiB at a time into a buffer it owns and hands
// out one record at a time from that buffer, so memory stays the same
// whatever the table's size. A piece that cannot be read whole is read again
// record by record, so a bad spot or a cut image costs only the records it
// holds.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "ntfs/Volume.h"

namespace lorvane::ntfs {

// Small enough that a piece the system has just copied in is still in the
// processor's cache when its records are decoded; large enough that the reads
// stay few (two thousand per GiB of $MFT).
inline constexpr std::size_t kDefaultChunkBytes = 512U * 1024U;

class MftRecordStream {
 public:
  struct Record {
    std::uint64_t index = 0;
    // Valid until the next call. The bytes are the stream's own copy: the
    // caller may prepare the record where it lies.
    std::span<std::byte> bytes;
    bool readable = false;  // false when its bytes could not be read
  };

  MftRecordStream(const Volume& volume, std::uint64_t startIndex, std::size_t chunkBytes = kDefaultChunkBytes);

  // The next record, or false once every record has been handed out.
  bool Next(Record& out);
  // The index of the record the next call hands out.
  [[nodiscard]] std::uint64_t Position() const noexcept { return next_; }

  // Adds the records passed over since the last call, those of the volume's
  // hollow spans (Volume::HollowSpans), to into, by reason.
  void MovePassed(SkipCounters& into);

 private:
  void Fill();
  // Moves next_ past a hollow span it is in, counting the records.
  void PassHollow();

  const Volume& volume_;
  std::size_t recordBytes_;
  std::size_t chunkRecords_;
  std::vector<std::byte> buffer_;
  std::vector<bool> readable_;
  bool allReadable_ = false;
  std::uint64_t chunkFirst_ = 0;
  std::size_t chunkCount_ = 0;
  std::uint64_t next_ = 0;
  std::size_t hollow_ = 0;  // the first of the volume's hollow spans not wholly passed
  SkipCounters passed_;
  bool anyPassed_ = false;
};

}  // namespace lorvane::ntfs
