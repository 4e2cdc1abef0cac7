#pragma once
// Byte layouts of the change-journal structures the scan exchanges with the
// volume. Offsets are those of the published Windows structures; all fields
// are little-endian.
#include <cstddef>

namespace lorvane::usn {

// CREATE_USN_JOURNAL_DATA
inline constexpr std::size_t kCreateJournalDataSize = 16;
inline constexpr std::size_t kCreateMaximumSize = 0;
inline constexpr std::size_t kCreateAllocationDelta = 8;

// USN_JOURNAL_DATA_V0
inline constexpr std::size_t kJournalDataSize = 56;
inline constexpr std::size_t kJournalNextUsn = 16;

// MFT_ENUM_DATA_V0
inline constexpr std::size_t kEnumDataSize = 24;
inline constexpr std::size_t kEnumStartFileReferenceNumber = 0;
inline constexpr std::size_t kEnumLowUsn = 8;
inline constexpr std::size_t kEnumHighUsn = 16;

// An enumeration answer: the next start reference, then USN_RECORD_V2 records.
inline constexpr std::size_t kAnswerHeadSize = 8;

// USN_RECORD_V2
inline constexpr std::size_t kRecordLength = 0;
inline constexpr std::size_t kRecordMajorVersion = 4;
inline constexpr std::size_t kRecordMinorVersion = 6;
inline constexpr std::size_t kRecordFileReferenceNumber = 8;
inline constexpr std::size_t kRecordParentFileReferenceNumber = 16;
inline constexpr std::size_t kRecordUsn = 24;
inline constexpr std::size_t kRecordTimeStamp = 32;
inline constexpr std::size_t kRecordReason = 40;
inline constexpr std::size_t kRecordSourceInfo = 44;
inline constexpr std::size_t kRecordSecurityId = 48;
inline constexpr std::size_t kRecordFileAttributes = 52;
inline constexpr std::size_t kRecordFileNameLength = 56;
inline constexpr std::size_t kRecordFileNameOffset = 58;
inline constexpr std::size_t kRecordFixedSize = 60;

}  // namespace lorvane::usn
