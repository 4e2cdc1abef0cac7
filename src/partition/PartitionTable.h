#pragma once
// The partition table of a whole-disk image, as util-linux's libfdisk reads
// it (the library behind fdisk and sfdisk): MBR with its extended chain, or
// GPT with 512- or 4096-byte sectors behind a protective MBR. Entries are
// outside input: every entry fdisk lists is kept, with how it breaks the
// table's rules said beside it, and CheckPartitions refuses tables whose
// entries reach past the image, overlap, or come in absurd numbers before a
// single byte of them is read.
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
  int parent = 0;            // a logical partition's extended one (its number); 0 for the others
  // Set by MarkFaults: the earlier entry this one repeats (an extended chain
  // that loops lists the same partitions again), 0 when none; and how the
  // entry breaks the table's rules, "" when it keeps them.
  int repeats = 0;
  std::string fault;
};

struct PartitionTable {
  std::string scheme;              // "dos" (MBR) or "gpt"
  std::uint32_t sectorSize = 512;  // the sector size the table was found with
  std::uint64_t imageSize = 0;     // bytes
  std::vector<Partition> partitions;
  bool chainCut = false;  // the extended chain goes on past partition 60, the last fdisk reads
};

struct TableError {
  std::string message;
};

// More entries than any disk a person partitions: a table claiming more is
// damaged or made to exhaust the reader.
inline constexpr std::size_t kMaxPartitions = 1024;

// The image's partition table; nullopt when none is found (a bare volume, or
// an image of something else). sectorSize (512 or 4096) is the one the table
// is read with, as fdisk -b takes it; without it the device's own is used (512
// for a file), and a GPT written for 4096-byte sectors is found too. A table
// that cannot be read at all, or one whose entries fail CheckPartitions, is an
// error.
ntfs::Result<std::optional<PartitionTable>, TableError> ReadPartitionTable(
    const std::filesystem::path& image, std::optional<std::uint32_t> sectorSize = std::nullopt);

// Names what fdisk lists but the table's rules forbid: a logical partition
// not wholly inside its extended one, and the copies an extended chain that
// loops gives of partitions it listed before.
void MarkFaults(PartitionTable& table);

// The bounds every entry must keep before it is used: each within the image,
// none overlapping another, at most kMaxPartitions, an extended chain read to
// its end or to a loop. A logical partition may overlap its own extended one
// (its fault says how), and a repeat the entry it repeats; nothing else may.
std::optional<TableError> CheckPartitions(const PartitionTable& table);

// "sector 2048, offset 1048576, 4194304 bytes (4.0 MiB)"
std::string DescribePlace(const Partition& partition, std::uint32_t sectorSize);

}  // namespace lorvane::partition
