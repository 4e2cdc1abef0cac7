/*
 * Drives ScanJournal over journals built in memory and checks which records it hands on and what
 * it counts as skipped or unreadable. MemoryJournal supplies the bytes through the read callback
 * and can make chosen stretches fail, while Scan gathers the USNs and the counts. Many cases
 * repeat with several chunk sizes, because the result must not depend on where one read ends and
 * the next begins.
 */
#include "journal/JournalScan.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>

#include "support/UsnBuilder.h"

namespace lorvane::journal {
namespace {

using testing::Append;
using testing::Bytes;
using testing::Ref;

// $J in memory; reads inside bad fail, and every read is noted.
struct MemoryJournal {
  Bytes bytes;
  std::vector<ByteRange> bad;
  std::vector<ByteRange> reads;

  // The read callback captures this, so the MemoryJournal must stay in place and outlive the
  // JournalData. Without ranges, the whole of bytes is one range.
  JournalData Data(std::vector<ByteRange> ranges = {}) {
    JournalData data;
    data.ranges = ranges.empty() ? std::vector<ByteRange>{{0, bytes.size()}} : std::move(ranges);
    data.read = [this](std::uint64_t offset, std::span<std::byte> out) {
      // Noted before the checks, so that failed reads appear in the list too.
      reads.push_back({offset, offset + out.size()});
      if (offset + out.size() > bytes.size()) {
        return ntfs::ReadStatus::PastEnd();
      }
      for (const ByteRange& b : bad) {
        // Half-open ranges overlap if each starts before the other ends. One bad byte fails the
        // whole read, as a device would.
        if (offset < b.end && b.begin < offset + out.size()) {
          return ntfs::ReadStatus::Error(5);
        }
      }
      std::memcpy(out.data(), bytes.data() + static_cast<std::size_t>(offset), out.size());
      return ntfs::ReadStatus::Ok();
    };
    return data;
  }
};

struct Listed {
  ScanCounts counts;
  std::vector<std::int64_t> usns;
};

Listed Scan(const JournalData& data, std::size_t chunk = kJournalChunkBytes) {
  Listed listed;
  listed.counts = ScanJournal(
      data, [&](const UsnRecord& r) { listed.usns.push_back(r.usn); }, chunk);
  return listed;
}

// The USN serves as a label here: it need not match the record's offset, and the scan is expected
// to accept that. With the default name a record takes 80 bytes, 60 of header and 16 of name
// rounded up to a multiple of 8.
Bytes Record(std::int64_t usn, std::u16string_view name = u"file.txt") {
  return testing::UsnV2({Ref(64 + static_cast<std::uint64_t>(usn % 7), 1), testing::kRootRef, name, usn});
}

#ifdef LORVANE_JOURNAL_SAMPLE
TEST(JournalScan, ReadsTheRealJournalPieceWithItsPageTails) {
  std::ifstream in(LORVANE_JOURNAL_SAMPLE, std::ios::binary);
  MemoryJournal j;
  for (std::istreambuf_iterator<char> it(in), end; it != end; ++it) {
    j.bytes.push_back(static_cast<std::byte>(*it));
  }
  ASSERT_EQ(j.bytes.size(), 21429U);
  for (const std::size_t chunk : {std::size_t{4096}, std::size_t{4104}, kJournalChunkBytes}) {
    const Listed listed = Scan(j.Data(), chunk);
    EXPECT_EQ(listed.counts.records, 208U) << chunk;
    EXPECT_EQ(listed.counts.skippedBytes, 0U) << chunk;
    ASSERT_EQ(listed.usns.size(), 208U);
    EXPECT_EQ(listed.usns.front(), 312568880);
    EXPECT_EQ(listed.usns.back(), 312590184);
    EXPECT_TRUE(std::is_sorted(listed.usns.begin(), listed.usns.end()));
  }
}
#endif

TEST(JournalScan, SkipsZerosUncountedAndStepsOverGarbageToTheNextRecord) {
  struct Case {
    const char* what;
    Bytes filler;
    std::uint64_t skipped;
  };
  Bytes plausibleButCut = Record(99);
  // The header still claims 80 bytes while only 40 are there. Stepping by the claimed length would
  // land inside the next record and lose it.
  plausibleButCut.resize(40);  // a header whose record is not there
  Bytes badLength = Record(98);
  // 84 is no multiple of 8.
  testing::Put<std::uint32_t>(badLength, 0, 84);
  // Each filler is a multiple of 8 bytes long, so the records after it stay on 8-byte boundaries.
  // The zeros fill the first page: 80 + 4016 = 4096, where the second record starts.
  const Case cases[] = {
      {"page tail of zeros", Bytes(4096 - 80), 0},
      {"text", Bytes(24, std::byte{'x'}), 24},
      {"a record's first half", plausibleButCut, 40},
      {"a record with a bad length", badLength, badLength.size()},
      {"zeros then garbage",
       [] {
         // 64 zero bytes, then 8 of 0xFF: only the last 8 count as skipped.
         Bytes b(64);
         b.resize(72, std::byte{0xFF});
         return b;
       }(),
       8},
  };
  for (const Case& c : cases) {
    MemoryJournal j;
    Append(j.bytes, Record(1));
    Append(j.bytes, c.filler);
    Append(j.bytes, Record(2));
    Append(j.bytes, Record(3));
    for (const std::size_t chunk : {std::size_t{4096}, kJournalChunkBytes}) {
      const Listed listed = Scan(j.Data(), chunk);
      EXPECT_EQ(listed.usns, (std::vector<std::int64_t>{1, 2, 3})) << c.what << " " << chunk;
      EXPECT_EQ(listed.counts.skippedBytes, c.skipped) << c.what << " " << chunk;
    }
  }
}

TEST(JournalScan, FindsRecordsCrossingEveryReadBoundary) {
  MemoryJournal j;
  for (int i = 0; i < 300; ++i) {
    Append(j.bytes, Record(i, std::u16string(static_cast<std::size_t>(1 + i % 40), u'n')));
  }
  // The name lengths of 1 to 40 make records of 64 to 144 bytes. Sixteen chunk sizes, 8 bytes
  // apart, move the read boundaries through them, so headers and names both get split.
  for (std::size_t chunk = 4096; chunk < 4096 + 128; chunk += 8) {
    const Listed listed = Scan(j.Data(), chunk);
    ASSERT_EQ(listed.usns.size(), 300U) << chunk;
    EXPECT_EQ(listed.counts.skippedBytes, 0U);
  }
}

TEST(JournalScan, NeverReadsOutsideTheRangesAndCountsAFailedStretch) {
  MemoryJournal j;
  j.bytes.resize(1 << 16);  // the sparse start, never read
  const std::size_t start = j.bytes.size();
  for (int i = 0; i < 400; ++i) {
    Append(j.bytes, Record(static_cast<std::int64_t>(start) + i));
  }
  j.bad.push_back({start + 8192, start + 8192 + 100});
  const Listed listed = Scan(j.Data({{start, j.bytes.size()}}), 16384);
  // The list includes failed reads and any retries, so those are held to the range as well.
  for (const ByteRange& read : j.reads) {
    EXPECT_GE(read.begin, start);
  }
  EXPECT_EQ(listed.counts.failedReads, 1U);
  // Only 100 bytes are bad and the chunk is 16384, yet the loss is one page of 4096: a failed read
  // must not cost the whole chunk.
  EXPECT_EQ(listed.counts.unreadableBytes, 4096U);
  // The records whose bytes lie in the lost page are gone, and so is the
  // one cut by its start; those after it are found again.
  EXPECT_GE(listed.usns.size(), 400U - 4096 / 80 - 2);
  // The lost page spans 8192 to 12288 past start. Record 102 straddles its beginning and record
  // 153 its end, so 52 records go and 348 remain, just above the bound of 400 - 51 - 2 = 347.
  EXPECT_LT(listed.usns.size(), 400U);
  EXPECT_EQ(listed.usns.back(), static_cast<std::int64_t>(start) + 399);
  EXPECT_TRUE(std::is_sorted(listed.usns.begin(), listed.usns.end()));
}

TEST(JournalScan, CountsACutOffTailAndAJournalOfGarbageEnds) {
  MemoryJournal j;
  Append(j.bytes, Record(1));
  Bytes cut = Record(2);
  cut.resize(44);
  Append(j.bytes, cut);
  Listed listed = Scan(j.Data());
  EXPECT_EQ(listed.usns, (std::vector<std::int64_t>{1}));
  EXPECT_EQ(listed.counts.skippedBytes, 44U);

  MemoryJournal noise;
  for (std::size_t i = 0; i < 100000; ++i) {
    // Fixed arithmetic instead of a random source, so that repeated runs scan the same bytes.
    noise.bytes.push_back(static_cast<std::byte>((i * 2654435761U) >> 13));
  }
  listed = Scan(noise.Data(), 4096);
  EXPECT_LE(listed.counts.skippedBytes, noise.bytes.size());
  // A record takes at least 64 bytes, the 60-byte header rounded up to a multiple of 8, so more
  // records than this would mean that some overlap.
  EXPECT_LE(listed.counts.records * 64, noise.bytes.size());
}

}  // namespace
}  // namespace lorvane::journal
