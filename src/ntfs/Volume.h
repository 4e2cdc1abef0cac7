#pragma once
// An opened NTFS volume: its geometry and where the master file table lies.
// Opening reads the boot sector and $MFT's own record (with its extension
// records when $MFT is fragmented enough to need an attribute list); after
// that any range of $MFT can be read by position. A $MFT file copied off a
// volume opens as a volume too, one that holds nothing but $MFT's data.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "ntfs/BootSector.h"
#include "ntfs/ByteSource.h"
#include "ntfs/DataRuns.h"
#include "ntfs/FileRecord.h"
#include "ntfs/HollowRecords.h"
#include "ntfs/Result.h"

namespace lorvane::ntfs {

struct VolumeError {
  enum class Code {
    kBootSectorUnreadable,  // readStatus says why
    kBadBootSector,         // boot says why
    kMftUnreadable,         // readStatus says why
    kMftRecordCorrupt,      // record says why
    kMftNoData,             // $MFT has no non-resident unnamed $DATA
    kMftBadRuns,            // runs says why
    kMftBadAttributeList,
    kMftIncomplete,  // $DATA's pieces leave gaps or do not cover its size
    kMftMisplaced,   // $DATA's first run is not where the boot sector puts $MFT
    kNotMftFile,     // a $MFT file that does not start with a whole record: record says why
    kBadRecordSize,  // a $MFT file whose first record gives no valid record size
    kMftTooLarge,    // $DATA claims more bytes than the whole volume holds
  };
  Code code = Code::kBadBootSector;
  BootError boot = BootError::kNoSignature;
  SkipReason record = SkipReason::kBadHeader;
  RunError runs = RunError::kOverflow;
  ReadStatus readStatus;
};

// One line naming the cause, for people.
std::string Describe(const VolumeError& error);

class Volume {
 public:
  static Result<Volume, VolumeError> Open(ByteSource& source);

  // Opens the bytes of a $MFT file copied off a volume ($MFT's data, record 0
  // first) with no volume around them. The record size comes from the first
  // record; the geometry is made up so that the file is $MFT's one run.
  static Result<Volume, VolumeError> OpenMftFile(ByteSource& source);

  // False for a $MFT file: only $MFT's data is at hand, and clusters outside
  // it (those of an attribute list kept outside its record) cannot be read.
  [[nodiscard]] bool HoldsVolume() const noexcept { return holdsVolume_; }

  [[nodiscard]] const Geometry& geometry() const noexcept { return geometry_; }
  [[nodiscard]] ByteSource& source() const noexcept { return *source_; }
  // Records that hold data: those below both $MFT's data and initialized size.
  [[nodiscard]] std::uint64_t RecordCount() const noexcept { return recordCount_; }
  // Records below this may be read; those from here to RecordCount() lie
  // wholly past the end of the source (an image cut short, or a table that
  // claims more than the source holds) and are never tried one by one.
  [[nodiscard]] std::uint64_t ReachableRecords() const noexcept { return reachableRecords_; }
  [[nodiscard]] const std::vector<Extent>& MftExtents() const noexcept { return extents_; }
  // Records that hold nothing of their own (in a sparse run of $MFT, or in a
  // run that maps clusters an earlier one maps): counted, never read.
  [[nodiscard]] const std::vector<RecordSpan>& HollowSpans() const noexcept { return hollow_; }
  // The steps opening took over $MFT's own records and attribute list: one
  // per list entry looked at, per attribute of the records read and per
  // piece of $DATA joined. It grows with the list, never with its square,
  // however hostile the list; the tests hold it to that.
  [[nodiscard]] std::uint64_t ListSteps() const noexcept { return listSteps_; }

  // Reads bytes of $MFT's data from offset on; sparse runs read as zero.
  [[nodiscard]] ReadStatus ReadMft(std::uint64_t offset, std::span<std::byte> out) const;

  // Tells the source which bytes of $MFT's data, from offset on, will be
  // read next, run by run, so it can fetch them ahead of the reads.
  void WillNeedMft(std::uint64_t offset, std::uint64_t size) const;

  // Reads record index into out (bytesPerRecord bytes) and prepares it:
  // signature, fix-ups, header.
  [[nodiscard]] Result<RecordHeader, SkipReason> ReadRecord(std::uint64_t index, std::span<std::byte> out) const;

 private:
  Volume(ByteSource& source, const Geometry& geometry) : source_(&source), geometry_(geometry) {}

  ByteSource* source_;
  Geometry geometry_;
  std::vector<Extent> extents_;
  std::vector<RecordSpan> hollow_;
  std::uint64_t recordCount_ = 0;
  std::uint64_t reachableRecords_ = 0;
  std::uint64_t listSteps_ = 0;
  bool holdsVolume_ = true;

  friend class MftBootstrap;
};

// Reads bytes of a non-resident attribute through its runs; sparse runs read
// as zero. Bytes past the runs, or past 64 bits of bytes, are kPastEnd.
ReadStatus ReadThroughRuns(ByteSource& source, std::uint32_t bytesPerCluster, std::span<const Extent> extents,
                           std::uint64_t offset, std::span<std::byte> out);

}  // namespace lorvane::ntfs
