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
  return table.scheme == "dos" ? "MBR" : table.scheme;  // libblkid's name for the rarer kinds
}

std::string Line(const PartitionTable& table, const Partition& p, bool ntfs) {
  return Join({"  partition ", std::to_string(p.number), ": ", DescribePlace(p, table.sectorSize), ", type ", p.type,
               p.container ? " (extended)" : (ntfs ? ", NTFS" : "")});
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
    return NoVolume{kExitFailure, Join({"bad partition table: ", read.error().message,
                                        " (--offset BYTES lists a volume whose start you know)"})};
  }
  if (!*read) {
    if (options.partition) {
      return NoVolume{kExitFailure, "no partition table found: --partition has nothing to choose"};
    }
    return ImageRange{};  // the scan reports what the image is not
  }
  const PartitionTable& table = **read;
  std::vector<bool> ntfs;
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
        return ImageRange{p.offset, p.size};
      }
    }
    return NoVolume{kExitUsage, Join({"no partition ", number, " in the ", scheme, " table; it holds:", list(false)})};
  }
  if (found.size() == 1) {
    return ImageRange{found.front()->offset, found.front()->size};
  }
  if (found.empty()) {
    return NoVolume{kExitFailure, Join({"no NTFS partition in the ", scheme, " table",
                                        table.partitions.empty() ? ", which is empty" : "; it holds:", list(false)})};
  }
  return NoVolume{kExitUsage, Join({std::to_string(found.size()), " NTFS partitions in the ", scheme,
                                    " table; choose one with --partition N:", list(true)})};
}

}  // namespace lorvane::cli
