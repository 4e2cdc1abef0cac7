#pragma once
// One change-journal record (USN_RECORD_V2, V3 or V4), checked against the
// bytes it lies in before any field is believed.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace lorvane::journal {

// No record Windows writes is longer than a page: a V2 or V3 record holds one
// name of at most 255 UTF-16 units, a V4 record a page's worth of extents.
inline constexpr std::uint32_t kMaxRecordLength = 4096;
inline constexpr std::uint32_t kRecordAlignment = 8;

struct UsnRecord {
  std::uint16_t majorVersion = 0;
  std::uint16_t minorVersion = 0;
  std::uint32_t length = 0;
  // NTFS's 64-bit references; V3 and V4 records keep them in the low half of
  // their 128-bit fields, whose high halves follow.
  std::uint64_t file = 0;
  std::uint64_t fileHigh = 0;
  std::uint64_t parent = 0;
  std::uint64_t parentHigh = 0;
  std::int64_t usn = 0;
  std::uint64_t timestamp = 0;  // V2, V3
  std::uint32_t reasons = 0;
  std::uint32_t sourceInfo = 0;
  std::uint32_t securityId = 0;     // V2, V3
  std::uint32_t attributes = 0;     // V2, V3
  std::uint16_t extents = 0;        // V4: how many extents it lists
  std::span<const std::byte> name;  // V2, V3: little-endian UTF-16 inside the record
  [[nodiscard]] bool IsRange() const noexcept { return majorVersion == 4; }
};

// Why the bytes at a place are no record.
enum class RecordCheck {
  kRecord,     // a whole, plausible record
  kTruncated,  // a plausible header whose record runs past the bytes given
  kInvalid,    // no record starts here
};

// Looks at the header at the start of bytes: a known version, a length that
// is a multiple of 8 between its header's size and kMaxRecordLength, and the
// name (or the extents) inside that length. Only the header's fields are
// checked against bytes.size(): kTruncated says a record may start here but
// its end is not among the bytes.
RecordCheck CheckHeader(std::span<const std::byte> bytes) noexcept;

// Decodes the record at the start of bytes; nullopt unless CheckHeader gives
// kRecord.
std::optional<UsnRecord> DecodeRecord(std::span<const std::byte> bytes) noexcept;

}  // namespace lorvane::journal
