#include "cli/DiskImage.h"

#include <array>

#include "cli/Lister.h"
#include "ntfs/BootSector.h"
#include "ntfs/FileByteSource.h"
#include "partition/PartitionTable.h"

namespace lorvane::cli {
namespace {

using partition::Partition;
using partition::PartitionTable;
using platform::image::ImageRange;

bool HoldsNtfs(ntfs::ByteSource& source, std::uint64_t offset, std::uint64_t size) {
  std::array<std::byte, ntfs::kBootSectorBytes> boot{};
  return size >= boot.size() && source.ReadAt(offset, boot).ok() && ntfs::ParseBootSector(boot).ok();
}

std::string SchemeName(const PartitionTable& table) {
  return table.scheme == "gpt" ? "GPT (" + std::to_string(table.sectorSize) + "-byte sectors)" : "MBR";
}

std::string Line(const PartitionTable& table, const Partition& p, bool ntfs) {
  std::string text = "  partition " + std::to_string(p.number) + ": " + DescribePlace(p, table.sectorSize);
  text += ", type " + p.type;
  if (p.container) {
    text += " (extended)";
  } else if (ntfs) {
    text += ", NTFS";
  }
  return text;
}

}  // namespace

std::variant<ImageRange, NoVolume> ChooseVolume(const Options& options) {
  if (options.offset) {
    return ImageRange{*options.offset, std::nullopt};
  }
  ntfs::OsError openError;
  const auto source = ntfs::OpenFileByteSource(options.volume, openError);
  if (!source) {
    return ImageRange{};  // the scan reports why it cannot be opened
  }
  if (HoldsNtfs(*source, 0, ntfs::kBootSectorBytes)) {
    if (options.partition) {
      return NoVolume{kExitUsage, "a bare NTFS volume without a partition table: --partition has nothing to choose"};
    }
    return ImageRange{};
  }
  auto read = partition::ReadPartitionTable(options.volume);
  if (!read) {
    return NoVolume{kExitFailure, "bad partition table: " + read.error().message +
                                      " (--offset BYTES lists a volume whose start you know)"};
  }
  if (!*read) {
    if (options.partition) {
      return NoVolume{kExitFailure, "no partition table found: --partition has nothing to choose"};
    }
    return ImageRange{};  // the scan reports what the image is not
  }
  const PartitionTable& table = **read;
  std::vector<bool> ntfs;
  std::string lines;
  std::vector<const Partition*> found;
  for (const Partition& p : table.partitions) {
    ntfs.push_back(!p.container && HoldsNtfs(*source, p.offset, p.size));
    if (ntfs.back()) {
      found.push_back(&p);
    }
  }
  const auto list = [&](bool onlyNtfs) {
    std::string text;
    for (std::size_t i = 0; i < table.partitions.size(); ++i) {
      if (!onlyNtfs || ntfs[i]) {
        text += "\n" + Line(table, table.partitions[i], ntfs[i]);
      }
    }
    return text;
  };
  if (options.partition) {
    for (const Partition& p : table.partitions) {
      if (p.number == *options.partition) {
        if (p.container) {
          return NoVolume{kExitUsage, "partition " + std::to_string(p.number) +
                                          " is an extended partition, which holds the logical ones:" + list(false)};
        }
        return ImageRange{p.offset, p.size};
      }
    }
    return NoVolume{kExitUsage, "no partition " + std::to_string(*options.partition) + " in the " + SchemeName(table) +
                                    " table; it holds:" + list(false)};
  }
  if (found.size() == 1) {
    return ImageRange{found.front()->offset, found.front()->size};
  }
  if (found.empty()) {
    return NoVolume{kExitFailure,
                    "no NTFS partition in the " + SchemeName(table) + " table" +
                        (table.partitions.empty() ? std::string(", which is empty") : "; it holds:" + list(false))};
  }
  return NoVolume{kExitUsage, std::to_string(found.size()) + " NTFS partitions in the " + SchemeName(table) +
                                  " table; choose one with --partition N:" + list(true)};
}

}  // namespace lorvane::cli
