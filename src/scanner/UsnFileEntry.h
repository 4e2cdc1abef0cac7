#pragma once
#include <cstdint>
#include <string>

namespace lorvane::scanner {

// What the scan keeps of one enumerated entry while it rebuilds paths. Name
// stays the bare name for the record's whole life; only the line's text is
// rewritten into the full path.
struct TUsnFileEntry {
  std::u16string Name;
  std::uint64_t FileRef = 0;
  std::uint64_t ParentRef = 0;
};

}  // namespace lorvane::scanner
