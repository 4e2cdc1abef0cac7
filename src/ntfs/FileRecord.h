#pragma once
// One master-file-table record: the update sequence (fix-ups) that guards
// its 512-byte blocks, and its header.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "ntfs/Result.h"
#include "ntfs/SkipReason.h"

namespace lorvane::ntfs {

inline constexpr std::size_t kFixupStride = 512;

inline constexpr std::uint16_t kRecordInUse = 0x1;
inline constexpr std::uint16_t kRecordIsDirectory = 0x2;
inline constexpr std::uint16_t kRecordInExtend = 0x4;

struct RecordHeader {
  std::uint16_t sequence = 0;
  std::uint16_t firstAttribute = 0;
  std::uint16_t flags = 0;
  std::uint32_t bytesInUse = 0;
  std::uint64_t baseReference = 0;  // all 64 bits; nonzero for extension records
  // The record's own number, which the header holds from NTFS 3.1 on (its
  // update sequence then starts at 0x30 or later, past the field).
  bool hasOwnNumber = false;
  std::uint32_t ownNumber = 0;

  [[nodiscard]] bool InUse() const noexcept { return (flags & kRecordInUse) != 0; }
  [[nodiscard]] bool IsDirectory() const noexcept { return (flags & kRecordIsDirectory) != 0; }
  [[nodiscard]] bool IsExtension() const noexcept { return baseReference != 0; }
  // False when the record names another place in the table as its own: a
  // copy of a record found where it does not belong. Zero names none:
  // mkntfs leaves it so in the records it formats for later use.
  [[nodiscard]] bool IsAt(std::uint64_t index) const noexcept {
    return !hasOwnNumber || ownNumber == 0 || ownNumber == static_cast<std::uint32_t>(index);
  }
};

// Looks at the signature only: kEmpty for a record never written, kBaadRecord
// or kBadSignature for anything but "FILE"; nullopt for "FILE".
std::optional<SkipReason> CheckSignature(std::span<const std::byte> record);

// Checks the update sequence of a record of record.size() bytes (a multiple
// of 512) and puts the saved bytes back. On failure the record is left partly
// restored and must be discarded.
std::optional<SkipReason> ApplyFixups(std::span<std::byte> record);

// Decodes and checks the header of a record whose fix-ups are applied.
Result<RecordHeader, SkipReason> ParseRecordHeader(std::span<const std::byte> record);

// Signature, fix-ups and header in one step, in place.
Result<RecordHeader, SkipReason> PrepareRecord(std::span<std::byte> record);

// What PrepareRecord does, for a record that must stay as it is (lent by its
// source): checks it where it lies and copies into out, which must be as
// large, only the bytes its header says are in use, fix-ups applied. The
// bytes of out past them keep whatever they held: nothing that walks the
// record's attributes reads past its bytes in use.
Result<RecordHeader, SkipReason> CopyPrepared(std::span<const std::byte> record, std::span<std::byte> out);

}  // namespace lorvane::ntfs

namespace lorvane::ntfs {

// Header fields that lie in the first 512-byte block before its last two
// bytes, so fix-ups never change them: readable before the fix-ups are
// checked, to pass over free and extension records cheaply.
std::uint16_t PeekFlags(std::span<const std::byte> record) noexcept;
std::uint64_t PeekBaseReference(std::span<const std::byte> record) noexcept;

}  // namespace lorvane::ntfs
