#include "ntfs/MftEnumerator.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "base/LittleEndian.h"

namespace lorvane::ntfs {
namespace {

// Extension records read for one file's names when its list is out of reach.
constexpr std::size_t kMaxExtensionReads = 4096;
constexpr std::size_t kMaxExtendFolders = 4096;

// The change number of a prepared base record: that of its first
// $STANDARD_INFORMATION, when it is resident and whole.
std::optional<std::int64_t> FirstUsn(std::span<const std::byte> record, const RecordHeader& header) {
  AttributeWalker walker(record, header);
  AttributeView attr;
  while (walker.Next(attr) == AttributeWalker::Step::kAttribute) {
    if (attr.type == kAttrStandardInformation) {
      if (attr.nonResident) {
        return std::nullopt;
      }
      const auto si = ParseStandardInformation(attr.value);
      return si ? std::optional(si->usn) : std::nullopt;
    }
  }
  return std::nullopt;
}

}  // namespace

void AssignName(std::span<const std::byte> bytes, std::u16string& text) {
  const std::size_t units = bytes.size() / 2;
  text.resize(units);
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(text.data(), bytes.data(), 2 * units);
  } else {
    for (std::size_t i = 0; i < units; ++i) {
      text[i] = static_cast<char16_t>(LoadLE<std::uint16_t>(bytes.data() + 2 * i));
    }
  }
}

MftEnumerator::MftEnumerator(const Volume& volume, EnumerationOptions options, std::uint64_t startIndex)
    : volume_(volume),
      options_(options),
      stream_(volume, std::max(startIndex, kFirstUserRecord), options.chunkBytes),
      first_(std::max(startIndex, kFirstUserRecord)),
      extension_(volume.geometry().bytesPerRecord),
      lists_(volume),
      holders_(volume) {}

bool MftEnumerator::Next(FileEntry& entry) {
  MftRecordStream::Record record;
  while (stream_.Next(record)) {
    stream_.MovePassed(skipped_);
    SkipReason reason = SkipReason::kEmpty;
    if (!record.readable) {
      skipped_.Add(SkipReason::kReadFailed);
      continue;
    }
    switch (Decode(record.index, record.bytes, entry, reason)) {
      case Outcome::kEntry:
        return true;
      case Outcome::kSkip:
        skipped_.Add(reason);
        break;
      case Outcome::kPass:
        break;
    }
  }
  stream_.MovePassed(skipped_);
  // Records past the end of the source cannot be read: counted at once, not
  // tried one by one, however many a damaged table claims.
  if (!unreachableCounted_) {
    unreachableCounted_ = true;
    const std::uint64_t reachable = std::max(volume_.ReachableRecords(), first_);
    if (volume_.RecordCount() > reachable) {
      skipped_.Add(SkipReason::kReadFailed, volume_.RecordCount() - reachable);
    }
  }
  return false;
}

// [U] $Extend's children are left out: a record flagged as such, or one whose
// chosen name's parent is $Extend or a folder already left out for this
// reason (the $RmMetadata tree). Such folders are remembered as the walk
// meets them; a walk started past them cannot know them, which only matters
// to callers that jump over the first records.
bool MftEnumerator::InsideExtend(std::uint64_t index, std::uint16_t flags, std::uint64_t parentReference) {
  const std::uint64_t parent = parentReference & kRecordIndexMask;
  // The walk meets records in order, so the folders stay sorted.
  const bool inside =
      (flags & kRecordInExtend) != 0 || std::binary_search(extendFolders_.begin(), extendFolders_.end(), parent);
  if (inside && (flags & kRecordIsDirectory) != 0 && extendFolders_.size() < kMaxExtendFolders) {
    extendFolders_.push_back(index);
  }
  return inside;
}

MftEnumerator::Outcome MftEnumerator::Decode(std::uint64_t index, std::span<std::byte> stored, FileEntry& entry,
                                             SkipReason& reason) {
  if (const auto bad = CheckSignature(stored)) {
    reason = *bad;
    return Outcome::kSkip;
  }
  // Free records and extension records are no entries; their flags and base
  // reference lie where fix-ups do not reach, so they need no further work.
  const std::uint16_t peekedFlags = PeekFlags(stored);
  if ((peekedFlags & kRecordInUse) == 0 || PeekBaseReference(stored) != 0) {
    return Outcome::kPass;
  }
  // The stream's copy is ours to change: fix-ups go in where it lies.
  const auto header = PrepareRecord(stored);
  if (!header) {
    reason = header.error();
    return Outcome::kSkip;
  }
  if (!header->IsAt(index)) {
    reason = SkipReason::kMisplaced;
    return Outcome::kSkip;
  }
  const std::span<const std::byte> record(stored);

  std::optional<StandardInformation> si;
  std::optional<FileNameView> chosen;
  std::optional<AttributeView> list;
  AttributeWalker walker(record, *header);
  AttributeView attr;
  for (;;) {
    const auto step = walker.Next(attr);
    if (step == AttributeWalker::Step::kEnd) {
      break;
    }
    if (step == AttributeWalker::Step::kCorrupt) {
      reason = SkipReason::kBadAttribute;
      return Outcome::kSkip;
    }
    if (attr.type == kAttrStandardInformation && !si) {
      si = attr.nonResident ? std::nullopt : ParseStandardInformation(attr.value);
      if (!si) {
        reason = SkipReason::kBadStandardInfo;
        return Outcome::kSkip;
      }
      // Counted here, before the record can turn out to be no entry: the
      // journal's next change number lies above every record's (what
      // FirstUsn gives, met on this one walk of the attributes).
      highestUsn_ = std::max(highestUsn_, si->usn);
    } else if (attr.type == kAttrFileName) {
      const auto name = attr.nonResident ? std::nullopt : ParseFileName(attr.value);
      if (!name) {
        reason = SkipReason::kBadFileName;
        return Outcome::kSkip;
      }
      if (!chosen && name->nameSpace != kNamespaceDos) {
        chosen = name;
      }
    } else if (attr.type == kAttrAttributeList && !list) {
      list = attr;
    }
  }

  entry.recordIndex = index;
  entry.sequence = header->sequence;
  entry.recordFlags = header->flags;
  entry.usn = si ? si->usn : 0;
  entry.standardFlags = si ? si->flags : 0;
  entry.securityId = si ? si->securityId : 0;
  // [U] With a list, its order decides which link is the name, wherever the
  // attributes live.
  bool outsideMft = false;
  const Outcome fromList =
      list ? NameFromList(index, *header, record, *list, entry, reason, outsideMft) : Outcome::kPass;
  // A list whose entries lead nowhere (to a record of another file, a free
  // one, past the table) loses the names that lie there, not the file: its
  // own record may still name it.
  if (fromList == Outcome::kSkip && !(reason == SkipReason::kNameUnresolved && chosen)) {
    return fromList;
  }
  if (fromList != Outcome::kEntry) {
    // No list, a damaged one, or one out of reach: the record's own name
    // still lists the file, which would otherwise vanish without being
    // counted. [U] Without the list, the record's own name comes before
    // those its extension records hold.
    if (chosen) {
      entry.parentReference = chosen->parentReference;
      entry.nameSpace = chosen->nameSpace;
      AssignName(chosen->name, entry.name);
    } else if (!outsideMft || !NameFromExtensions(index, *header, entry)) {
      return Outcome::kPass;
    }
  }
  if (!options_.includeExtendChildren && InsideExtend(index, header->flags, entry.parentReference)) {
    return Outcome::kPass;
  }
  return Outcome::kEntry;
}

// The first long name held by an extension record of this file, in record
// order: what is left of a file's names when its list cannot be read.
bool MftEnumerator::NameFromExtensions(std::uint64_t index, const RecordHeader& header, FileEntry& entry) {
  if (!extensionNames_) {
    extensionNames_ = ExtensionNames::Find(volume_, options_.chunkBytes);
  }
  const std::uint64_t ownReference = (std::uint64_t{header.sequence} << 48) | index;
  const std::span<const std::uint64_t> holders = extensionNames_->HoldersOf(index);
  for (std::size_t i = 0; i < holders.size() && i < kMaxExtensionReads; ++i) {
    const auto got = volume_.ReadRecord(holders[i], extension_);
    if (!got || !got->InUse() || got->baseReference != ownReference) {
      continue;
    }
    AttributeWalker walker(extension_, *got);
    AttributeView attr;
    while (walker.Next(attr) == AttributeWalker::Step::kAttribute) {
      const auto name = attr.type == kAttrFileName && !attr.nonResident ? ParseFileName(attr.value) : std::nullopt;
      if (name && name->nameSpace != kNamespaceDos) {
        entry.parentReference = name->parentReference;
        entry.nameSpace = name->nameSpace;
        AssignName(name->name, entry.name);
        return true;
      }
    }
  }
  return false;
}

// The name is that of the first entry in the list's order that leads to a
// long name. The entries are taken record by record, each record indexed
// once, so an entry costs a look-up however many attributes its record holds
// and however the entries jump between records.
MftEnumerator::Outcome MftEnumerator::NameFromList(std::uint64_t index, const RecordHeader& header,
                                                   std::span<const std::byte> record, const AttributeView& list,
                                                   FileEntry& entry, SkipReason& reason, bool& outsideMft) {
  std::span<const std::byte> bytes;
  switch (lists_.Read(list, bytes)) {
    case ListLoader::Load::kLoaded:
      break;
    case ListLoader::Load::kCorrupt:
      reason = SkipReason::kBadAttributeList;
      return Outcome::kSkip;
    case ListLoader::Load::kOutsideMft:
      skipped_.Add(SkipReason::kListOutsideMft);
      outsideMft = true;
      return Outcome::kPass;
  }
  nameEntries_.clear();
  AttributeListWalker walker(bytes);
  AttributeListEntry item;
  for (std::size_t position = 0;; ++position) {
    const auto step = walker.Next(item);
    if (step == AttributeListWalker::Step::kCorrupt) {
      reason = SkipReason::kBadAttributeList;
      return Outcome::kSkip;
    }
    if (step == AttributeListWalker::Step::kEnd) {
      break;
    }
    ++listSteps_;
    if (item.type == kAttrFileName) {
      nameEntries_.push_back({item.segmentReference & kRecordIndexMask, position, item.instance});
    }
  }
  // By record, and within one in the list's order.
  std::sort(nameEntries_.begin(), nameEntries_.end(), [](const NameEntry& a, const NameEntry& b) {
    return a.segment != b.segment ? a.segment < b.segment : a.position < b.position;
  });

  const std::uint64_t ownReference = (std::uint64_t{header.sequence} << 48) | index;
  std::size_t best = SIZE_MAX;  // the list position of the name taken
  bool missing = false;
  for (std::size_t first = 0; first < nameEntries_.size();) {
    const std::uint64_t segment = nameEntries_[first].segment;
    std::size_t next = first;
    while (next < nameEntries_.size() && nameEntries_[next].segment == segment) {
      ++next;
    }
    const std::span<const NameEntry> group(nameEntries_.data() + first, next - first);
    first = next;
    // A record whose first entry comes after the name taken cannot give an earlier one.
    if (group.front().position > best) {
      continue;
    }
    std::span<const std::byte> holder = record;
    std::optional<RecordHeader> holderHeader = header;
    if (segment != index) {
      // A record that is free, or belongs to another file, is not ours to
      // take names from: the list is stale or hostile.
      holderHeader = holders_.Read(segment, HolderReader::InUse(ownReference));
      if (!holderHeader) {
        missing = true;
        continue;
      }
      holder = holders_.Bytes();
    }
    listSteps_ += holderNames_.Build(holder, *holderHeader);
    for (const NameEntry& named : group) {
      ++listSteps_;
      if (named.position > best) {
        break;
      }
      const auto attr = holderNames_.Find(named.instance);
      const auto name = attr && !attr->nonResident ? ParseFileName(attr->value) : std::nullopt;
      if (!name) {
        missing = true;
        continue;
      }
      if (name->nameSpace != kNamespaceDos) {
        best = named.position;
        entry.parentReference = name->parentReference;
        entry.nameSpace = name->nameSpace;
        AssignName(name->name, entry.name);
        break;
      }
    }
  }
  if (best != SIZE_MAX) {
    return Outcome::kEntry;
  }
  if (missing) {
    reason = SkipReason::kNameUnresolved;
    return Outcome::kSkip;
  }
  return Outcome::kPass;
}

std::int64_t ScanMaxUsn(const Volume& volume, std::size_t chunkBytes,
                        const std::function<void(std::uint64_t, std::uint64_t)>& progress) {
  constexpr std::uint64_t kProgressEvery = 65536;
  MftRecordStream stream(volume, kFirstUserRecord, chunkBytes);
  MftRecordStream::Record record;
  std::int64_t highest = 0;
  while (stream.Next(record)) {
    if (progress && record.index % kProgressEvery == 0) {
      progress(record.index, volume.RecordCount());
    }
    if (!record.readable || CheckSignature(record.bytes) || (PeekFlags(record.bytes) & kRecordInUse) == 0 ||
        PeekBaseReference(record.bytes) != 0) {
      continue;
    }
    const auto header = PrepareRecord(record.bytes);
    if (!header) {
      continue;
    }
    if (const auto usn = FirstUsn(record.bytes, *header)) {
      highest = std::max(highest, *usn);
    }
  }
  return highest;
}

}  // namespace lorvane::ntfs
