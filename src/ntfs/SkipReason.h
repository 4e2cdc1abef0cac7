#pragma once
// Why a file record was passed over, and how many were, per reason.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace lorvane::ntfs {

enum class SkipReason : std::uint8_t {
  kEmpty,             // never written: all zero, as past $MFT's initialized size
  kReadFailed,        // the bytes could not be read from the source
  kBadSignature,      // neither "FILE" nor zero
  kBaadRecord,        // "BAAD": marked bad by chkdsk
  kBadFixupArray,     // update sequence array out of place or of the wrong size
  kFixupMismatch,     // a 512-byte block ends with the wrong sequence number
  kBadHeader,         // header offsets or sizes out of range
  kBadAttribute,      // an attribute's length or offsets leave the record
  kBadStandardInfo,   // $STANDARD_INFORMATION too short or non-resident
  kBadFileName,       // $FILE_NAME too short, non-resident, or its name past its value
  kBadAttributeList,  // attribute list unreadable or with corrupt entries
  kNameUnresolved,    // the list names $FILE_NAME attributes none of which could be found
  // A $MFT file without its volume: the file's attribute list lies in the
  // volume's clusters, out of reach. Counted per file, whether its records
  // still name it (it is listed) or not.
  kListOutsideMft,
  // Not where the table puts it: the record's own number names another
  // place, or the run of $MFT holding it maps clusters an earlier run maps
  // (a copy of records that are listed at their own place).
  kMisplaced,
  // In a sparse piece of $MFT: no clusters, so no records.
  kNoClusters,
};

inline constexpr std::size_t kSkipReasonCount = 15;

// Every reason but kEmpty and kListOutsideMft means the volume holds damaged
// data; those two only say what the table or the copy of it lacks.
constexpr bool IsCorruption(SkipReason reason) noexcept {
  return reason != SkipReason::kEmpty && reason != SkipReason::kListOutsideMft;
}

std::string_view Describe(SkipReason reason);

class SkipCounters {
 public:
  void Add(SkipReason reason, std::uint64_t count = 1) noexcept { counts_[static_cast<std::size_t>(reason)] += count; }
  [[nodiscard]] std::uint64_t Count(SkipReason reason) const noexcept {
    return counts_[static_cast<std::size_t>(reason)];
  }
  // All records skipped because of damage.
  [[nodiscard]] std::uint64_t Corrupt() const noexcept;
  void Reset() noexcept { counts_ = {}; }

 private:
  std::array<std::uint64_t, kSkipReasonCount> counts_{};
};

}  // namespace lorvane::ntfs
