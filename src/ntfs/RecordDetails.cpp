#include "ntfs/RecordDetails.h"

#include <algorithm>

#include "base/LittleEndian.h"
#include "ntfs/Attributes.h"
#include "ntfs/MftEnumerator.h"

namespace lorvane::ntfs {
namespace {

// The same bounds the enumeration keeps against hostile lists.
constexpr std::uint64_t kMaxAttributeList = 1U << 20;
constexpr std::size_t kMaxExtensionReads = 4096;

constexpr std::size_t kNameOffsetField = 0x0A;

StandardTimes ReadTimes(const std::byte* at) {
  StandardTimes times;
  times.created = LoadLE<std::uint64_t>(at);
  times.modified = LoadLE<std::uint64_t>(at + 0x08);
  times.changed = LoadLE<std::uint64_t>(at + 0x10);
  times.accessed = LoadLE<std::uint64_t>(at + 0x18);
  return times;
}

std::optional<StandardDetails> ParseStandard(const AttributeView& attr) {
  constexpr std::size_t kShortForm = 48;
  constexpr std::size_t kLongForm = 72;
  if (attr.nonResident || attr.value.size() < kShortForm) {
    return std::nullopt;
  }
  const std::byte* value = attr.value.data();
  StandardDetails si;
  si.times = ReadTimes(value);
  si.flags = LoadLE<std::uint32_t>(value + 0x20);
  si.instance = attr.instance;
  if (attr.value.size() >= kLongForm) {
    si.ownerId = LoadLE<std::uint32_t>(value + 0x30);
    si.securityId = LoadLE<std::uint32_t>(value + 0x34);
    si.usn = LoadLE<std::uint64_t>(value + 0x40);
  }
  return si;
}

std::optional<FileNameDetails> ParseName(const AttributeView& attr) {
  const auto view = attr.nonResident ? std::nullopt : ParseFileName(attr.value);
  if (!view) {
    return std::nullopt;
  }
  const std::byte* value = attr.value.data();
  FileNameDetails name;
  name.parentReference = view->parentReference;
  name.nameSpace = view->nameSpace;
  name.instance = attr.instance;
  name.valueLength = static_cast<std::uint32_t>(attr.value.size());
  name.times = ReadTimes(value + 0x08);
  name.allocatedSize = LoadLE<std::uint64_t>(value + 0x28);
  name.dataSize = LoadLE<std::uint64_t>(value + 0x30);
  name.flags = LoadLE<std::uint32_t>(value + 0x38);
  AssignName(view->name, name.name);
  return name;
}

// The attribute's own name; the walker has checked that it lies inside.
void AttributeName(const AttributeView& attr, std::u16string& out) {
  if (attr.nameLength == 0) {
    out.clear();
    return;
  }
  const std::size_t offset = LoadLE<std::uint16_t>(attr.bytes.data() + kNameOffsetField);
  AssignName(attr.bytes.subspan(offset, 2U * attr.nameLength), out);
}

// [D] An attribute keeps the id (instance) its record gives it, also in a
// file with an attribute list, where fls numbers attributes by the list.
std::optional<StreamDetails> ParseStream(const AttributeView& attr) {
  StreamDetails stream;
  stream.type = attr.type;
  stream.instance = attr.instance;
  stream.resident = !attr.nonResident;
  if (attr.nonResident) {
    // Later pieces of a stream spread over records carry no sizes.
    if (attr.type != kAttrData || attr.nonResidentInfo.lowestVcn != 0) {
      return std::nullopt;
    }
    stream.size = attr.nonResidentInfo.dataSize;
    stream.allocatedSize = attr.nonResidentInfo.allocatedSize;
  } else {
    stream.size = attr.value.size();
    stream.allocatedSize = (attr.value.size() + 7) & ~std::uint64_t{7};
  }
  AttributeName(attr, stream.name);
  return stream;
}

}  // namespace

RecordDetailsReader::RecordDetailsReader(const Volume& volume)
    : volume_(volume), extension_(volume.geometry().bytesPerRecord) {}

void RecordDetailsReader::Decode(std::uint64_t index, std::span<const std::byte> record, const RecordHeader& header,
                                 RecordDetails& out) {
  out.index = index;
  out.sequence = header.sequence;
  out.flags = header.flags;
  out.standard.reset();
  out.names.clear();
  out.streams.clear();
  out.damaged = false;
  out.listOutsideMft = false;
  TakeAttributes(record, header, out, false);
}

RecordDetailsReader::ListLoad RecordDetailsReader::LoadList(const AttributeView& list,
                                                            std::span<const std::byte>& bytes) {
  if (!list.nonResident) {
    bytes = list.value;
    return ListLoad::kLoaded;
  }
  if (!volume_.HoldsVolume()) {
    return ListLoad::kOutsideMft;
  }
  const NonResidentInfo& info = list.nonResidentInfo;
  if (info.lowestVcn != 0 || info.dataSize > kMaxAttributeList) {
    return ListLoad::kCorrupt;
  }
  listExtents_.clear();
  const Geometry& g = volume_.geometry();
  if (DecodeRuns(info.mappingPairs, 0, g.totalClusters, listExtents_)) {
    return ListLoad::kCorrupt;
  }
  listBuffer_.resize(static_cast<std::size_t>(info.dataSize));
  if (!ReadThroughRuns(volume_.source(), g.bytesPerCluster, listExtents_, 0, listBuffer_).ok()) {
    return ListLoad::kCorrupt;
  }
  bytes = listBuffer_;
  return ListLoad::kLoaded;
}

// [U] The records the list names are read in the order it first names them,
// each once, and all their attributes taken there: the order in which the
// names are met decides which one's times the body file shows.
void RecordDetailsReader::FollowList(const AttributeView& list, const RecordHeader& header, RecordDetails& out) {
  std::span<const std::byte> bytes;
  switch (LoadList(list, bytes)) {
    case ListLoad::kLoaded:
      break;
    case ListLoad::kCorrupt:
      out.damaged = true;
      return;
    case ListLoad::kOutsideMft:
      out.listOutsideMft = true;
      return;
  }
  segments_.clear();
  AttributeListWalker walker(bytes);
  AttributeListEntry item;
  for (;;) {
    const auto step = walker.Next(item);
    if (step == AttributeListWalker::Step::kCorrupt) {
      out.damaged = true;
      break;
    }
    if (step == AttributeListWalker::Step::kEnd) {
      break;
    }
    const std::uint64_t segment = item.segmentReference & kRecordIndexMask;
    if (segment == out.index || std::find(segments_.begin(), segments_.end(), segment) != segments_.end()) {
      continue;
    }
    if (segments_.size() >= kMaxExtensionReads) {
      out.damaged = true;
      break;
    }
    segments_.push_back(segment);
  }
  // Copied: the list may lie in listBuffer_, which the loop below leaves
  // alone, but segments_ is all it needs.
  for (const std::uint64_t segment : segments_) {
    if (segment >= volume_.RecordCount()) {
      out.damaged = true;
      continue;
    }
    ++extensionReads_;
    const auto got = volume_.ReadRecord(segment, extension_);
    // A record of another file, or one whose state differs from the base
    // record's, is not this file's: the list is stale or hostile.
    if (!got || got->InUse() != header.InUse() || (got->baseReference & kRecordIndexMask) != out.index ||
        (header.InUse() && got->baseReference != out.Reference())) {
      out.damaged = true;
      continue;
    }
    TakeAttributes(extension_, *got, out, true);
  }
}

void RecordDetailsReader::TakeAttributes(std::span<const std::byte> record, const RecordHeader& header,
                                         RecordDetails& out, bool skipList) {
  AttributeWalker walker(record, header);
  AttributeView attr;
  bool listTaken = skipList;
  for (;;) {
    const auto step = walker.Next(attr);
    if (step == AttributeWalker::Step::kEnd) {
      return;
    }
    if (step == AttributeWalker::Step::kCorrupt) {
      out.damaged = true;
      return;
    }
    switch (attr.type) {
      case kAttrStandardInformation:
        if (!out.standard) {
          out.standard = ParseStandard(attr);
          out.damaged |= !out.standard;
        }
        break;
      case kAttrFileName:
        if (auto name = ParseName(attr)) {
          out.names.push_back(std::move(*name));
        } else {
          out.damaged = true;
        }
        break;
      case kAttrData:
      case kAttrIndexRoot:
        if (attr.type == kAttrIndexRoot && attr.nonResident) {
          out.damaged = true;
        } else if (auto stream = ParseStream(attr)) {
          out.streams.push_back(std::move(*stream));
        }
        break;
      case kAttrAttributeList:
        if (!listTaken) {
          listTaken = true;
          FollowList(attr, header, out);
        }
        break;
      default:
        break;
    }
  }
}

}  // namespace lorvane::ntfs
