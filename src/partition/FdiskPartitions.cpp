// Partition tables through util-linux's libfdisk, the library fdisk, sfdisk
// and cfdisk are built on, so that every entry `fdisk -l` shows is listed
// here under the number it shows, those that break the table's rules too.
// libfdisk bounds its reads by the image and stops an extended chain at
// partition 60; what it lists is then checked against the image here.
#include <fcntl.h>
#include <libfdisk/libfdisk.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <memory>
#include <string_view>
#include <vector>

#include "ntfs/FileByteSource.h"
#include "partition/GptHeaderCheck.h"
#include "partition/PartitionTable.h"

namespace lorvane::partition {
namespace {

struct ContextDeleter {
  void operator()(fdisk_context* context) const noexcept { fdisk_unref_context(context); }
};
using Context = std::unique_ptr<fdisk_context, ContextDeleter>;

struct TableDeleter {
  void operator()(fdisk_table* table) const noexcept { fdisk_unref_table(table); }
};
using Table = std::unique_ptr<fdisk_table, TableDeleter>;

// What libfdisk would print while it reads: kept, not printed, and never an
// answer to a question (reading asks none).
int Collect(fdisk_context* /*context*/, fdisk_ask* ask, void* data) {
  if (fdisk_is_ask(ask, WARN) || fdisk_is_ask(ask, WARNX)) {
    if (const char* text = fdisk_ask_print_get_mesg(ask); text != nullptr) {
      static_cast<std::vector<std::string>*>(data)->emplace_back(text);
    }
  }
  return 0;
}

// libfdisk reads an MBR's extended chain up to partition 60 and warns when it
// goes on. Its words may be translated, so the cut is known by the number
// reached with a warning given, not by the text.
constexpr int kLastChainPartition = 60;

bool ChainCut(const PartitionTable& table, const std::vector<std::string>& warnings) {
  return table.scheme == "dos" && !warnings.empty() &&
         std::any_of(table.partitions.begin(), table.partitions.end(),
                     [](const Partition& p) { return p.number >= kLastChainPartition; });
}

std::string TypeOf(fdisk_partition* partition, bool mbr) {
  const fdisk_parttype* type = fdisk_partition_get_type(partition);
  if (type == nullptr) {
    return "unknown";
  }
  if (mbr) {
    std::array<char, 16> code{};
    std::snprintf(code.data(), code.size(), "0x%02x", fdisk_parttype_get_code(type));
    return code.data();
  }
  const char* text = fdisk_parttype_get_string(type);
  return text != nullptr && *text != '\0' ? text : "unknown";
}

// Sectors to bytes, refusing what no disk holds rather than wrapping into a
// plausible offset.
bool ToBytes(fdisk_sector_t sectors, std::uint64_t sectorSize, std::uint64_t& bytes) {
  if (sectors > UINT64_MAX / sectorSize) {
    return false;
  }
  bytes = sectors * sectorSize;
  return true;
}

// One reading of the image's table with a sector size (nullopt: the one the
// device has, 512 for a file): the table found, none (nullopt), or an error.
ntfs::Result<std::optional<PartitionTable>, TableError> ReadWith(const std::filesystem::path& image,
                                                                 std::optional<std::uint32_t> sectorSize) {
  const Context context(fdisk_new_context());
  std::vector<std::string> warnings;
  if (!context || fdisk_set_ask(context.get(), Collect, &warnings) != 0 ||
      (sectorSize && fdisk_save_user_sector_size(context.get(), *sectorSize, *sectorSize) != 0)) {
    return ntfs::Fail(TableError{"cannot set up the partition table reader"});
  }
  if (fdisk_assign_device(context.get(), image.c_str(), 1) != 0) {
    return ntfs::Fail(TableError{"cannot open the image to read its partition table"});
  }
  if (fdisk_has_label(context.get()) == 0) {
    return std::optional<PartitionTable>{};
  }
  const fdisk_label* label = fdisk_get_label(context.get(), nullptr);
  PartitionTable table;
  table.scheme = label != nullptr && fdisk_label_get_name(label) != nullptr ? fdisk_label_get_name(label) : "unknown";
  table.sectorSize = static_cast<std::uint32_t>(fdisk_get_sector_size(context.get()));
  if (table.sectorSize == 0 || !ToBytes(fdisk_get_nsectors(context.get()), table.sectorSize, table.imageSize)) {
    return ntfs::Fail(TableError{"the image's size cannot be read"});
  }
  fdisk_table* raw = nullptr;
  if (fdisk_get_partitions(context.get(), &raw) != 0) {
    fdisk_unref_table(raw);
    return ntfs::Fail(TableError{"the partition table cannot be read"});
  }
  const Table entries(raw);
  const std::size_t count = entries ? fdisk_table_get_nents(entries.get()) : 0;
  if (count > kMaxPartitions) {
    table.partitions.resize(count);
    return ntfs::Fail(*CheckPartitions(table));
  }
  const bool mbr = table.scheme == "dos";
  for (std::size_t i = 0; i < count; ++i) {
    fdisk_partition* entry = fdisk_table_get_partition(entries.get(), i);
    if (entry == nullptr || fdisk_partition_has_partno(entry) == 0 || fdisk_partition_has_start(entry) == 0 ||
        fdisk_partition_has_size(entry) == 0) {
      return ntfs::Fail(TableError{"the partition table cannot be read"});
    }
    Partition p;
    p.number = static_cast<int>(fdisk_partition_get_partno(entry) + 1);
    if (!ToBytes(fdisk_partition_get_start(entry), table.sectorSize, p.offset) ||
        !ToBytes(fdisk_partition_get_size(entry), table.sectorSize, p.size)) {
      return ntfs::Fail(
          TableError{std::string("partition ").append(std::to_string(p.number)).append(" lies beyond any disk")});
    }
    p.type = TypeOf(entry, mbr);
    p.container = fdisk_partition_is_container(entry) != 0;
    std::size_t parent = 0;
    if (fdisk_partition_is_nested(entry) != 0 && fdisk_partition_get_parent(entry, &parent) == 0) {
      p.parent = static_cast<int>(parent + 1);
    }
    table.partitions.push_back(std::move(p));
  }
  table.chainCut = ChainCut(table, warnings);
  return std::optional<PartitionTable>{std::move(table)};
}

bool IsGpt(const ntfs::Result<std::optional<PartitionTable>, TableError>& read) {
  return read && *read && read->value().scheme == "gpt";
}

// An MBR whose only use is to guard a GPT (an entry of type 0xEE), read as an
// MBR because no GPT was found behind it.
bool IsProtective(const PartitionTable& table) {
  if (table.scheme != "dos") {
    return false;
  }
  for (const Partition& p : table.partitions) {
    if (p.type == "0xee") {
      return true;
    }
  }
  return false;
}

// The image's size in bytes, a block device's too.
std::optional<std::uint64_t> SizeOf(const std::filesystem::path& image) {
  const int fd = ::open(image.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    return std::nullopt;
  }
  const off_t end = ::lseek(fd, 0, SEEK_END);
  ::close(fd);
  return end < 0 ? std::nullopt : std::optional<std::uint64_t>(static_cast<std::uint64_t>(end));
}

// Refuses GPT headers that would make libfdisk allocate more than the image
// holds, at every sector size it will be asked to read with.
std::optional<TableError> CheckHeaders(const std::filesystem::path& image, std::uint64_t imageSize,
                                       std::optional<std::uint32_t> sectorSize) {
  ntfs::OsError error;
  const auto source = ntfs::OpenFileByteSource(image, error);
  if (!source) {
    return TableError{"cannot open the image to read its partition table"};
  }
  for (const std::uint32_t each : {512U, 4096U}) {
    if (!sectorSize || *sectorSize == each) {
      if (auto bad = CheckGptHeaders(*source, imageSize, each)) {
        return bad;
      }
    }
  }
  return std::nullopt;
}

}  // namespace

ntfs::Result<std::optional<PartitionTable>, TableError> ReadPartitionTable(const std::filesystem::path& image,
                                                                           std::optional<std::uint32_t> sectorSize) {
  // An image file tells no sector size; a GPT says its own by where its
  // header lies (LBA 1). Without a size given, the device's own is tried
  // first (512 for a file), as fdisk does, and 4096 when no GPT showed; an
  // MBR is read with the first.
  const auto size = SizeOf(image);
  if (!size) {
    return ntfs::Fail(TableError{"cannot open the image to read its partition table"});
  }
  if (*size < sectorSize.value_or(512)) {
    return std::optional<PartitionTable>{};  // no table fits
  }
  if (auto bad = CheckHeaders(image, *size, sectorSize)) {
    return ntfs::Fail(*bad);
  }
  auto found = ReadWith(image, sectorSize);
  if (!sectorSize && *size >= 4096 && found && !IsGpt(found)) {
    auto wide = ReadWith(image, 4096);
    if (IsGpt(wide)) {
      found = std::move(wide);
    }
  }
  if (!found || !*found) {
    return found;
  }
  PartitionTable& table = found->value();
  if (table.scheme == "dos" && table.partitions.empty()) {
    // The boot signature alone, which every FAT and exFAT boot sector
    // carries, with no entry behind it: no table.
    return std::optional<PartitionTable>{};
  }
  if (IsProtective(table)) {
    // A protective MBR whose GPT is missing or broken: no partition in it can
    // be trusted.
    const std::string sizes =
        sectorSize ? std::to_string(*sectorSize).append("-byte sectors") : std::string("512- or 4096-byte sectors");
    return ntfs::Fail(TableError{std::string("the image has a protective MBR but neither of its GPT headers, nor the "
                                             "entries they point at, can be read (at ")
                                     .append(sizes)
                                     .append(")")});
  }
  MarkFaults(table);
  if (auto bad = CheckPartitions(table)) {
    return ntfs::Fail(*bad);
  }
  return found;
}

}  // namespace lorvane::partition
