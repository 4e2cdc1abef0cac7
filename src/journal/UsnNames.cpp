/*
 * Gives the tables that pair single bits of a record's reason and source fields with their names.
 * Both are constant arrays with static storage, so the returned spans stay valid for the whole run
 * and callers need not copy them.
 */
#include "journal/UsnNames.h"

#include <array>

namespace lorvane::journal {

// Rows go in ascending bit order, and a value can match several: 0x80000100 is FILE_CREATE and
// CLOSE. Some bits, such as 0x00000008, have no row. The array size is written out, so it must
// grow with any row added.
std::span<const FlagName> UsnReasonNames() {
  // winioctl.h's values.
  static constexpr std::array<FlagName, 24> kNames{{
      {0x00000001, "DATA_OVERWRITE"},
      {0x00000002, "DATA_EXTEND"},
      {0x00000004, "DATA_TRUNCATION"},
      {0x00000010, "NAMED_DATA_OVERWRITE"},
      {0x00000020, "NAMED_DATA_EXTEND"},
      {0x00000040, "NAMED_DATA_TRUNCATION"},
      {0x00000100, "FILE_CREATE"},
      {0x00000200, "FILE_DELETE"},
      {0x00000400, "EA_CHANGE"},
      {0x00000800, "SECURITY_CHANGE"},
      {0x00001000, "RENAME_OLD_NAME"},
      {0x00002000, "RENAME_NEW_NAME"},
      {0x00004000, "INDEXABLE_CHANGE"},
      {0x00008000, "BASIC_INFO_CHANGE"},
      {0x00010000, "HARD_LINK_CHANGE"},
      {0x00020000, "COMPRESSION_CHANGE"},
      {0x00040000, "ENCRYPTION_CHANGE"},
      {0x00080000, "OBJECT_ID_CHANGE"},
      {0x00100000, "REPARSE_POINT_CHANGE"},
      {0x00200000, "STREAM_CHANGE"},
      {0x00400000, "TRANSACTED_CHANGE"},
      {0x00800000, "INTEGRITY_CHANGE"},
      {0x01000000, "DESIRED_STORAGE_CLASS_CHANGE"},
      {0x80000000, "CLOSE"},
  }};
  return kNames;
}

std::span<const FlagName> UsnSourceNames() {
  static constexpr std::array<FlagName, 4> kNames{{
      {0x00000001, "DATA_MANAGEMENT"},
      {0x00000002, "AUXILIARY_DATA"},
      {0x00000004, "REPLICATION_MANAGEMENT"},
      {0x00000008, "CLIENT_REPLICATION_MANAGEMENT"},
  }};
  return kNames;
}

}  // namespace lorvane::journal
