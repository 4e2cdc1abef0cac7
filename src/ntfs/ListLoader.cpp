#include "ntfs/ListLoader.h"

#include <algorithm>

namespace lorvane::ntfs {
namespace {

// Far above what real files carry: a list of a file with thousands of links
// is tens of KiB.
constexpr std::uint64_t kMaxAttributeList = 1U << 20;

}  // namespace

ListLoader::Load ListLoader::Read(const AttributeView& list, std::span<const std::byte>& bytes) {
  if (!list.nonResident) {
    bytes = list.value;
    return Load::kLoaded;
  }
  if (!volume_.HoldsVolume()) {
    return Load::kOutsideMft;
  }
  const NonResidentInfo& info = list.nonResidentInfo;
  if (info.lowestVcn != 0 || info.dataSize > kMaxAttributeList) {
    return Load::kCorrupt;
  }
  extents_.clear();
  const Geometry& g = volume_.geometry();
  if (DecodeRuns(info.mappingPairs, 0, g.totalClusters, extents_) || !Claim(info.dataSize)) {
    return Load::kCorrupt;
  }
  buffer_.resize(static_cast<std::size_t>(info.dataSize));
  if (!ReadThroughRuns(volume_.source(), g.bytesPerCluster, extents_, 0, buffer_).ok()) {
    return Load::kCorrupt;
  }
  bytes = buffer_;
  return Load::kLoaded;
}

// Takes the clusters that hold the list's dataSize bytes.
bool ListLoader::Claim(std::uint64_t dataSize) {
  const std::uint64_t clusterBytes = volume_.geometry().bytesPerCluster;
  std::uint64_t needed = dataSize / clusterBytes + (dataSize % clusterBytes != 0 ? 1 : 0);
  ranges_.clear();
  for (const Extent& extent : extents_) {
    if (needed == 0) {
      break;
    }
    ++steps_;
    if (extent.sparse) {
      return false;
    }
    const std::uint64_t take = std::min(extent.length, needed);
    ranges_.emplace_back(extent.lcn, take);
    needed -= take;
  }
  if (needed != 0) {
    return false;  // the runs end before the list does
  }
  std::sort(ranges_.begin(), ranges_.end());
  for (std::size_t i = 0; i < ranges_.size(); ++i) {
    const auto [first, count] = ranges_[i];
    if ((i + 1 < ranges_.size() && ranges_[i + 1].first - first < count) || claimed_.Overlaps(first, count)) {
      return false;
    }
  }
  for (const auto& [first, count] : ranges_) {
    claimed_.Insert(first, count);
  }
  return true;
}

}  // namespace lorvane::ntfs
