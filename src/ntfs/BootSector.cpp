/*
 * Decodes an NTFS boot sector into a Geometry, stopping at the first field that fails its check.
 * The order of the steps matters: the sector size is needed for the cluster size, the cluster size
 * for the record size, and the cluster count for the bounds of the master file table. A caller
 * gets either a complete Geometry or one BootError, which Describe turns into text.
 */
#include "ntfs/BootSector.h"

#include <algorithm>
#include <bit>

#include "base/LittleEndian.h"

namespace lorvane::ntfs {
namespace {

constexpr std::size_t kOemId = 0x03;
constexpr std::size_t kBytesPerSector = 0x0B;
constexpr std::size_t kSectorsPerCluster = 0x0D;
constexpr std::size_t kTotalSectors = 0x28;
constexpr std::size_t kMftCluster = 0x30;
constexpr std::size_t kClustersPerRecord = 0x40;
constexpr std::string_view kNtfsOem = "NTFS    ";

// Reads bytes 3 to 10 unchecked, so the caller must have checked the sector's size first. The four
// trailing spaces are part of the match.
bool HasNtfsOem(std::span<const std::byte> sector) {
  for (std::size_t i = 0; i < kNtfsOem.size(); ++i) {
    if (std::to_integer<char>(sector[kOemId + i]) != kNtfsOem[i]) {
      return false;
    }
  }
  return true;
}

}  // namespace

// The switch has no default, so a compiler can warn when an enumerator is added without a text;
// the last return serves values outside the enumeration.
std::string_view Describe(BootError error) {
  switch (error) {
    case BootError::kTooShort:
      return "the boot sector is shorter than 512 bytes";
    case BootError::kNoSignature:
      return "no NTFS signature in the boot sector";
    case BootError::kBadSectorSize:
      return "the boot sector gives an invalid sector size";
    case BootError::kBadClusterSize:
      return "the boot sector gives an invalid cluster size";
    case BootError::kBadRecordSize:
      return "the boot sector gives an invalid file record size";
    case BootError::kBadVolumeSize:
      return "the boot sector gives an invalid volume size";
    case BootError::kBadMftLocation:
      return "the boot sector places the master file table outside the volume";
  }
  return "invalid boot sector";
}

Result<Geometry, BootError> ParseBootSector(std::span<const std::byte> sector) {
  if (sector.size() < kBootSectorBytes) {
    return Fail(BootError::kTooShort);
  }
  if (!HasNtfsOem(sector)) {
    return Fail(BootError::kNoSignature);
  }
  Geometry g;
  g.bytesPerSector = LoadLE<std::uint16_t>(sector.data() + kBytesPerSector);
  if (g.bytesPerSector < 256 || g.bytesPerSector > 4096 || !std::has_single_bit(g.bytesPerSector)) {
    return Fail(BootError::kBadSectorSize);
  }

  // Above 128 the field is a negative power of two: 2^(256 - v) sectors.
  const auto perCluster = LoadLE<std::uint8_t>(sector.data() + kSectorsPerCluster);
  std::uint64_t sectorsPerCluster = 0;
  if (perCluster == 0) {
    return Fail(BootError::kBadClusterSize);
  }
  if (perCluster <= 128) {
    if (!std::has_single_bit(perCluster)) {
      return Fail(BootError::kBadClusterSize);
    }
    sectorsPerCluster = perCluster;
  } else {
    // A field of 244 gives a shift of 12, or 4096 sectors, which at 512 bytes each is exactly the
    // 2 MiB limit. Shifts above 21 would exceed that limit at any accepted sector size, and
    // refusing them keeps the shift below 64.
    const unsigned shift = 256U - perCluster;
    if (shift > 21) {
      return Fail(BootError::kBadClusterSize);
    }
    sectorsPerCluster = std::uint64_t{1} << shift;
  }
  // Computed in 64 bits because 2^21 sectors of 4096 bytes would not fit in 32; the narrowing
  // comes after the limit check.
  const std::uint64_t clusterBytes = sectorsPerCluster * g.bytesPerSector;
  if (clusterBytes > kMaxClusterBytes) {
    return Fail(BootError::kBadClusterSize);
  }
  g.bytesPerCluster = static_cast<std::uint32_t>(clusterBytes);

  // Positive: clusters per record; negative: 2^-v bytes.
  const auto perRecord = static_cast<std::int8_t>(LoadLE<std::uint8_t>(sector.data() + kClustersPerRecord));
  std::uint64_t recordBytes = 0;
  // With 4096-byte clusters, 1 gives 4096 bytes; 0xF6 reads as -10 and gives 2^10 = 1024. Zero and
  // values below -31 leave recordBytes at 0, which the minimum below rejects.
  if (perRecord > 0) {
    recordBytes = static_cast<std::uint64_t>(perRecord) * g.bytesPerCluster;
  } else if (perRecord < 0 && perRecord >= -31) {
    recordBytes = std::uint64_t{1} << static_cast<unsigned>(-perRecord);
  }
  if (recordBytes < kMinRecordBytes || recordBytes > kMaxRecordBytes || !std::has_single_bit(recordBytes)) {
    return Fail(BootError::kBadRecordSize);
  }
  g.bytesPerRecord = static_cast<std::uint32_t>(recordBytes);

  g.totalSectors = LoadLE<std::uint64_t>(sector.data() + kTotalSectors);
  // Dividing avoids the overflow it tests for, and ensures that the volume's size in bytes fits in
  // 64 bits.
  if (g.totalSectors == 0 || g.totalSectors > UINT64_MAX / g.bytesPerSector) {
    return Fail(BootError::kBadVolumeSize);
  }
  // Rounds down, so a partial cluster at the end is not counted: 1003 sectors at 8 per cluster
  // give 125.
  g.totalClusters = g.totalSectors / sectorsPerCluster;
  if (g.totalClusters == 0) {
    return Fail(BootError::kBadVolumeSize);
  }

  g.mftCluster = LoadLE<std::uint64_t>(sector.data() + kMftCluster);
  if (g.mftCluster == 0 || g.mftCluster >= g.totalClusters) {
    return Fail(BootError::kBadMftLocation);
  }
  // Cannot overflow: the cluster lies inside the volume, whose byte size was checked above.
  g.mftOffset = g.mftCluster * g.bytesPerCluster;
  return g;
}

}  // namespace lorvane::ntfs
