/*
 * Reads a record through a table of field offsets chosen by its major version, so one decoder
 * serves three layouts. CheckHeader tests the length and the name or extent bounds, and
 * DecodeRecord reads fields only once it reports a whole record. The decoded name points into the
 * caller's bytes, which must outlive it.
 */
#include "journal/UsnRecord.h"

#include "base/LittleEndian.h"

namespace lorvane::journal {
namespace {

// Offsets of the fields each version places differently.
struct Layout {
  std::size_t header;  // bytes before the name or the extents
  std::size_t usn;
  std::size_t timestamp;  // 0: none
  std::size_t reasons;
  std::size_t nameLength;  // 0: no name (V4)
  bool wideReferences;
};

// The reference widths explain the shift between versions: two 8-byte references from offset 8 put
// the USN at 24, two 16-byte ones put it at 40.
constexpr Layout kV2{60, 24, 32, 40, 56, false};
constexpr Layout kV3{76, 40, 48, 56, 72, true};
constexpr Layout kV4{64, 40, 0, 48, 0, true};
constexpr std::size_t kV4ExtentCount = 60;
constexpr std::size_t kV4ExtentSize = 62;
constexpr std::uint16_t kExtentBytes = 16;

const Layout* LayoutOf(std::uint16_t major) noexcept {
  switch (major) {
    case 2:
      return &kV2;
    case 3:
      return &kV3;
    case 4:
      return &kV4;
    default:
      return nullptr;
  }
}

template <typename T>
T At(std::span<const std::byte> bytes, std::size_t offset) noexcept {
  // Does no bounds check; callers must know that offset plus the size of T lies within bytes.
  return LoadLE<T>(bytes.data() + offset);
}

}  // namespace

RecordCheck CheckHeader(std::span<const std::byte> bytes) noexcept {
  if (bytes.size() < 8) {
    return RecordCheck::kInvalid;
  }
  const auto length = At<std::uint32_t>(bytes, 0);
  const Layout* layout = LayoutOf(At<std::uint16_t>(bytes, 4));
  // A length of 0 is a multiple of 8 but falls below the header size, so zeroed bytes are refused.
  if (layout == nullptr || length % kRecordAlignment != 0 || length < layout->header || length > kMaxRecordLength) {
    return RecordCheck::kInvalid;
  }
  // The name and extent fields lie inside the header, so they cannot be read until all of it is
  // there.
  if (bytes.size() < layout->header) {
    return RecordCheck::kTruncated;
  }
  if (layout->nameLength != 0) {
    const auto nameLength = At<std::uint16_t>(bytes, layout->nameLength);
    const auto nameOffset = At<std::uint16_t>(bytes, layout->nameLength + 2);
    // A V2 name of 10 bytes at offset 60 ends at 70, so the smallest length that passes is 72.
    if (nameLength % 2 != 0 || nameOffset < layout->header || std::size_t{nameOffset} + nameLength > length) {
      return RecordCheck::kInvalid;
    }
  } else {
    const auto count = At<std::uint16_t>(bytes, kV4ExtentCount);
    const auto size = At<std::uint16_t>(bytes, kV4ExtentSize);
    // Two extents need 64 + 2 * 16 = 96 bytes; a count of 0 passes.
    if (size != kExtentBytes || layout->header + std::size_t{count} * size > length) {
      return RecordCheck::kInvalid;
    }
  }
  // Reached only with a plausible header, so a bad one is invalid even when its end is missing
  // too.
  return bytes.size() < length ? RecordCheck::kTruncated : RecordCheck::kRecord;
}

std::optional<UsnRecord> DecodeRecord(std::span<const std::byte> bytes) noexcept {
  if (CheckHeader(bytes) != RecordCheck::kRecord) {
    return std::nullopt;
  }
  UsnRecord r;
  r.length = At<std::uint32_t>(bytes, 0);
  r.majorVersion = At<std::uint16_t>(bytes, 4);
  r.minorVersion = At<std::uint16_t>(bytes, 6);
  const Layout* known = LayoutOf(r.majorVersion);
  if (known == nullptr) {
    return std::nullopt;  // CheckHeader has refused it already
  }
  const Layout& layout = *known;
  r.file = At<std::uint64_t>(bytes, 8);
  if (layout.wideReferences) {
    r.fileHigh = At<std::uint64_t>(bytes, 16);
    r.parent = At<std::uint64_t>(bytes, 24);
    r.parentHigh = At<std::uint64_t>(bytes, 32);
  } else {
    r.parent = At<std::uint64_t>(bytes, 16);
  }
  r.usn = At<std::int64_t>(bytes, layout.usn);
  r.reasons = At<std::uint32_t>(bytes, layout.reasons);
  // The source follows the reasons in all three layouts; the security id and attributes come next
  // only in V2 and V3.
  r.sourceInfo = At<std::uint32_t>(bytes, layout.reasons + 4);
  if (layout.timestamp != 0) {
    r.timestamp = At<std::uint64_t>(bytes, layout.timestamp);
  }
  if (layout.nameLength != 0) {
    r.securityId = At<std::uint32_t>(bytes, layout.reasons + 8);
    r.attributes = At<std::uint32_t>(bytes, layout.reasons + 12);
    const auto nameLength = At<std::uint16_t>(bytes, layout.nameLength);
    const auto nameOffset = At<std::uint16_t>(bytes, layout.nameLength + 2);
    // In range because CheckHeader held the name inside length, and length inside bytes.
    r.name = bytes.subspan(nameOffset, nameLength);
  } else {
    r.extents = At<std::uint16_t>(bytes, kV4ExtentCount);
  }
  return r;
}

}  // namespace lorvane::journal
