#pragma once
// The partition table of a whole-disk image, as util-linux's libblkid reads
// it (the prober behind mount, lsblk and fdisk): MBR with its extended chain,
// or GPT with 512- or 4096-byte sectors behind a protective MBR. Entries are
// outside input: CheckPartitions refuses any that reach past the image,
// overlap, or come in absurd numbers before a single byte of them is read.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "ntfs/Result.h"

namespace lorvane::partition {

struct Partition {
  // The number fdisk -l shows at the end of the device name, and partx and
  // lsblk too: MBR primary slots 1 to 4, logical partitions from 5 on in the
  // order of the extended chain; a GPT entry's place in the entry array.
  int number = 0;
  std::uint64_t offset = 0;  // bytes from the start of the image
  std::uint64_t size = 0;    // bytes
  std::string type;          // "0x07" in an MBR, the type GUID in a GPT
  bool container = false;    // an MBR extended partition: holds the logical ones
};

struct PartitionTable {
  std::string scheme;              // "dos" (MBR) or "gpt"
  std::uint32_t sectorSize = 512;  // the sector size the table was found with
  std::uint64_t imageSize = 0;     // bytes
  std::vector<Partition> partitions;
};

struct TableError {
  std::string message;
};

// More entries than any disk a person partitions: a table claiming more is
// damaged or made to exhaust the reader.
inline constexpr std::size_t kMaxPartitions = 1024;

// The image's partition table; nullopt when libblkid finds none (a bare
// volume, or an image of something else). A table it cannot read at all, or
// one whose entries fail CheckPartitions, is an error.
ntfs::Result<std::optional<PartitionTable>, TableError> ReadPartitionTable(const std::filesystem::path& image);

// The bounds every entry must keep before it is used: each within the image,
// none overlapping another (logical partitions lie inside their extended
// one, which is the only nesting allowed), at most kMaxPartitions.
std::optional<TableError> CheckPartitions(const PartitionTable& table);

// "sector 2048, offset 1048576, 4194304 bytes (4.0 MiB)"
std::string DescribePlace(const Partition& partition, std::uint32_t sectorSize);

}  // namespace lorvane::partition
