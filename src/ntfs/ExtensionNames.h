#pragma once
// Which extension records hold names of which file, found by one walk of
// $MFT. A file's attribute list says where its names lie; in a $MFT file
// copied off its volume a list kept outside its record cannot be read, and
// the extension records, each naming its base record, are the way left to
// the names.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "ntfs/Volume.h"

namespace lorvane::ntfs {

class ExtensionNames {
 public:
  // One walk over every record of the volume's table.
  static ExtensionNames Find(const Volume& volume, std::size_t chunkBytes);

  // The in-use extension records holding a $FILE_NAME whose base reference
  // names baseIndex, in record order. Their base reference's sequence number
  // is for the caller to check against the base record's own.
  [[nodiscard]] std::span<const std::uint64_t> HoldersOf(std::uint64_t baseIndex) const;

 private:
  // Sorted by base, then by holder; holders_[i] holds names of bases_[i].
  std::vector<std::uint64_t> bases_;
  std::vector<std::uint64_t> holders_;
};

}  // namespace lorvane::ntfs
