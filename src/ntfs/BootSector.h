#pragma once
// The NTFS boot sector: where the volume's sizes and the master file table
// are. Every size is checked before anything is read with it.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "ntfs/Result.h"

namespace lorvane::ntfs {

inline constexpr std::size_t kBootSectorBytes = 512;
inline constexpr std::uint32_t kMaxClusterBytes = 2U * 1024U * 1024U;
inline constexpr std::uint32_t kMinRecordBytes = 1024;
inline constexpr std::uint32_t kMaxRecordBytes = 64U * 1024U;

struct Geometry {
  std::uint32_t bytesPerSector = 0;
  std::uint32_t bytesPerCluster = 0;
  std::uint32_t bytesPerRecord = 0;
  std::uint64_t totalSectors = 0;
  std::uint64_t totalClusters = 0;
  std::uint64_t mftCluster = 0;
  std::uint64_t mftOffset = 0;  // byte offset of record 0
};

enum class BootError {
  kTooShort,
  kNoSignature,
  kBadSectorSize,
  kBadClusterSize,
  kBadRecordSize,
  kBadVolumeSize,
  kBadMftLocation,
};

std::string_view Describe(BootError error);

// Decodes the first 512 bytes of a volume.
Result<Geometry, BootError> ParseBootSector(std::span<const std::byte> sector);

}  // namespace lorvane::ntfs
