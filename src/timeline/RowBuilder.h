#pragma once
// The second walk over $MFT: each record's details decoded and turned into
// rows, in record order, for one writer.
#include <cstdint>
#include <functional>
#include <vector>

#include "ntfs/Volume.h"
#include "timeline/EntryTree.h"
#include "timeline/Row.h"

namespace lorvane::timeline {

struct RowStats {
  std::uint64_t records = 0;  // base records that gave rows
  std::uint64_t rows = 0;
  std::uint64_t damaged = 0;  // records with an attribute left out
  std::uint64_t listsOutsideMft = 0;
  // The work of both walks over attribute lists: steps taken (see
  // RecordDetailsReader::ListSteps) and records read besides base records.
  std::uint64_t listSteps = 0;
  std::uint64_t extensionReads = 0;
};

RowStats BuildRows(const ntfs::Volume& volume, EntryTree& tree, RowWriter& writer,
                   const std::function<void(std::uint64_t, std::uint64_t)>& progress = {});

// Rows of one record grow with its names times its attributes: a hostile
// record (thousands of names and streams through its list) is cut here, and
// no work is done for the rows past it.
inline constexpr std::uint64_t kMaxRowsPerRecord = 1U << 16;

// Rows of one decoded record (the builder's step, open to the fuzzers and tests).
class RecordRows {
 public:
  RecordRows(EntryTree& tree, RowWriter& writer) : tree_(tree), writer_(writer) {}
  // Writes the rows of one base record; returns how many.
  std::uint64_t Write(const ntfs::RecordDetails& record);
  // [T] An in-use extension record of $MFT that holds a long name is listed
  // by fls as a file of its own (the body file's rows only); returns how many.
  std::uint64_t WriteExtension(const ntfs::RecordDetails& record);
  // Whether the last record's rows were cut at kMaxRowsPerRecord.
  [[nodiscard]] bool Cut() const noexcept { return written_ >= kMaxRowsPerRecord; }

 private:
  std::uint64_t WriteName(const ntfs::RecordDetails& record, const ntfs::FileNameDetails* name, char nameType,
                          bool extension = false);
  void CountLongNames(const ntfs::RecordDetails& record);
  std::uint64_t WriteDots(const ntfs::RecordDetails& record);
  // Hands the row on unless the record has given its most; 1 when handed.
  std::uint64_t Emit(const Row& row);

  EntryTree& tree_;
  RowWriter& writer_;
  std::u16string folder_;
  std::u16string listed_;
  const ntfs::FileNameDetails* times_ = nullptr;
  std::vector<const ntfs::FileNameDetails*> timesAttributes_;
  std::uint32_t links_ = 0;
  std::uint64_t written_ = 0;
  std::uint64_t pathSerial_ = 0;
};

}  // namespace lorvane::timeline
