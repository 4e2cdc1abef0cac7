#pragma once
#include "base/LittleEndian.h"
#include "scanner/UsnStructures.h"

namespace lorvane::scanner {

template <typename Visit>
void WalkEnumAnswer(std::span<const std::byte> answer, Visit&& visit) {
  // The remaining count starts at the whole answer, head included, so it runs
  // 8 bytes ahead of what really lies after the cursor; every field is
  // therefore also checked against the answer's true end.
  std::uint64_t remaining = answer.size();
  std::size_t cursor = usn::kAnswerHeadSize;
  while (remaining > usn::kRecordFixedSize) {
    if (cursor > answer.size() || answer.size() - cursor < usn::kRecordFixedSize) {
      return;
    }
    const std::span<const std::byte> record = answer.subspan(cursor);
    const std::byte* base = record.data();
    const auto recordLength = LoadLE<std::uint32_t>(base + usn::kRecordLength);
    const auto nameLength = LoadLE<std::uint16_t>(base + usn::kRecordFileNameLength);
    const auto nameOffset = LoadLE<std::uint16_t>(base + usn::kRecordFileNameOffset);
    const std::size_t nameBytes = std::size_t{nameLength} & ~std::size_t{1};
    if (recordLength > record.size() || nameOffset > record.size() || nameBytes > record.size() - nameOffset) {
      return;
    }
    UsnRecordView view;
    view.fileReferenceNumber = LoadLE<std::uint64_t>(base + usn::kRecordFileReferenceNumber);
    view.parentFileReferenceNumber = LoadLE<std::uint64_t>(base + usn::kRecordParentFileReferenceNumber);
    view.name = record.subspan(nameOffset, nameBytes);
    visit(static_cast<const UsnRecordView&>(view));
    if (recordLength == 0) {
      return;
    }
    remaining -= recordLength;
    cursor += recordLength;
  }
}

}  // namespace lorvane::scanner
