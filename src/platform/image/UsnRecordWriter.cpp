/*
 * Lays out one entry as a version 2.0 USN record in a buffer the caller has sized with
 * UsnRecordLength. The record's length field is taken from the size of that buffer, padding
 * included, so the buffer must be exactly as long as the record.
 */
#include "platform/image/UsnRecordWriter.h"

#include <algorithm>

#include "base/LittleEndian.h"
#include "scanner/UsnStructures.h"

namespace lorvane::platform::image {
namespace {

constexpr std::uint32_t kNtfsInternalFlags = 0x10000000U | 0x20000000U;
constexpr std::uint32_t kFileAttributeDirectory = 0x10U;

}  // namespace

std::uint32_t UsnFileAttributes(const ntfs::FileEntry& entry) noexcept {
  // For a directory with flags 0x10000020, the mask leaves 0x20 and the directory bit makes it
  // 0x30.
  return (entry.standardFlags & ~kNtfsInternalFlags) | (entry.IsDirectory() ? kFileAttributeDirectory : 0U);
}

void WriteUsnRecord(const ntfs::FileEntry& entry, std::span<std::byte> out) {
  // Clears the fields not set below, such as the time stamp and reason, and the padding after the
  // name, so no old buffer content gets into the record.
  std::fill(out.begin(), out.end(), std::byte{0});
  WriteLE<std::uint32_t>(out, usn::kRecordLength, static_cast<std::uint32_t>(out.size()));
  WriteLE<std::uint16_t>(out, usn::kRecordMajorVersion, 2);
  WriteLE<std::uint16_t>(out, usn::kRecordMinorVersion, 0);
  WriteLE<std::uint64_t>(out, usn::kRecordFileReferenceNumber, entry.FileReference());
  WriteLE<std::uint64_t>(out, usn::kRecordParentFileReferenceNumber, entry.parentReference);
  WriteLE<std::int64_t>(out, usn::kRecordUsn, entry.usn);
  WriteLE<std::uint32_t>(out, usn::kRecordSecurityId, entry.securityId);
  WriteLE<std::uint32_t>(out, usn::kRecordFileAttributes, UsnFileAttributes(entry));
  // Counted in bytes, not code units: a name of 5 units gives 10, in a record of 72 bytes.
  WriteLE<std::uint16_t>(out, usn::kRecordFileNameLength, static_cast<std::uint16_t>(2 * entry.name.size()));
  WriteLE<std::uint16_t>(out, usn::kRecordFileNameOffset, static_cast<std::uint16_t>(usn::kRecordFixedSize));
  // The name's room was checked with the record's length: byte by byte, in
  // little-endian order, without a check per character.
  if (out.size() < usn::kRecordFixedSize + 2 * entry.name.size()) {
    return;
  }
  std::byte* name = out.data() + usn::kRecordFixedSize;
  for (const char16_t unit : entry.name) {
    *name++ = static_cast<std::byte>(unit & 0xFFU);
    *name++ = static_cast<std::byte>(unit >> 8U);
  }
}

}  // namespace lorvane::platform::image
