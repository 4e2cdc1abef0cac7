#pragma once
// Reads a file's attribute list so that the lists read over one walk hold
// no more than the volume does: a list is never sparse, and its clusters are
// no other list's, nor mapped twice by its own runs. A list that breaks this
// is corrupt and is not read, so a list shared by thousands of files costs
// its bytes once, not once per file.
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "ntfs/Attributes.h"
#include "ntfs/ClusterSet.h"
#include "ntfs/DataRuns.h"
#include "ntfs/Volume.h"

namespace lorvane::ntfs {

class ListLoader {
 public:
  enum class Load { kLoaded, kCorrupt, kOutsideMft };

  explicit ListLoader(const Volume& volume) : volume_(volume) {}

  // A resident list's value as it lies; a non-resident one read from the
  // volume into a buffer kept until the next call. kOutsideMft: a $MFT file
  // lacks the clusters.
  Load Read(const AttributeView& list, std::span<const std::byte>& bytes);

  // The runs looked at so far: grows with the lists' run lists, never with
  // the clusters they claim.
  [[nodiscard]] std::uint64_t Steps() const noexcept { return steps_; }

 private:
  bool Claim(std::uint64_t dataSize);

  const Volume& volume_;
  std::vector<std::byte> buffer_;
  std::vector<Extent> extents_;
  std::vector<std::pair<std::uint64_t, std::uint64_t>> ranges_;
  ClusterSet claimed_;
  std::uint64_t steps_ = 0;
};

}  // namespace lorvane::ntfs
