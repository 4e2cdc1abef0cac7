#include "ntfs/FileRecord.h"

#include <algorithm>

#include "base/LittleEndian.h"

namespace lorvane::ntfs {
namespace {

constexpr std::size_t kUsaOffset = 0x04;
constexpr std::size_t kUsaCount = 0x06;
constexpr std::size_t kSequence = 0x10;
constexpr std::size_t kFirstAttribute = 0x14;
constexpr std::size_t kFlags = 0x16;
constexpr std::size_t kBytesInUse = 0x18;
constexpr std::size_t kBaseReference = 0x20;
constexpr std::size_t kOwnNumber = 0x2C;
constexpr std::size_t kOwnNumberEnd = 0x30;
// The fields above end here; attributes may not start before.
constexpr std::size_t kMinHeaderBytes = 0x28;

constexpr std::uint32_t kFileMagic = 0x454C4946;  // "FILE"
constexpr std::uint32_t kBaadMagic = 0x44414142;  // "BAAD"

}  // namespace

std::optional<SkipReason> CheckSignature(std::span<const std::byte> record) {
  const auto magic = ReadLE<std::uint32_t>(record, 0);
  if (!magic) {
    return SkipReason::kBadHeader;
  }
  if (*magic == kFileMagic) {
    return std::nullopt;
  }
  if (*magic == kBaadMagic) {
    return SkipReason::kBaadRecord;
  }
  if (*magic == 0) {
    return SkipReason::kEmpty;
  }
  return SkipReason::kBadSignature;
}

namespace {

// Where a record's update sequence array lies, after checking that it does
// and that every block's last two bytes hold its first entry.
Result<std::size_t, SkipReason> CheckFixups(std::span<const std::byte> record) {
  if (record.size() < kFixupStride || record.size() % kFixupStride != 0) {
    return Fail(SkipReason::kBadFixupArray);
  }
  const auto offset = ReadLE<std::uint16_t>(record, kUsaOffset);
  const auto count = ReadLE<std::uint16_t>(record, kUsaCount);
  const std::size_t blocks = record.size() / kFixupStride;
  // The array must lie inside the first block's protected bytes, or fixing a
  // block would overwrite the array itself.
  if (!offset || !count || *count != blocks + 1 || *offset < kUsaCount + 2 ||
      std::size_t{*offset} + 2U * *count > kFixupStride - 2) {
    return Fail(SkipReason::kBadFixupArray);
  }
  const auto expected = LoadLE<std::uint16_t>(record.data() + *offset);
  for (std::size_t block = 0; block < blocks; ++block) {
    if (LoadLE<std::uint16_t>(record.data() + (block + 1) * kFixupStride - 2) != expected) {
      return Fail(SkipReason::kFixupMismatch);
    }
  }
  return std::size_t{*offset};
}

// Puts the saved bytes back at every block end below `end`; the array at usa
// has passed CheckFixups.
void RestoreTails(std::span<std::byte> record, std::size_t usa, std::size_t end) {
  for (std::size_t block = 0; block * kFixupStride < end && block < record.size() / kFixupStride; ++block) {
    std::byte* tail = record.data() + (block + 1) * kFixupStride - 2;
    tail[0] = record[usa + 2 * (block + 1)];
    tail[1] = record[usa + 2 * (block + 1) + 1];
  }
}

}  // namespace

std::optional<SkipReason> ApplyFixups(std::span<std::byte> record) {
  const auto usa = CheckFixups(record);
  if (!usa) {
    return usa.error();
  }
  RestoreTails(record, *usa, record.size());
  return std::nullopt;
}

Result<RecordHeader, SkipReason> ParseRecordHeader(std::span<const std::byte> record) {
  if (record.size() < kFixupStride) {
    return Fail(SkipReason::kBadHeader);
  }
  const std::byte* base = record.data();
  RecordHeader h;
  h.sequence = LoadLE<std::uint16_t>(base + kSequence);
  h.firstAttribute = LoadLE<std::uint16_t>(base + kFirstAttribute);
  h.flags = LoadLE<std::uint16_t>(base + kFlags);
  h.bytesInUse = LoadLE<std::uint32_t>(base + kBytesInUse);
  h.baseReference = LoadLE<std::uint64_t>(base + kBaseReference);
  h.hasOwnNumber = LoadLE<std::uint16_t>(base + kUsaOffset) >= kOwnNumberEnd;
  if (h.hasOwnNumber) {
    h.ownNumber = LoadLE<std::uint32_t>(base + kOwnNumber);
  }
  // The end marker alone takes 4 bytes after the first attribute.
  if (h.bytesInUse > record.size() || h.firstAttribute < kMinHeaderBytes ||
      std::size_t{h.firstAttribute} + 4U > h.bytesInUse) {
    return Fail(SkipReason::kBadHeader);
  }
  return h;
}

Result<RecordHeader, SkipReason> PrepareRecord(std::span<std::byte> record) {
  if (const auto bad = CheckSignature(record)) {
    return Fail(*bad);
  }
  if (const auto bad = ApplyFixups(record)) {
    return Fail(*bad);
  }
  return ParseRecordHeader(record);
}

Result<RecordHeader, SkipReason> CopyPrepared(std::span<const std::byte> record, std::span<std::byte> out) {
  if (const auto bad = CheckSignature(record)) {
    return Fail(*bad);
  }
  const auto usa = CheckFixups(record);
  if (!usa) {
    return Fail(usa.error());
  }
  if (out.size() < record.size()) {
    return Fail(SkipReason::kBadHeader);
  }
  // Bytes in use lies before the first block's end, where fix-ups never reach.
  // The copy takes at least the first block, which holds the header and the
  // update sequence array.
  const std::size_t inUse = LoadLE<std::uint32_t>(record.data() + kBytesInUse);
  const std::size_t end = std::max(kFixupStride, std::min(record.size(), inUse));
  std::copy_n(record.begin(), end, out.begin());
  RestoreTails(out.first(record.size()), *usa, end);
  return ParseRecordHeader(out.first(record.size()));
}

}  // namespace lorvane::ntfs

namespace lorvane::ntfs {

std::uint16_t PeekFlags(std::span<const std::byte> record) noexcept {
  return ReadLE<std::uint16_t>(record, kFlags).value_or(0);
}

std::uint64_t PeekBaseReference(std::span<const std::byte> record) noexcept {
  return ReadLE<std::uint64_t>(record, kBaseReference).value_or(0);
}

}  // namespace lorvane::ntfs
