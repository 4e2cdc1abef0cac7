#pragma once
// Data runs (mapping pairs): where the clusters of a non-resident attribute
// lie on the volume.
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include <optional>

namespace lorvane::ntfs {

struct Extent {
  std::uint64_t vcn = 0;     // first cluster of the run within the attribute
  std::uint64_t lcn = 0;     // first cluster on the volume; unused when sparse
  std::uint64_t length = 0;  // clusters
  bool sparse = false;
};

enum class RunError {
  kFieldTooWide,   // a length or offset field wider than 8 bytes
  kZeroLength,     // a run of no clusters
  kOutsideVolume,  // a run starting before cluster 0 or ending past the volume
  kOverflow,       // cluster arithmetic past 64 bits
};

std::string_view Describe(RunError error);

// Decodes the mapping pairs of an attribute whose runs start at firstVcn on a
// volume of volumeClusters clusters, appending to out. Stops at a zero header
// byte or at the end of the bytes. On an error out keeps the runs decoded
// before it.
std::optional<RunError> DecodeRuns(std::span<const std::byte> pairs, std::uint64_t firstVcn,
                                   std::uint64_t volumeClusters, std::vector<Extent>& out);

// Whether every byte of the runs has an offset within 64 bits: a run list
// that reaches past that is corrupt (kOverflow), however sparse.
bool FitsInBytes(std::span<const Extent> extents, std::uint32_t bytesPerCluster);

}  // namespace lorvane::ntfs
