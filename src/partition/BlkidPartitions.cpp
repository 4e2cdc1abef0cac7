// Partition tables through libblkid's partition-list API. libblkid bounds its
// own reads by the image and stops extended chains that loop or run too long;
// what it lists is then checked against the image here.
#include <blkid.h>

#include <array>
#include <cstdio>
#include <memory>
#include <string_view>
#include <type_traits>

#include "partition/PartitionTable.h"

namespace lorvane::partition {
namespace {

constexpr std::uint64_t kBlkidSector = 512;  // libblkid gives starts and sizes in 512-byte units

struct ProbeDeleter {
  void operator()(blkid_probe probe) const noexcept { blkid_free_probe(probe); }
};
using Probe = std::unique_ptr<std::remove_pointer_t<blkid_probe>, ProbeDeleter>;

std::string TypeOf(blkid_partition partition) {
  if (const char* text = blkid_partition_get_type_string(partition); text != nullptr && *text != '\0') {
    return text;
  }
  std::array<char, 16> code{};
  std::snprintf(code.data(), code.size(), "0x%02x", static_cast<unsigned>(blkid_partition_get_type(partition)));
  return code.data();
}

// Whether the number libblkid gives fits the units it counts in; a table
// near 2^64 sectors would otherwise wrap into a plausible offset.
bool ToBytes(blkid_loff_t sectors, std::uint64_t& bytes) {
  if (sectors < 0 || static_cast<std::uint64_t>(sectors) > UINT64_MAX / kBlkidSector) {
    return false;
  }
  bytes = static_cast<std::uint64_t>(sectors) * kBlkidSector;
  return true;
}

// One probe of the image with a given sector size: the table found, none
// (nullopt), or an error.
ntfs::Result<std::optional<PartitionTable>, TableError> Probe1(const std::filesystem::path& image,
                                                               std::uint32_t sectorSize) {
  const Probe probe(blkid_new_probe_from_filename(image.c_str()));
  if (!probe) {
    return ntfs::Fail(TableError{"cannot open the image to read its partition table"});
  }
  const blkid_loff_t imageSize = blkid_probe_get_size(probe.get());
  if (imageSize < 0 || blkid_probe_set_sectorsize(probe.get(), sectorSize) != 0 ||
      blkid_probe_enable_superblocks(probe.get(), 0) != 0 || blkid_probe_enable_partitions(probe.get(), 1) != 0) {
    return ntfs::Fail(TableError{"cannot set up the partition table reader"});
  }
  const int found = blkid_do_safeprobe(probe.get());
  if (found == 1) {
    return std::optional<PartitionTable>{};
  }
  if (found != 0) {
    return ntfs::Fail(TableError{found == -2 ? "the image holds more than one kind of partition table"
                                             : "the partition table cannot be read"});
  }
  PartitionTable table;
  const char* scheme = nullptr;
  if (blkid_probe_lookup_value(probe.get(), "PTTYPE", &scheme, nullptr) == 0 && scheme != nullptr) {
    table.scheme = scheme;
  }
  blkid_partlist list = blkid_probe_get_partitions(probe.get());
  blkid_parttable root = list != nullptr ? blkid_partlist_get_table(list) : nullptr;
  if (root == nullptr) {
    // A protective MBR alone is reported as a type with no table behind it.
    if (table.scheme.empty()) {
      return std::optional<PartitionTable>{};
    }
    return std::optional<PartitionTable>{std::move(table)};
  }
  table.sectorSize = sectorSize;
  table.imageSize = static_cast<std::uint64_t>(imageSize);
  const int count = blkid_partlist_numof_partitions(list);
  if (count < 0) {
    return ntfs::Fail(TableError{"the partition table cannot be read"});
  }
  if (static_cast<std::size_t>(count) > kMaxPartitions) {
    table.partitions.resize(static_cast<std::size_t>(count));
    return ntfs::Fail(*CheckPartitions(table));
  }
  for (int i = 0; i < count; ++i) {
    blkid_partition entry = blkid_partlist_get_partition(list, i);
    if (entry == nullptr) {
      return ntfs::Fail(TableError{"the partition table cannot be read"});
    }
    // Disklabels nested in an MBR slot (BSD, Solaris, Minix) hold no NTFS
    // volume and lie inside their slot by design: not entries of this table.
    if (blkid_partition_get_table(entry) != root) {
      continue;
    }
    Partition p;
    p.number = blkid_partition_get_partno(entry);
    if (!ToBytes(blkid_partition_get_start(entry), p.offset) || !ToBytes(blkid_partition_get_size(entry), p.size)) {
      return ntfs::Fail(
          TableError{std::string("partition ").append(std::to_string(p.number)).append(" lies beyond any disk")});
    }
    p.type = TypeOf(entry);
    p.container = blkid_partition_is_extended(entry) != 0;
    table.partitions.push_back(std::move(p));
  }
  return std::optional<PartitionTable>{std::move(table)};
}

}  // namespace

ntfs::Result<std::optional<PartitionTable>, TableError> ReadPartitionTable(const std::filesystem::path& image) {
  // An image file tells no sector size. A GPT says its own by where its
  // header lies (LBA 1); libblkid looks there for the size it is given, so
  // 512 is tried first, as fdisk does on a file, and 4096 when no GPT
  // showed. An MBR is read with 512-byte sectors, as fdisk and mmls do.
  auto found = Probe1(image, 512);
  if (found && !(*found && found->value().scheme == "gpt")) {
    auto wide = Probe1(image, 4096);
    if (wide && *wide && wide->value().scheme == "gpt") {
      found = std::move(wide);
    }
  }
  if (!found || !*found) {
    return found;
  }
  const PartitionTable& table = found->value();
  if (table.scheme == "dos" && table.partitions.empty()) {
    // The boot signature alone, which every FAT and exFAT boot sector
    // carries, with no entry behind it: no table.
    return std::optional<PartitionTable>{};
  }
  if (table.scheme == "PMBR") {
    // A protective MBR whose GPT is missing or broken at both sizes: no
    // partition in it can be trusted.
    return ntfs::Fail(
        TableError{"the image has a protective MBR but neither of its GPT headers, nor the entries they "
                   "point at, can be read (at 512- or 4096-byte sectors)"});
  }
  if (auto bad = CheckPartitions(table)) {
    return ntfs::Fail(*bad);
  }
  return found;
}

}  // namespace lorvane::partition
