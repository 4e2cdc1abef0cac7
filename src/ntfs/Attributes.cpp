/*
 * Turns the raw attributes of a file record, and a few attribute values, into views that point
 * into the caller's bytes, copying numbers but not names or values. AttributeWalker::Next steps
 * through a record and checks each header's offsets before building spans from them; the resident
 * value it yields is the kind of input that ParseStandardInformation, ParseFileName and
 * AttributeListWalker decode. The buffers must therefore outlive the views. Both walkers remember
 * corruption, because a bad length leaves no known place to resume from.
 */
#include "ntfs/Attributes.h"

#include <algorithm>

#include "base/LittleEndian.h"

namespace lorvane::ntfs {
namespace {

constexpr std::size_t kLength = 0x04;
constexpr std::size_t kNonResidentFlag = 0x08;
constexpr std::size_t kNameLength = 0x09;
constexpr std::size_t kNameOffset = 0x0A;
constexpr std::size_t kInstance = 0x0E;
constexpr std::size_t kValueLength = 0x10;
constexpr std::size_t kValueOffset = 0x14;
constexpr std::size_t kResidentHeader = 0x18;
constexpr std::size_t kLowestVcn = 0x10;
constexpr std::size_t kHighestVcn = 0x18;
constexpr std::size_t kRunsOffset = 0x20;
constexpr std::size_t kAllocatedSize = 0x28;
constexpr std::size_t kDataSize = 0x30;
constexpr std::size_t kInitializedSize = 0x38;
constexpr std::size_t kNonResidentHeader = 0x40;

}  // namespace

// Clamps the bytes in use to the real size of the record: a header claiming 4096 bytes over a
// 1024-byte record is walked as 1024. The start offset is taken as it stands, and the first read
// in Next fails if it lies outside.
AttributeWalker::AttributeWalker(std::span<const std::byte> record, const RecordHeader& header)
    : used_(record.first(std::min<std::size_t>(header.bytesInUse, record.size()))), cursor_(header.firstAttribute) {}

AttributeWalker::Step AttributeWalker::Next(AttributeView& out) {
  if (finished_) {
    return *finished_;
  }
  // The type is read before the rest of the header because the end marker counts with its four
  // bytes alone; asking for a full header here would turn a valid end into corruption.
  const auto type = ReadLE<std::uint32_t>(used_, cursor_);
  if (!type) {
    // Ran off the bytes in use without meeting the end marker.
    return *(finished_ = Step::kCorrupt);
  }
  if (*type == kAttrEnd) {
    return *(finished_ = Step::kEnd);
  }
  const std::span<const std::byte> rest = used_.subspan(cursor_);
  const auto length = ReadLE<std::uint32_t>(rest, kLength);
  // The minimum of 0x18 bytes covers the unchecked loads of the common and resident fields below,
  // and also keeps the cursor moving, since a length of 0 would yield the same attribute forever.
  // A length of 0x60 passes if that many bytes are left; 0x5C fails as no multiple of 8.
  if (!length || *length < kResidentHeader || *length > rest.size() || *length % 8 != 0) {
    return *(finished_ = Step::kCorrupt);
  }
  const std::span<const std::byte> attr = rest.first(*length);
  const std::byte* base = attr.data();
  AttributeView view;
  view.type = *type;
  view.bytes = attr;
  view.nonResident = LoadLE<std::uint8_t>(base + kNonResidentFlag) != 0;
  view.nameLength = LoadLE<std::uint8_t>(base + kNameLength);
  view.instance = LoadLE<std::uint16_t>(base + kInstance);
  if (view.nameLength != 0) {
    const std::size_t nameOffset = LoadLE<std::uint16_t>(base + kNameOffset);
    // The offset is tested first so that the subtraction cannot wrap. A name of 4 units at offset
    // 0x18 takes 8 bytes and needs an attribute of at least 0x20.
    if (nameOffset > attr.size() || 2U * view.nameLength > attr.size() - nameOffset) {
      return *(finished_ = Step::kCorrupt);
    }
  }
  if (!view.nonResident) {
    const std::size_t valueLength = LoadLE<std::uint32_t>(base + kValueLength);
    const std::size_t valueOffset = LoadLE<std::uint16_t>(base + kValueOffset);
    if (valueOffset > attr.size() || valueLength > attr.size() - valueOffset) {
      return *(finished_ = Step::kCorrupt);
    }
    view.value = attr.subspan(valueOffset, valueLength);
  } else {
    // The general minimum of 0x18 is too small for this form, whose last field read here ends at
    // 0x40.
    if (attr.size() < kNonResidentHeader) {
      return *(finished_ = Step::kCorrupt);
    }
    NonResidentInfo& nr = view.nonResidentInfo;
    nr.lowestVcn = LoadLE<std::uint64_t>(base + kLowestVcn);
    nr.highestVcn = LoadLE<std::uint64_t>(base + kHighestVcn);
    nr.allocatedSize = LoadLE<std::uint64_t>(base + kAllocatedSize);
    nr.dataSize = LoadLE<std::uint64_t>(base + kDataSize);
    nr.initializedSize = LoadLE<std::uint64_t>(base + kInitializedSize);
    const std::size_t runsOffset = LoadLE<std::uint16_t>(base + kRunsOffset);
    // An offset equal to the attribute's size is accepted and gives empty mapping pairs.
    if (runsOffset < kNonResidentHeader || runsOffset > attr.size()) {
      return *(finished_ = Step::kCorrupt);
    }
    // The pairs have no length of their own, so the span runs to the end of the attribute and may
    // take in bytes after the list; DecodeRuns stops at the zero header byte.
    nr.mappingPairs = attr.subspan(runsOffset);
  }
  cursor_ += *length;
  // Only a fully checked attribute reaches out; on kEnd or kCorrupt it keeps what it held before
  // the call.
  out = view;
  return Step::kAttribute;
}

std::optional<StandardInformation> ParseStandardInformation(std::span<const std::byte> value) {
  constexpr std::size_t kFlags = 0x20;
  constexpr std::size_t kShortForm = 48;
  constexpr std::size_t kSecurityId = 0x34;
  constexpr std::size_t kUsn = 0x40;
  constexpr std::size_t kLongForm = 72;
  if (value.size() < kShortForm) {
    return std::nullopt;
  }
  StandardInformation si;
  si.flags = LoadLE<std::uint32_t>(value.data() + kFlags);
  // The change number ends at 0x40 + 8 = 72, so a value of 48 to 71 bytes is read as the short
  // form and leaves securityId and usn at 0.
  if (value.size() >= kLongForm) {
    si.securityId = LoadLE<std::uint32_t>(value.data() + kSecurityId);
    // Change numbers never go below zero; a damaged one reads as none, as on
    // a volume without a journal, rather than hiding the file from every
    // enumeration that starts at 0.
    si.usn = std::max<std::int64_t>(0, LoadLE<std::int64_t>(value.data() + kUsn));
  }
  return si;
}

std::optional<FileNameView> ParseFileName(std::span<const std::byte> value) {
  constexpr std::size_t kNameLengthField = 0x40;
  constexpr std::size_t kNamespaceField = 0x41;
  constexpr std::size_t kNameField = 0x42;
  if (value.size() < kNameField) {
    return std::nullopt;
  }
  // The stored length counts UTF-16 units: 5 means 10 bytes, so the value must hold at least 0x42
  // + 10 = 76. The size check above keeps the subtraction below from wrapping; bytes after the
  // name are ignored.
  const std::size_t nameBytes = 2U * LoadLE<std::uint8_t>(value.data() + kNameLengthField);
  if (nameBytes > value.size() - kNameField) {
    return std::nullopt;
  }
  FileNameView view;
  view.parentReference = LoadLE<std::uint64_t>(value.data());
  view.nameSpace = LoadLE<std::uint8_t>(value.data() + kNamespaceField);
  view.name = value.subspan(kNameField, nameBytes);
  return view;
}

AttributeListWalker::Step AttributeListWalker::Next(AttributeListEntry& out) {
  constexpr std::size_t kEntryLength = 0x04;
  constexpr std::size_t kEntryNameLength = 0x06;
  constexpr std::size_t kEntryNameOffset = 0x07;
  constexpr std::size_t kEntryLowestVcn = 0x08;
  constexpr std::size_t kEntrySegment = 0x10;
  constexpr std::size_t kEntryInstance = 0x18;
  constexpr std::size_t kMinEntry = 0x1A;
  if (corrupt_) {
    return Step::kCorrupt;
  }
  // A list has no end marker, so the end of its bytes is the normal end; an empty list gives kEnd
  // at once.
  if (cursor_ >= list_.size()) {
    return Step::kEnd;
  }
  const std::span<const std::byte> rest = list_.subspan(cursor_);
  // 0x1A bytes reach just past the two-byte instance at 0x18, the last fixed field, so the loads
  // below need no checks of their own.
  if (rest.size() < kMinEntry) {
    corrupt_ = true;
    return Step::kCorrupt;
  }
  const std::byte* base = rest.data();
  const std::size_t length = LoadLE<std::uint16_t>(base + kEntryLength);
  if (length < kMinEntry || length > rest.size()) {
    corrupt_ = true;
    return Step::kCorrupt;
  }
  // The fields go straight into out, so after kCorrupt it may hold part of the rejected entry; use
  // it only after kEntry.
  out.type = LoadLE<std::uint32_t>(base);
  out.nameLength = LoadLE<std::uint8_t>(base + kEntryNameLength);
  const std::size_t nameOffset = LoadLE<std::uint8_t>(base + kEntryNameOffset);
  if (out.nameLength != 0 && (nameOffset > length || 2U * out.nameLength > length - nameOffset)) {
    corrupt_ = true;
    return Step::kCorrupt;
  }
  out.lowestVcn = LoadLE<std::uint64_t>(base + kEntryLowestVcn);
  out.segmentReference = LoadLE<std::uint64_t>(base + kEntrySegment);
  out.instance = LoadLE<std::uint16_t>(base + kEntryInstance);
  cursor_ += length;
  return Step::kEntry;
}

}  // namespace lorvane::ntfs
