#pragma once
// Reads $J front to back in large pieces and hands out its records in order.
// The sparse start is never read; zeros between records (the tails of pages)
// are passed over 8 bytes at a time; bytes that hold no record are stepped
// over 8 at a time to the next plausible header and counted; a piece that
// cannot be read is counted and the walk goes on after it.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "journal/UsnRecord.h"
#include "ntfs/ByteSource.h"

namespace lorvane::journal {

struct ByteRange {
  std::uint64_t begin = 0;
  std::uint64_t end = 0;
};

// Where $J's bytes are: the ranges that hold data, ascending and apart (the
// sparse ones left out), and how to read any bytes inside them.
struct JournalData {
  std::vector<ByteRange> ranges;
  std::function<ntfs::ReadStatus(std::uint64_t offset, std::span<std::byte> out)> read;
};

struct ScanCounts {
  std::uint64_t records = 0;
  std::uint64_t skippedBytes = 0;     // neither records nor zeros
  std::uint64_t unreadableBytes = 0;  // in pieces whose read failed
  std::uint64_t failedReads = 0;      // pieces of kJournalRetryBytes or less
};

inline constexpr std::size_t kJournalChunkBytes = 1U << 20;
// A piece whose read failed is read again in pieces this large, so that a
// bad spot costs only its own bytes.
inline constexpr std::size_t kJournalRetryBytes = 4096;

ScanCounts ScanJournal(const JournalData& data, const std::function<void(const UsnRecord&)>& onRecord,
                       std::size_t chunkBytes = kJournalChunkBytes);

}  // namespace lorvane::journal
