#pragma once
// The journal's records as the listing keeps them while it works out their
// paths: the fields it prints, the name in the shared name store, and the
// path the rewind gave.
#include <cstdint>
#include <vector>

#include "journal/NameState.h"
#include "journal/UsnRecord.h"

namespace lorvane::journal {

struct StoredRecord {
  std::int64_t usn = 0;
  std::uint64_t timestamp = 0;
  std::uint64_t file = 0;
  std::uint64_t parent = 0;
  std::uint64_t nameOffset = 0;  // into NameState::Names()
  std::uint32_t reasons = 0;
  std::uint32_t sourceInfo = 0;
  std::uint32_t securityId = 0;
  std::uint32_t attributes = 0;
  std::uint32_t path = 0;  // PathRewind's text: the folder, or the whole path when wholePath
  std::uint16_t nameLength = 0;
  std::uint16_t extents = 0;
  std::uint8_t version = 0;
  bool resolved = false;
  bool wholePath = false;
};

// Keeps a decoded record; its name goes to the state's name store, unless
// the store holds it already as the file's name in $MFT (most records name
// their file as it is named now).
inline void Keep(const UsnRecord& record, NameState& names, std::vector<StoredRecord>& out) {
  StoredRecord& stored = out.emplace_back();
  stored.usn = record.usn;
  stored.timestamp = record.timestamp;
  stored.file = record.file;
  stored.parent = record.parent;
  stored.reasons = record.reasons;
  stored.sourceInfo = record.sourceInfo;
  stored.securityId = record.securityId;
  stored.attributes = record.attributes;
  stored.extents = record.extents;
  stored.version = static_cast<std::uint8_t>(record.majorVersion);
  if (const NameSlot* now = names.Find(record.file); now != nullptr && names.SameName(*now, record.name)) {
    stored.nameOffset = now->nameOffset;
    stored.nameLength = now->nameLength;
    return;
  }
  const auto [offset, length] = names.AddName(record.name);
  stored.nameOffset = offset;
  stored.nameLength = length;
}

}  // namespace lorvane::journal
