#pragma once
// libfdisk trusts a GPT header whose signature and checksum hold, and then
// allocates the whole entry array the header claims before it reads a byte of
// it: a header made to claim 2^32 entries costs gigabytes. Such headers are
// refused here first, so that memory stays in proportion to the image.
#include <cstdint>
#include <optional>

#include "ntfs/ByteSource.h"
#include "partition/PartitionTable.h"

namespace lorvane::partition {

// Checks every place libfdisk looks for a GPT header at this sector size
// (sector 1, the last sector, and the backup place the first names). A header
// with the GPT signature must give its own size within the sector, and one
// whose checksum holds may claim no more entry bytes than the image has, nor
// more than 16 MiB.
std::optional<TableError> CheckGptHeaders(ntfs::ByteSource& image, std::uint64_t imageSize, std::uint32_t sectorSize);

}  // namespace lorvane::partition
