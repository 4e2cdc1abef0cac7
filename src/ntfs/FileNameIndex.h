#pragma once
// The $FILE_NAME attributes of one record by instance, found in one walk of
// the record, so that an attribute-list entry naming the record costs a
// look-up however many attributes it holds and however many entries name it.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "ntfs/Attributes.h"

namespace lorvane::ntfs {

class FileNameIndex {
 public:
  // Indexes the record's $FILE_NAME attributes up to its end marker, or up
  // to the first corrupt attribute, which a walk would not pass either.
  // Returns the attributes walked.
  std::size_t Build(std::span<const std::byte> record, const RecordHeader& header);

  // The first $FILE_NAME of this instance in the record's order.
  [[nodiscard]] std::optional<AttributeView> Find(std::uint16_t instance) const;

 private:
  std::vector<std::pair<std::uint16_t, AttributeView>> byInstance_;
};

}  // namespace lorvane::ntfs
