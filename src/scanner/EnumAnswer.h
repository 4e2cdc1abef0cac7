#pragma once
// Decoding of one enumeration answer: the next start reference in its head,
// then USN_RECORD_V2 records back to back.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace lorvane::scanner {

struct UsnRecordView {
  std::uint64_t fileReferenceNumber = 0;
  std::uint64_t parentFileReferenceNumber = 0;
  // The name's bytes: FileNameLength / 2 UTF-16 code units, little-endian.
  std::span<const std::byte> name;
};

// Decodes a name's little-endian UTF-16 bytes.
std::u16string DecodeName(std::span<const std::byte> name);

// Walks the records of an answer of answer.size() bytes (the head included)
// and calls visit(const UsnRecordView&) for each one that lies whole inside
// the answer. A record whose RecordLength is 0 is visited and ends the walk;
// a record that would reach past the answer ends it without a visit.
template <typename Visit>
void WalkEnumAnswer(std::span<const std::byte> answer, Visit&& visit);

}  // namespace lorvane::scanner

#include "scanner/EnumAnswer.inl"
