#include "cli/DiskImage.h"

#include <array>
#include <initializer_list>
#include <string_view>

#include "cli/Lister.h"
#include "ntfs/BootSector.h"
#include "ntfs/FileByteSource.h"
#include "partition/PartitionTable.h"

namespace lorvane::cli {
namespace {

using partition::Partition;
using partition::PartitionTable;
using platform::image::ImageRange;

// Messages are joined from parts: GCC 12 at -O3 warns falsely about
// overlapping copies in "text" + std::string, and warnings are errors.
std::string Join(std::initializer_list<std::string_view> parts) {
  std::string text;
  for (const std::string_view part : parts) {
    text.append(part);
  }
  return text;
}

bool HoldsNtfs(ntfs::ByteSource& source, std::uint64_t offset, std::uint64_t size) {
  std::array<std::byte, ntfs::kBootSectorBytes> boot{};
  return size >= boot.size() && source.ReadAt(offset, boot).ok() && ntfs::ParseBootSector(boot).ok();
}

std::string SchemeName(const PartitionTable& table) {
  if (table.scheme == "gpt") {
    return Join({"GPT (", std::to_string(table.sectorSize), "-byte sectors)"});
  }
  if (table.scheme == "dos") {
    return table.sectorSize == 512 ? "MBR" : Join({"MBR (", std::to_string(table.sectorSize), "-byte sectors)"});
  }
  return table.scheme;  // libfdisk's name for the rarer kinds (sun, sgi, bsd)
}

std::string Line(const PartitionTable& table, const Partition& p, bool ntfs) {
  return Join({"  partition ", std::to_string(p.number), ": ", DescribePlace(p, table.sectorSize), ", type ", p.type,
               p.container ? " (extended)" : (ntfs ? ", NTFS" : ""), p.fault.empty() ? "" : "; ", p.fault});
}

// A partition fdisk lists although the table's rules forbid it is listed as
// fdisk would read it, with its fault told.
Chosen Take(const PartitionTable& table, const Partition& p) {
  std::string note;
  if (!p.fault.empty()) {
    note = Join({"partition ", std::to_string(p.number), " (", DescribePlace(p, table.sectorSize), ") ", p.fault,
                 "; it is listed as fdisk lists it"});
  }
  return Chosen{ImageRange{p.offset, p.size}, std::move(note)};
}

// MBR disks made for 4096-byte sectors read at 512 put every partition
// elsewhere and lose their logical ones: worth a hint when nothing, or not
// the partition asked for, was found.
std::string SectorHint(const PartitionTable& table, const Options& options) {
  return table.scheme == "dos" && !options.sectorSize && table.sectorSize == 512
             ? "\n(a disk made with 4096-byte sectors? --sector-size 4096 reads its table so)"
             : "";
}

}  // namespace

std::variant<Chosen, NoVolume> ChooseVolume(const Options& options) {
  if (options.offset) {
    return Chosen{ImageRange{*options.offset, std::nullopt}, {}};
  }
  ntfs::OsError openError;
  const auto source = ntfs::OpenFileByteSource(options.volume, openError);
  if (!source) {
    return Chosen{};  // the scan reports why it cannot be opened
  }
  if (HoldsNtfs(*source, 0, ntfs::kBootSectorBytes)) {
    if (options.partition) {
      return NoVolume{kExitUsage, "a bare NTFS volume without a partition table: --partition has nothing to choose"};
    }
    return Chosen{};
  }
  auto read = partition::ReadPartitionTable(options.volume, options.sectorSize);
  if (!read) {
    return NoVolume{kExitFailure, Join({"bad partition table: ", read.error().message,
                                        " (--offset BYTES lists a volume whose start you know)"})};
  }
  if (!*read) {
    if (options.partition) {
      return NoVolume{kExitUsage, "no partition table found: --partition has nothing to choose"};
    }
    return Chosen{};  // the scan reports what the image is not
  }
  const PartitionTable& table = **read;
  std::vector<bool> ntfs;
  std::vector<const Partition*> found;
  for (const Partition& p : table.partitions) {
    ntfs.push_back(!p.container && HoldsNtfs(*source, p.offset, p.size));
    // A repeat from a looping chain is the same volume again, not a second one.
    if (ntfs.back() && p.repeats == 0) {
      found.push_back(&p);
    }
  }
  const auto list = [&](bool onlyNtfs) {
    std::string text;
    for (std::size_t i = 0; i < table.partitions.size(); ++i) {
      if (!onlyNtfs || ntfs[i]) {
        text.append("\n").append(Line(table, table.partitions[i], ntfs[i]));
      }
    }
    return text;
  };
  const std::string scheme = SchemeName(table);
  if (options.partition) {
    const std::string number = std::to_string(*options.partition);
    for (const Partition& p : table.partitions) {
      if (p.number == *options.partition) {
        if (p.container) {
          return NoVolume{kExitUsage, Join({"partition ", number,
                                            " is an extended partition, which holds the logical ones:", list(false)})};
        }
        return Take(table, p);
      }
    }
    return NoVolume{kExitUsage, Join({"no partition ", number, " in the ", scheme, " table; it holds:", list(false),
                                      SectorHint(table, options)})};
  }
  if (found.size() == 1) {
    return Take(table, *found.front());
  }
  if (found.empty()) {
    return NoVolume{kExitFailure, Join({"no NTFS partition in the ", scheme, " table",
                                        table.partitions.empty() ? ", which is empty" : "; it holds:", list(false),
                                        SectorHint(table, options)})};
  }
  return NoVolume{kExitUsage, Join({std::to_string(found.size()), " NTFS partitions in the ", scheme,
                                    " table; choose one with --partition N:", list(true)})};
}

}  // namespace lorvane::cli
