#include "ntfs/RecordDetails.h"

#include <algorithm>

#include "base/LittleEndian.h"
#include "ntfs/Attributes.h"
#include "ntfs/MftEnumerator.h"
#include "ntfs/MftRecordStream.h"

namespace lorvane::ntfs {
namespace {

// Records one file's list may send the walk to, and (type, name) pairs it
// may number: far above what real files carry.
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
  name.listedId = attr.instance;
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
  AssignName(attr.bytes.subspan(offset, std::size_t{2} * attr.nameLength), out);
}

std::optional<StreamDetails> ParseStream(const AttributeView& attr) {
  StreamDetails stream;
  stream.type = attr.type;
  stream.instance = attr.instance;
  stream.listedId = attr.instance;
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

// [U] A $MFT file lacks the clusters of a list kept outside its record: the
// in-use extension records that name the file as their base stand in for
// it, in record order (found by one walk, on the first such list).
std::span<const std::uint64_t> RecordDetailsReader::HoldersOf(std::uint64_t base) {
  if (!outsideHolders_) {
    outsideHolders_.emplace();
    MftRecordStream stream(volume_, 0);
    MftRecordStream::Record record;
    while (stream.Next(record) && record.index < volume_.ReachableRecords()) {
      if (!record.readable || CheckSignature(record.bytes) || (PeekFlags(record.bytes) & kRecordInUse) == 0) {
        continue;
      }
      const std::uint64_t holderOf = PeekBaseReference(record.bytes) & kRecordIndexMask;
      if (PeekBaseReference(record.bytes) != 0 && holderOf != record.index) {
        outsideHolders_->push_back({holderOf, record.index});
      }
    }
    std::sort(outsideHolders_->begin(), outsideHolders_->end());
    holderIndexes_.reserve(outsideHolders_->size());
    for (const auto& [owner, holder] : *outsideHolders_) {
      holderIndexes_.push_back(holder);
    }
  }
  const auto first =
      std::lower_bound(outsideHolders_->begin(), outsideHolders_->end(), std::pair<std::uint64_t, std::uint64_t>{base, 0});
  const auto last = std::lower_bound(first, outsideHolders_->end(), std::pair<std::uint64_t, std::uint64_t>{base + 1, 0});
  const auto from = static_cast<std::size_t>(first - outsideHolders_->begin());
  const auto count = std::min<std::size_t>(static_cast<std::size_t>(last - first), kMaxExtensionReads);
  return std::span<const std::uint64_t>(holderIndexes_).subspan(from, count);
}

RecordDetailsReader::RecordDetailsReader(const Volume& volume, bool namesOnly)
    : volume_(volume), namesOnly_(namesOnly), inUseLists_(volume), freeLists_(volume), holders_(volume) {}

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
  listed_.clear();
  listedIndex_.clear();
  TakeAttributes(record, header, out, false);
}

// [U] The records the list names are read in the order it first names them,
// each once, and all their attributes taken there.
// [T] The Sleuth Kit numbers the attributes the list places outside the base
// record anew: each (type, name) the list names, once, in the list's order,
// counting on from the larger of the list attribute's own id and the ids the
// list holds.
void RecordDetailsReader::FollowList(const AttributeView& list, const RecordHeader& header, RecordDetails& out) {
  std::span<const std::byte> bytes;
  ListLoader& lists = header.InUse() ? inUseLists_ : freeLists_;
  switch (lists.Read(list, bytes)) {
    case ListLoader::Load::kLoaded:
      break;
    case ListLoader::Load::kCorrupt:
      out.damaged = true;
      return;
    case ListLoader::Load::kOutsideMft:
      out.listOutsideMft = true;
      segments_.clear();
      listed_.clear();
      listedIndex_.clear();
      for (const std::uint64_t holder : HoldersOf(out.index)) {
        segments_.push_back(holder);
      }
      ReadSegments(header, out);
      return;
  }
  segments_.clear();
  segmentSet_.clear();
  std::uint16_t nextId = list.instance;
  AttributeListWalker walker(bytes);
  AttributeListEntry item;
  for (std::size_t offset = 0;;) {
    const auto step = walker.Next(item);
    if (step == AttributeListWalker::Step::kCorrupt) {
      out.damaged = true;
      break;
    }
    if (step == AttributeListWalker::Step::kEnd) {
      break;
    }
    ++listSteps_;
    // The entry's name, checked against the entry by the walker.
    const std::size_t length = LoadLE<std::uint16_t>(bytes.data() + offset + 4);
    const std::size_t nameOffset = LoadLE<std::uint8_t>(bytes.data() + offset + 7);
    if (item.nameLength == 0) {
      nameScratch_.clear();
    } else {
      AssignName(bytes.subspan(offset + nameOffset, std::size_t{2} * item.nameLength), nameScratch_);
    }
    offset += length;
    nextId = std::max(nextId, item.instance);
    const std::uint64_t segment = item.segmentReference & kRecordIndexMask;
    keyScratch_.first = item.type;
    keyScratch_.second = nameScratch_;
    if (listed_.size() < kMaxExtensionReads && listedIndex_.emplace(keyScratch_, listed_.size()).second) {
      listed_.push_back({item.type, nameScratch_, 0});
      if (segment == out.index) {
        // [T] First named in the base record: the same (type, name) in an
        // extension record takes the id 0 (TSK leaves its new id unset).
        listed_.back().id = UINT16_MAX;
      }
    }
    if (segment == out.index || segmentSet_.count(segment) != 0) {
      continue;
    }
    if (segments_.size() >= kMaxExtensionReads) {
      out.damaged = true;
      break;
    }
    segmentSet_.insert(segment);
    segments_.push_back(segment);
  }
  for (ListedAttribute& attribute : listed_) {
    if (attribute.id != UINT16_MAX) {
      attribute.id = ++nextId;
    }
  }
  ReadSegments(header, out);
}

void RecordDetailsReader::ReadSegments(const RecordHeader& header, RecordDetails& out) {
  const HolderReader::Owner own = header.InUse() ? HolderReader::InUse(out.Reference()) : HolderReader::Free(out.index);
  for (const std::uint64_t segment : segments_) {
    // A record of another file, or one whose state differs from the base
    // record's, is not this file's: the list is stale or hostile.
    const auto got = holders_.Read(segment, own);
    if (!got) {
      out.damaged = true;
      continue;
    }
    TakeAttributes(holders_.Bytes(), *got, out, true);
  }
}

std::uint16_t RecordDetailsReader::ListedId(const AttributeView& attr, std::uint16_t own) {
  keyScratch_.first = attr.type;
  AttributeName(attr, keyScratch_.second);
  const auto found = listedIndex_.find(keyScratch_);
  if (found == listedIndex_.end()) {
    return own;
  }
  const std::uint16_t id = listed_[found->second].id;
  return id == UINT16_MAX ? std::uint16_t{0} : id;
}

void RecordDetailsReader::TakeAttributes(std::span<const std::byte> record, const RecordHeader& header,
                                         RecordDetails& out, bool extension) {
  AttributeWalker walker(record, header);
  AttributeView attr;
  bool listTaken = extension;
  std::optional<AttributeView> list;
  const auto listedId = [&](const AttributeView& a, std::uint16_t own) { return extension ? ListedId(a, own) : own; };
  for (;;) {
    const auto step = walker.Next(attr);
    if (step == AttributeWalker::Step::kEnd) {
      break;
    }
    if (step == AttributeWalker::Step::kCorrupt) {
      out.damaged = true;
      break;
    }
    listSteps_ += extension ? 1 : 0;
    if (namesOnly_ && attr.type != kAttrFileName && attr.type != kAttrAttributeList) {
      continue;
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
          name->listedId = listedId(attr, name->instance);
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
          stream->listedId = listedId(attr, stream->instance);
          out.streams.push_back(std::move(*stream));
        }
        break;
      case kAttrAttributeList:
        if (!listTaken) {
          listTaken = true;
          list = attr;
        }
        break;
      default:
        break;
    }
  }
  // [T] The list is followed once the record's own attributes are taken:
  // the last long name met, whose times the body file shows, is then the
  // last one the extension records hold.
  if (list) {
    FollowList(*list, header, out);
  }
}

}  // namespace lorvane::ntfs
