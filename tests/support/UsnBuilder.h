/*
 * Turns a UsnFields into the raw bytes of one journal record. Each builder works out the record's
 * length, writes the fields at the offsets of its version, and returns a buffer that Append can
 * join to others to make a journal. The usn is taken as the caller gives it, not worked out from
 * the record's place in the journal.
 */
#pragma once
// Change-journal records built byte by byte for tests, as Windows lays them
// out: USN_RECORD_V2, V3 and V4, each padded to a multiple of 8 bytes.
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "support/NtfsBuilder.h"

namespace lorvane::testing {

inline constexpr std::uint64_t Ref(std::uint64_t entry, std::uint16_t sequence) {
  // An NTFS file reference has the sequence in its top 16 bits and the entry below: Ref(5, 5) is
  // 0x0005000000000005. The entry is not masked, so it must fit in 48 bits.
  return (std::uint64_t{sequence} << 48) | entry;
}
inline constexpr std::uint64_t kRootRef = Ref(5, 5);

struct UsnFields {
  std::uint64_t file = 0;
  std::uint64_t parent = kRootRef;
  std::u16string_view name;
  std::int64_t usn = 0;
  std::uint32_t reasons = 0x100;  // FILE_CREATE
  std::uint32_t attributes = 0x20;
  std::uint64_t time = 132483828929284395ULL;
  std::uint32_t securityId = 0x100;
  std::uint32_t sourceInfo = 0;
};

inline Bytes UsnV2(const UsnFields& f) {
  // Adding 7 and clearing the low three bits rounds up to 8: a name of 3 units needs 60 + 6 = 66
  // bytes, so the record takes 72.
  const std::size_t length = (60 + 2 * f.name.size() + 7) & ~std::size_t{7};
  Bytes r(length);
  Put<std::uint32_t>(r, 0, static_cast<std::uint32_t>(length));
  Put<std::uint16_t>(r, 4, 2);
  Put<std::uint64_t>(r, 8, f.file);
  Put<std::uint64_t>(r, 16, f.parent);
  Put<std::int64_t>(r, 24, f.usn);
  Put<std::uint64_t>(r, 32, f.time);
  Put<std::uint32_t>(r, 40, f.reasons);
  Put<std::uint32_t>(r, 44, f.sourceInfo);
  Put<std::uint32_t>(r, 48, f.securityId);
  Put<std::uint32_t>(r, 52, f.attributes);
  // The name's length is in bytes, not characters, and leaves out the padding; the next field says
  // where the name starts.
  Put<std::uint16_t>(r, 56, static_cast<std::uint16_t>(2 * f.name.size()));
  Put<std::uint16_t>(r, 58, 60);
  PutName(r, 60, f.name);
  return r;
}

inline Bytes UsnV3(const UsnFields& f, std::uint64_t fileHigh = 0) {
  // File ids are 16 bytes wide in this version, so the fields after them lie 16 bytes further on
  // than in V2 and the name starts at 76.
  const std::size_t length = (76 + 2 * f.name.size() + 7) & ~std::size_t{7};
  Bytes r(length);
  Put<std::uint32_t>(r, 0, static_cast<std::uint32_t>(length));
  Put<std::uint16_t>(r, 4, 3);
  Put<std::uint64_t>(r, 8, f.file);
  Put<std::uint64_t>(r, 16, fileHigh);
  Put<std::uint64_t>(r, 24, f.parent);
  Put<std::int64_t>(r, 40, f.usn);
  Put<std::uint64_t>(r, 48, f.time);
  Put<std::uint32_t>(r, 56, f.reasons);
  Put<std::uint32_t>(r, 60, f.sourceInfo);
  Put<std::uint32_t>(r, 64, f.securityId);
  Put<std::uint32_t>(r, 68, f.attributes);
  Put<std::uint16_t>(r, 72, static_cast<std::uint16_t>(2 * f.name.size()));
  Put<std::uint16_t>(r, 74, 76);
  PutName(r, 76, f.name);
  return r;
}

inline Bytes UsnV4(const UsnFields& f, const std::vector<std::pair<std::int64_t, std::int64_t>>& extents) {
  // No name here: 64 bytes, then 16 for each extent, already a multiple of 8. Two extents give 96.
  const std::size_t length = 64 + 16 * extents.size();
  Bytes r(length);
  Put<std::uint32_t>(r, 0, static_cast<std::uint32_t>(length));
  Put<std::uint16_t>(r, 4, 4);
  Put<std::uint64_t>(r, 8, f.file);
  Put<std::uint64_t>(r, 24, f.parent);
  Put<std::int64_t>(r, 40, f.usn);
  Put<std::uint32_t>(r, 48, f.reasons);
  Put<std::uint32_t>(r, 52, f.sourceInfo);
  Put<std::uint16_t>(r, 60, static_cast<std::uint16_t>(extents.size()));
  Put<std::uint16_t>(r, 62, 16);
  for (std::size_t i = 0; i < extents.size(); ++i) {
    Put<std::int64_t>(r, 64 + 16 * i, extents[i].first);
    Put<std::int64_t>(r, 72 + 16 * i, extents[i].second);
  }
  return r;
}

inline void Append(Bytes& journal, const Bytes& more) { journal.insert(journal.end(), more.begin(), more.end()); }

}  // namespace lorvane::testing
