#pragma once
// The attributes of one file record, walked front to back against the bytes
// the record says are in use, and the few attribute values the reader needs.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "ntfs/FileRecord.h"

namespace lorvane::ntfs {

inline constexpr std::uint32_t kAttrStandardInformation = 0x10;
inline constexpr std::uint32_t kAttrAttributeList = 0x20;
inline constexpr std::uint32_t kAttrFileName = 0x30;
inline constexpr std::uint32_t kAttrData = 0x80;
inline constexpr std::uint32_t kAttrEnd = 0xFFFFFFFF;

struct NonResidentInfo {
  std::uint64_t lowestVcn = 0;
  std::uint64_t highestVcn = 0;
  std::uint64_t allocatedSize = 0;
  std::uint64_t dataSize = 0;
  std::uint64_t initializedSize = 0;
  std::span<const std::byte> mappingPairs;
};

struct AttributeView {
  std::uint32_t type = 0;
  std::uint8_t nameLength = 0;  // in UTF-16 code units
  std::uint16_t instance = 0;
  bool nonResident = false;
  std::span<const std::byte> bytes;  // the whole attribute, header included
  std::span<const std::byte> value;  // resident value; empty when non-resident
  NonResidentInfo nonResidentInfo;   // set when non-resident
};

class AttributeWalker {
 public:
  enum class Step { kAttribute, kEnd, kCorrupt };

  AttributeWalker(std::span<const std::byte> record, const RecordHeader& header);

  // The next attribute, the end marker, or corruption. After kEnd or
  // kCorrupt every further call gives the same answer.
  Step Next(AttributeView& out);

 private:
  std::span<const std::byte> used_;
  std::size_t cursor_;
  std::optional<Step> finished_;
};

struct StandardInformation {
  std::uint32_t flags = 0;
  std::uint32_t securityId = 0;
  std::int64_t usn = 0;  // 0 in the 48-byte form
};

std::optional<StandardInformation> ParseStandardInformation(std::span<const std::byte> value);

inline constexpr std::uint8_t kNamespacePosix = 0;
inline constexpr std::uint8_t kNamespaceWin32 = 1;
inline constexpr std::uint8_t kNamespaceDos = 2;
inline constexpr std::uint8_t kNamespaceWin32AndDos = 3;

struct FileNameView {
  std::uint64_t parentReference = 0;
  std::uint8_t nameSpace = 0;
  std::span<const std::byte> name;  // little-endian UTF-16, nameLength * 2 bytes
};

std::optional<FileNameView> ParseFileName(std::span<const std::byte> value);

// One entry of an $ATTRIBUTE_LIST value.
struct AttributeListEntry {
  std::uint32_t type = 0;
  std::uint8_t nameLength = 0;
  std::uint64_t lowestVcn = 0;
  std::uint64_t segmentReference = 0;
  std::uint16_t instance = 0;
};

// Walks list entries; kCorrupt on an entry that is too short or leaves the list.
class AttributeListWalker {
 public:
  enum class Step { kEntry, kEnd, kCorrupt };
  explicit AttributeListWalker(std::span<const std::byte> list) : list_(list) {}
  Step Next(AttributeListEntry& out);

 private:
  std::span<const std::byte> list_;
  std::size_t cursor_ = 0;
  bool corrupt_ = false;
};

}  // namespace lorvane::ntfs
