#pragma once
// Encodes an entry of the reader as the USN_RECORD_V2 an enumeration answer
// carries.
#include <cstddef>
#include <span>

#include "ntfs/MftEnumerator.h"

namespace lorvane::platform::image {

// RecordLength of a record holding nameUnits UTF-16 code units: the fixed
// part and the name, rounded up to 8 bytes.
constexpr std::size_t UsnRecordLength(std::size_t nameUnits) noexcept {
  return (60 + 2 * nameUnits + 7) & ~std::size_t{7};
}

// The FileAttributes Windows reports: $STANDARD_INFORMATION's flags without
// the two bits NTFS keeps for itself there, plus the directory bit.
std::uint32_t UsnFileAttributes(const ntfs::FileEntry& entry) noexcept;

// Writes the record into out, which holds exactly UsnRecordLength(name) bytes.
void WriteUsnRecord(const ntfs::FileEntry& entry, std::span<std::byte> out);

}  // namespace lorvane::platform::image
