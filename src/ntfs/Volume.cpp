#include "ntfs/Volume.h"

#include <algorithm>
#include <array>
#include <bit>
#include <map>

#include "base/LittleEndian.h"
#include "ntfs/Attributes.h"
#include "ntfs/FileByteSource.h"

namespace lorvane::ntfs {
namespace {

// Larger than any attribute list $MFT can need; a bigger size is corrupt and
// must not drive an allocation.
constexpr std::uint64_t kMaxMftAttributeList = 1U << 20;

std::uint64_t ClustersCovered(const std::vector<Extent>& extents) {
  return extents.empty() ? 0 : extents.back().vcn + extents.back().length;
}

std::string ReadText(const ReadStatus& status) {
  if (status.kind == ReadStatus::Kind::kPastEnd) {
    return "the image ends too early";
  }
  return NativeErrorText(status.nativeError);
}

}  // namespace

std::string Describe(const VolumeError& error) {
  switch (error.code) {
    case VolumeError::Code::kBootSectorUnreadable:
      return "cannot read the boot sector: " + ReadText(error.readStatus);
    case VolumeError::Code::kBadBootSector:
      return "not an NTFS volume: " + std::string(Describe(error.boot));
    case VolumeError::Code::kMftUnreadable:
      return "cannot read the master file table: " + ReadText(error.readStatus);
    case VolumeError::Code::kMftRecordCorrupt:
      return "the master file table's own record is corrupt: " + std::string(Describe(error.record));
    case VolumeError::Code::kMftNoData:
      return "the master file table's record has no data attribute";
    case VolumeError::Code::kMftBadRuns:
      return "the master file table's data runs are corrupt: " + std::string(Describe(error.runs));
    case VolumeError::Code::kMftBadAttributeList:
      return "the master file table's attribute list is corrupt";
    case VolumeError::Code::kMftIncomplete:
      return "the master file table's data runs do not cover its size";
    case VolumeError::Code::kMftMisplaced:
      return "the master file table's data runs do not start where the boot sector places it";
    case VolumeError::Code::kNotMftFile:
      if (error.readStatus.kind == ReadStatus::Kind::kPastEnd) {
        return "not a master file table: the file ends inside its first record";
      }
      return "not a master file table: it does not start with a file record (" + std::string(Describe(error.record)) +
             ")";
    case VolumeError::Code::kBadRecordSize:
      return "not a master file table: its first record gives no valid record size";
    case VolumeError::Code::kMftTooLarge:
      return "the master file table claims more bytes than the volume holds";
  }
  return "unreadable volume";
}

ReadStatus ReadThroughRuns(ByteSource& source, std::uint32_t bytesPerCluster, std::span<const Extent> extents,
                           std::uint64_t offset, std::span<std::byte> out) {
  if (offset > UINT64_MAX - out.size()) {
    return ReadStatus::PastEnd();
  }
  std::size_t done = 0;
  while (done < out.size()) {
    const std::uint64_t position = offset + done;
    const std::uint64_t vcn = position / bytesPerCluster;
    // The last extent starting at or before vcn.
    auto it = std::upper_bound(extents.begin(), extents.end(), vcn,
                               [](std::uint64_t v, const Extent& e) { return v < e.vcn; });
    if (it == extents.begin()) {
      return ReadStatus::PastEnd();
    }
    const Extent& extent = *--it;
    if (vcn - extent.vcn >= extent.length) {
      return ReadStatus::PastEnd();
    }
    // Counted in clusters first: a run too long for 64 bits of bytes must
    // not wrap to an empty piece and leave the loop where it is. Every piece
    // holds at least the rest of one cluster.
    const std::uint64_t clustersLeft = extent.length - (vcn - extent.vcn);
    const std::uint64_t intoCluster = position % bytesPerCluster;
    const std::uint64_t leftInExtent =
        clustersLeft > UINT64_MAX / bytesPerCluster ? UINT64_MAX : clustersLeft * bytesPerCluster - intoCluster;
    const std::size_t piece = static_cast<std::size_t>(std::min<std::uint64_t>(leftInExtent, out.size() - done));
    const std::span<std::byte> target = out.subspan(done, piece);
    if (extent.sparse) {
      std::fill(target.begin(), target.end(), std::byte{0});
    } else {
      // Real runs lie inside the volume, whose bytes fit in 64 bits.
      const std::uint64_t at = (extent.lcn + (vcn - extent.vcn)) * bytesPerCluster + intoCluster;
      const ReadStatus status = source.ReadAt(at, target);
      if (!status.ok()) {
        return status;
      }
    }
    done += piece;
  }
  return ReadStatus::Ok();
}

ReadStatus Volume::ReadMft(std::uint64_t offset, std::span<std::byte> out) const {
  return ReadThroughRuns(*source_, geometry_.bytesPerCluster, extents_, offset, out);
}

void Volume::WillNeedMft(std::uint64_t offset, std::uint64_t size) const {
  const std::uint64_t clusterBytes = geometry_.bytesPerCluster;
  auto it = std::upper_bound(extents_.begin(), extents_.end(), offset / clusterBytes,
                             [](std::uint64_t v, const Extent& e) { return v < e.vcn; });
  if (it == extents_.begin()) {
    return;
  }
  for (--it; it != extents_.end() && size > 0; ++it) {
    const std::uint64_t start = it->vcn * clusterBytes;
    const std::uint64_t bytes = it->length * clusterBytes;
    if (offset < start || offset - start >= bytes) {
      return;
    }
    const std::uint64_t piece = std::min(bytes - (offset - start), size);
    if (!it->sparse) {
      source_->WillNeed(it->lcn * clusterBytes + (offset - start), piece);
    }
    offset += piece;
    size -= piece;
  }
}

Result<RecordHeader, SkipReason> Volume::ReadRecord(std::uint64_t index, std::span<std::byte> out) const {
  const std::uint64_t size = geometry_.bytesPerRecord;
  if (out.size() != size || index >= recordCount_) {
    return Fail(SkipReason::kReadFailed);
  }
  if (const RecordSpan* hollow = FindSpan(hollow_, index)) {
    return Fail(hollow->reason);
  }
  if (!ReadMft(index * size, out).ok()) {
    return Fail(SkipReason::kReadFailed);
  }
  auto header = PrepareRecord(out);
  if (header && !header->IsAt(index)) {
    return Fail(SkipReason::kMisplaced);
  }
  return header;
}

// Finds where $MFT's data lies: record 0's runs, and when $MFT carries an
// attribute list, the runs held by its extension records, which are read
// through the runs already known.
class MftBootstrap {
 public:
  explicit MftBootstrap(Volume& volume) : volume_(volume), g_(volume.geometry_) {}

  std::optional<VolumeError> Run() {
    std::vector<std::byte> record(g_.bytesPerRecord);
    const ReadStatus status = volume_.source_->ReadAt(g_.mftOffset, record);
    if (!status.ok()) {
      return Error(VolumeError::Code::kMftUnreadable, status);
    }
    auto header = PrepareRecord(record);
    if (!header) {
      return RecordError(header.error());
    }
    if (!header->InUse() || header->IsExtension()) {
      return RecordError(SkipReason::kBadHeader);
    }
    if (!header->IsAt(0)) {
      return RecordError(SkipReason::kMisplaced);
    }
    ownReference_ = std::uint64_t{header->sequence} << 48;

    std::vector<std::byte> list;
    bool hasList = false;
    if (auto failed = ReadOwnAttributes(record, *header, nullptr, &list, &hasList)) {
      return failed;
    }
    if (auto misplaced = CheckFirstRun()) {
      return misplaced;
    }
    if (hasList) {
      if (auto failed = FollowList(list)) {
        return failed;
      }
    }
    return Finish();
  }

 private:
  struct Segment {
    NonResidentInfo info;
    std::vector<Extent> extents;
  };
  struct Pending {
    std::uint64_t record;
    std::uint16_t instance;
  };

  static VolumeError Error(VolumeError::Code code, ReadStatus status = {}) {
    VolumeError e;
    e.code = code;
    e.readStatus = status;
    return e;
  }
  static VolumeError RecordError(SkipReason reason) {
    VolumeError e = Error(VolumeError::Code::kMftRecordCorrupt);
    e.record = reason;
    return e;
  }
  static VolumeError RunsError(RunError reason) {
    VolumeError e = Error(VolumeError::Code::kMftBadRuns);
    e.runs = reason;
    return e;
  }

  // Takes the unnamed $DATA pieces of a record: all of them from record 0,
  // with its attribute list; from an extension record those whose instances
  // the list names (sorted), each of which must be there. The record is
  // walked once, however many pieces it holds.
  std::optional<VolumeError> ReadOwnAttributes(std::span<const std::byte> record, const RecordHeader& header,
                                               const std::vector<std::uint16_t>* instances,
                                               std::vector<std::byte>* list, bool* hasList) {
    AttributeWalker walker(record, header);
    AttributeView attr;
    std::size_t found = 0;
    for (;;) {
      const auto step = walker.Next(attr);
      if (step == AttributeWalker::Step::kEnd) {
        break;
      }
      if (step == AttributeWalker::Step::kCorrupt) {
        return RecordError(SkipReason::kBadAttribute);
      }
      ++volume_.listSteps_;
      if (attr.type == kAttrData && attr.nameLength == 0 &&
          (instances == nullptr || std::binary_search(instances->begin(), instances->end(), attr.instance))) {
        if (!attr.nonResident) {
          return Error(VolumeError::Code::kMftNoData);
        }
        Segment segment{attr.nonResidentInfo, {}};
        if (auto bad =
                DecodeRuns(segment.info.mappingPairs, segment.info.lowestVcn, g_.totalClusters, segment.extents)) {
          return RunsError(*bad);
        }
        if (!FitsInBytes(segment.extents, g_.bytesPerCluster)) {
          return RunsError(RunError::kOverflow);
        }
        segment.info.mappingPairs = {};
        if (auto failed = Add(std::move(segment))) {
          return failed;
        }
        ++found;
      } else if (attr.type == kAttrAttributeList && list != nullptr) {
        *hasList = true;
        if (auto failed = ReadList(attr, *list)) {
          return failed;
        }
      }
    }
    if (instances == nullptr) {
      return found == 0 ? std::optional(Error(VolumeError::Code::kMftNoData)) : std::nullopt;
    }
    if (found != instances->size()) {
      return Error(VolumeError::Code::kMftBadAttributeList);
    }
    return std::nullopt;
  }

  std::optional<VolumeError> ReadList(const AttributeView& attr, std::vector<std::byte>& list) {
    if (!attr.nonResident) {
      list.assign(attr.value.begin(), attr.value.end());
      return std::nullopt;
    }
    const NonResidentInfo& info = attr.nonResidentInfo;
    if (info.dataSize > kMaxMftAttributeList || info.lowestVcn != 0) {
      return Error(VolumeError::Code::kMftBadAttributeList);
    }
    std::vector<Extent> extents;
    if (auto bad = DecodeRuns(info.mappingPairs, 0, g_.totalClusters, extents)) {
      return RunsError(*bad);
    }
    // An attribute list is never sparse; zeros where it should be would
    // only be read to be found corrupt.
    if (std::any_of(extents.begin(), extents.end(), [](const Extent& e) { return e.sparse; })) {
      return Error(VolumeError::Code::kMftBadAttributeList);
    }
    list.resize(static_cast<std::size_t>(info.dataSize));
    const ReadStatus status = ReadThroughRuns(*volume_.source_, g_.bytesPerCluster, extents, 0, list);
    if (status.kind == ReadStatus::Kind::kPastEnd) {
      return Error(VolumeError::Code::kMftBadAttributeList);
    }
    if (!status.ok()) {
      return Error(VolumeError::Code::kMftUnreadable, status);
    }
    return std::nullopt;
  }

  // Keeps a piece by its first VCN and joins to the readable part every
  // piece that now follows on from it without a gap: each piece is joined
  // once, so a list of many pieces costs no more than its length.
  std::optional<VolumeError> Add(Segment segment) {
    const std::uint64_t first = segment.info.lowestVcn;
    if (!segments_.emplace(first, std::move(segment)).second) {
      return Error(VolumeError::Code::kMftIncomplete);  // two pieces claim the same clusters
    }
    for (;;) {
      const std::uint64_t end = ClustersCovered(readable_);
      const auto next = segments_.find(end);
      if (next == segments_.end() || next->second.extents.empty() || next->second.extents.front().vcn != end) {
        return std::nullopt;
      }
      ++volume_.listSteps_;
      for (const Extent& extent : next->second.extents) {
        hollow_.Add(extent);
        readable_.push_back(extent);
      }
    }
  }

  // The boot sector says where record 0 lies; $MFT's data must start there.
  // Runs that start elsewhere would make every record read from other data:
  // an empty listing with the whole table counted as damaged.
  std::optional<VolumeError> CheckFirstRun() const {
    const auto first = segments_.find(0);
    if (first == segments_.end() || first->second.extents.empty()) {
      return std::nullopt;  // no piece at VCN 0: Finish names the gap
    }
    const Extent& run = first->second.extents.front();
    if (run.sparse || run.lcn != g_.mftCluster) {
      return Error(VolumeError::Code::kMftMisplaced);
    }
    return std::nullopt;
  }

  // Reads the extension records the list names in the order of their
  // record numbers. The readable part of $MFT only grows from its start, so
  // when one record lies past it, so do all later ones: one pass settles the
  // list, however its entries are ordered.
  std::optional<VolumeError> FollowList(std::span<const std::byte> list) {
    std::vector<Pending> pending;
    AttributeListWalker walker(list);
    AttributeListEntry entry;
    for (;;) {
      const auto step = walker.Next(entry);
      if (step == AttributeListWalker::Step::kEnd) {
        break;
      }
      if (step == AttributeListWalker::Step::kCorrupt) {
        return Error(VolumeError::Code::kMftBadAttributeList);
      }
      ++volume_.listSteps_;
      const std::uint64_t index = entry.segmentReference & 0xFFFFFFFFFFFFULL;
      if (entry.type == kAttrData && entry.nameLength == 0 && index != 0) {
        pending.push_back({index, entry.instance});
      }
    }
    std::sort(pending.begin(), pending.end(), [](const Pending& a, const Pending& b) {
      return a.record != b.record ? a.record < b.record : a.instance < b.instance;
    });
    std::vector<std::byte> record(g_.bytesPerRecord);
    std::vector<std::uint16_t> instances;
    for (std::size_t first = 0; first < pending.size();) {
      // The entries naming this record, by instance; one twice is corrupt.
      const std::uint64_t index = pending[first].record;
      instances.clear();
      std::size_t next = first;
      for (; next < pending.size() && pending[next].record == index; ++next) {
        ++volume_.listSteps_;
        if (!instances.empty() && instances.back() == pending[next].instance) {
          return Error(VolumeError::Code::kMftBadAttributeList);
        }
        instances.push_back(pending[next].instance);
      }
      first = next;
      if (index >= ClustersCovered(readable_) * g_.bytesPerCluster / g_.bytesPerRecord) {
        return Error(VolumeError::Code::kMftIncomplete);
      }
      // A record in a sparse or repeated run of $MFT is no record of its own.
      if (hollow_.Find(index) != nullptr) {
        return Error(VolumeError::Code::kMftBadAttributeList);
      }
      const ReadStatus status =
          ReadThroughRuns(*volume_.source_, g_.bytesPerCluster, readable_, index * g_.bytesPerRecord, record);
      if (!status.ok()) {
        return Error(VolumeError::Code::kMftUnreadable, status);
      }
      auto header = PrepareRecord(record);
      if (!header) {
        return RecordError(header.error());
      }
      // The whole reference, sequence included: an extension record of
      // $MFT points back at record 0 with its sequence number.
      if (!header->InUse() || header->baseReference != ownReference_ || !header->IsAt(index)) {
        return Error(VolumeError::Code::kMftBadAttributeList);
      }
      if (auto failed = ReadOwnAttributes(record, *header, &instances, nullptr, nullptr)) {
        return failed;
      }
    }
    return std::nullopt;
  }

  std::optional<VolumeError> Finish() {
    std::vector<Extent> extents;
    for (const auto& [lowestVcn, s] : segments_) {
      const std::uint64_t end = ClustersCovered(s.extents);
      if (lowestVcn != ClustersCovered(extents) || s.info.highestVcn == UINT64_MAX || end != s.info.highestVcn + 1 ||
          (s.extents.empty() ? true : s.extents.front().vcn != lowestVcn)) {
        return Error(VolumeError::Code::kMftIncomplete);
      }
      extents.insert(extents.end(), s.extents.begin(), s.extents.end());
    }
    if (segments_.empty()) {
      return Error(VolumeError::Code::kMftIncomplete);
    }
    const NonResidentInfo& first = segments_.begin()->second.info;
    const std::uint64_t covered = ClustersCovered(extents);
    if (first.initializedSize > first.dataSize || first.dataSize > first.allocatedSize ||
        covered > UINT64_MAX / g_.bytesPerCluster || first.dataSize > covered * g_.bytesPerCluster) {
      return Error(VolumeError::Code::kMftIncomplete);
    }
    // No volume holds more of $MFT than its own size; the boot sector's
    // size fits in 64 bits of bytes.
    if (first.dataSize > g_.totalClusters * g_.bytesPerCluster) {
      return Error(VolumeError::Code::kMftTooLarge);
    }
    HollowRecords hollow(g_.bytesPerCluster, g_.bytesPerRecord);
    for (const Extent& extent : extents) {
      hollow.Add(extent);
    }
    volume_.hollow_ = hollow.Spans();
    volume_.extents_ = std::move(extents);
    volume_.recordCount_ = first.initializedSize / g_.bytesPerRecord;
    return std::nullopt;
  }

  Volume& volume_;
  const Geometry& g_;
  std::uint64_t ownReference_ = 0;
  std::map<std::uint64_t, Segment> segments_;                    // by first VCN
  std::vector<Extent> readable_;                                 // the pieces that follow on from VCN 0 without a gap
  HollowRecords hollow_{g_.bytesPerCluster, g_.bytesPerRecord};  // of readable_
};

namespace {

// The first offset the source cannot read, found with single-byte reads; the
// claimed size when the source reaches that far. A failing read that is not
// past the end (a bad sector) does not end the source.
std::uint64_t SourceEnd(ByteSource& source, std::uint64_t claimed) {
  std::array<std::byte, 1> probe{};
  const auto pastEnd = [&](std::uint64_t offset) {
    return source.ReadAt(offset, probe).kind == ReadStatus::Kind::kPastEnd;
  };
  if (claimed == 0 || !pastEnd(claimed - 1)) {
    return claimed;
  }
  std::uint64_t readable = 0;  // the boot sector was read
  std::uint64_t past = claimed - 1;
  while (past - readable > 1) {
    const std::uint64_t middle = readable + (past - readable) / 2;
    (pastEnd(middle) ? past : readable) = middle;
  }
  return past;
}

// The records up to the last one whose bytes start before the source's end;
// all later ones lie past it, in whichever extent they are.
std::uint64_t Reachable(const std::vector<Extent>& extents, const Geometry& g, std::uint64_t recordCount,
                        std::uint64_t sourceEnd) {
  std::uint64_t reach = 0;  // bytes of $MFT's data, from its start
  for (const Extent& e : extents) {
    const std::uint64_t start = e.lcn * g.bytesPerCluster;
    if (e.sparse || start < sourceEnd) {
      const std::uint64_t bytes =
          e.sparse ? e.length * g.bytesPerCluster : std::min(e.length * g.bytesPerCluster, sourceEnd - start);
      reach = std::max(reach, e.vcn * g.bytesPerCluster + bytes);
    }
  }
  return std::min(recordCount, reach / g.bytesPerRecord + (reach % g.bytesPerRecord != 0 ? 1 : 0));
}

}  // namespace

Result<Volume, VolumeError> Volume::Open(ByteSource& source) {
  std::array<std::byte, kBootSectorBytes> boot{};
  const ReadStatus status = source.ReadAt(0, boot);
  if (!status.ok()) {
    VolumeError e;
    e.code = VolumeError::Code::kBootSectorUnreadable;
    e.readStatus = status;
    return Fail(e);
  }
  auto geometry = ParseBootSector(boot);
  if (!geometry) {
    VolumeError e;
    e.code = VolumeError::Code::kBadBootSector;
    e.boot = geometry.error();
    return Fail(e);
  }
  Volume volume(source, *geometry);
  MftBootstrap bootstrap(volume);
  if (auto failed = bootstrap.Run()) {
    return Fail(*failed);
  }
  const Geometry& g = volume.geometry_;
  const std::uint64_t claimed =
      g.totalClusters > UINT64_MAX / g.bytesPerCluster ? UINT64_MAX : g.totalClusters * g.bytesPerCluster;
  volume.reachableRecords_ = Reachable(volume.extents_, g, volume.recordCount_, SourceEnd(source, claimed));
  return volume;
}

namespace {

// $MFT's data size and initialized size, from the piece at VCN 0 of its
// unnamed $DATA in record 0.
std::optional<NonResidentInfo> FirstDataPiece(std::span<const std::byte> record, const RecordHeader& header) {
  AttributeWalker walker(record, header);
  AttributeView attr;
  while (walker.Next(attr) == AttributeWalker::Step::kAttribute) {
    if (attr.type == kAttrData && attr.nameLength == 0 && attr.nonResident && attr.nonResidentInfo.lowestVcn == 0) {
      return attr.nonResidentInfo;
    }
  }
  return std::nullopt;
}

VolumeError MftFileError(VolumeError::Code code, ReadStatus status = {}, SkipReason record = SkipReason::kBadHeader) {
  VolumeError e;
  e.code = code;
  e.readStatus = status;
  e.record = record;
  return e;
}

}  // namespace

Result<Volume, VolumeError> Volume::OpenMftFile(ByteSource& source) {
  // Record 0's header tells the record size twice: its allocated size, and
  // the length of its update sequence (one entry per 512 bytes, plus one).
  std::array<std::byte, kFixupStride> head{};
  ReadStatus status = source.ReadAt(0, head);
  if (status.kind == ReadStatus::Kind::kError) {
    return Fail(MftFileError(VolumeError::Code::kMftUnreadable, status));
  }
  if (!status.ok()) {
    return Fail(MftFileError(VolumeError::Code::kNotMftFile, status));
  }
  if (const auto bad = CheckSignature(head)) {
    return Fail(MftFileError(VolumeError::Code::kNotMftFile, {}, *bad));
  }
  constexpr std::size_t kAllocatedSize = 0x1C;
  constexpr std::size_t kUsaCount = 0x06;
  const auto size = LoadLE<std::uint32_t>(head.data() + kAllocatedSize);
  const auto usaCount = LoadLE<std::uint16_t>(head.data() + kUsaCount);
  if (!std::has_single_bit(size) || size < kMinRecordBytes || size > kMaxRecordBytes ||
      usaCount != size / kFixupStride + 1) {
    return Fail(MftFileError(VolumeError::Code::kBadRecordSize));
  }
  std::vector<std::byte> record(size);
  status = source.ReadAt(0, record);
  if (!status.ok()) {
    return Fail(MftFileError(
        status.kind == ReadStatus::Kind::kError ? VolumeError::Code::kMftUnreadable : VolumeError::Code::kNotMftFile,
        status));
  }
  const auto header = PrepareRecord(record);
  if (!header || !header->InUse() || header->IsExtension()) {
    return Fail(
        MftFileError(VolumeError::Code::kMftRecordCorrupt, {}, header ? SkipReason::kBadHeader : header.error()));
  }
  const auto data = FirstDataPiece(record, *header);
  if (!data) {
    return Fail(MftFileError(VolumeError::Code::kMftNoData));
  }
  if (data->initializedSize > data->dataSize || data->dataSize > data->allocatedSize) {
    return Fail(MftFileError(VolumeError::Code::kMftIncomplete));
  }

  // One record per made-up cluster, all in one run from the file's start.
  const std::uint64_t records = data->initializedSize / size;
  Geometry g;
  g.bytesPerSector = kFixupStride;
  g.bytesPerCluster = size;
  g.bytesPerRecord = size;
  g.totalClusters = std::max<std::uint64_t>(records, 1);
  g.totalSectors = g.totalClusters * (size / kFixupStride);
  Volume volume(source, g);
  volume.holdsVolume_ = false;
  volume.recordCount_ = records;
  if (records != 0) {
    volume.extents_.push_back(Extent{0, 0, records, false});
  }
  volume.reachableRecords_ = Reachable(volume.extents_, g, records, SourceEnd(source, records * size));
  return volume;
}

}  // namespace lorvane::ntfs
