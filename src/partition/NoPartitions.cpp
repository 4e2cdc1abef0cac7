// Builds without libfdisk (the Windows ones) read no partition table: a
// volume inside a disk image is named there by its offset.
#include "partition/PartitionTable.h"

namespace lorvane::partition {

ntfs::Result<std::optional<PartitionTable>, TableError> ReadPartitionTable(
    const std::filesystem::path& /*image*/, std::optional<std::uint32_t> /*sectorSize*/) {
  return std::optional<PartitionTable>{};
}

}  // namespace lorvane::partition
