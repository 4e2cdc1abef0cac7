/*
 * Turns skip reasons into short phrases for messages, and adds up the per-reason counters that
 * stand for damage.
 */
#include "ntfs/SkipReason.h"

namespace lorvane::ntfs {

// The views point at string literals, so they stay valid for the whole run and need no copy.
std::string_view Describe(SkipReason reason) {
  switch (reason) {
    case SkipReason::kEmpty:
      return "empty record";
    case SkipReason::kReadFailed:
      return "record could not be read";
    case SkipReason::kBadSignature:
      return "bad record signature";
    case SkipReason::kBaadRecord:
      return "record marked bad";
    case SkipReason::kBadFixupArray:
      return "bad update sequence array";
    case SkipReason::kFixupMismatch:
      return "update sequence mismatch";
    case SkipReason::kBadHeader:
      return "bad record header";
    case SkipReason::kBadAttribute:
      return "bad attribute";
    case SkipReason::kBadStandardInfo:
      return "bad standard information";
    case SkipReason::kBadFileName:
      return "bad file name attribute";
    case SkipReason::kBadAttributeList:
      return "bad attribute list";
    case SkipReason::kNameUnresolved:
      return "file name in extension record not found";
    case SkipReason::kListOutsideMft:
      return "attribute list outside the $MFT file";
    case SkipReason::kMisplaced:
      return "record not at its place in the table";
    case SkipReason::kNoClusters:
      return "record in a sparse part of the table";
  }
  // Reached only by a value outside the enumerators, since every one of them returns above.
  return "unknown";
}

std::uint64_t SkipCounters::Corrupt() const noexcept {
  std::uint64_t total = 0;
  // Relies on the reasons running from 0 without gaps up to kSkipReasonCount - 1; one added
  // without raising that count would be left out here.
  for (std::size_t i = 0; i < kSkipReasonCount; ++i) {
    // With 5 kEmpty, 2 kBadHeader and 1 kMisplaced counted, the total is 3.
    if (IsCorruption(static_cast<SkipReason>(i))) {
      total += counts_[i];
    }
  }
  return total;
}

}  // namespace lorvane::ntfs
