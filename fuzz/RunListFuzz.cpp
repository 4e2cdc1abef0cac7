// Decodes a run list and reads through it, as the reader does for $MFT and
// for attribute lists, with the cluster size, the volume's size, the first
// VCN and the piece read all taken from the input. Checks that the decoded
// runs stay on the volume and follow on from one another; that a read ends
// and gives exactly the bytes a cluster-by-cluster model of the runs gives,
// or fails where the model does; and that the records of $MFT such runs
// would hold are hollow exactly where a run is sparse or maps clusters an
// earlier run maps.
//
// Input: a byte choosing the cluster size (512 << (b % 13): 512 bytes to
// 2 MiB), the volume's clusters (8 bytes), the first VCN (8 bytes), the
// read's offset (8 bytes) and size (2 bytes), then the mapping pairs.
// The dictionary (run_list.dict) holds run headers with lengths near the
// sizes that wrap 64 bits of bytes.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>
#include <span>
#include <vector>

#include "FuzzCheck.h"
#include "FuzzInput.h"
#include "ntfs/ByteSource.h"
#include "ntfs/DataRuns.h"
#include "ntfs/HollowRecords.h"
#include "ntfs/Volume.h"

namespace {

using lorvane::ntfs::Extent;

constexpr std::size_t kDiskBytes = 64 * 1024;
constexpr std::size_t kMaxChecked = 256;  // runs compared with each other one by one

std::byte DiskByte(std::uint64_t offset) { return static_cast<std::byte>((offset * 7 + offset / 251) & 0xFFU); }

// The byte at position of the runs, by the plain definition: none when no
// run holds it or the disk ends first.
std::optional<std::byte> Model(std::span<const Extent> extents, std::uint64_t bytesPerCluster, std::uint64_t position) {
  const std::uint64_t vcn = position / bytesPerCluster;
  const auto after =
      std::upper_bound(extents.begin(), extents.end(), vcn, [](std::uint64_t v, const Extent& e) { return v < e.vcn; });
  if (after != extents.begin()) {
    const Extent& e = *std::prev(after);
    if (vcn - e.vcn < e.length) {
      if (e.sparse) {
        return std::byte{0};
      }
      // Inside the volume, whose bytes fit in 64 bits.
      const std::uint64_t at = (e.lcn + (vcn - e.vcn)) * bytesPerCluster + position % bytesPerCluster;
      if (at >= kDiskBytes) {
        return std::nullopt;
      }
      return DiskByte(at);
    }
  }
  return std::nullopt;
}

bool Overlap(const Extent& a, const Extent& b) {
  return !a.sparse && !b.sparse && a.lcn < b.lcn + b.length && b.lcn < a.lcn + a.length;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  lorvane::fuzz::FuzzInput in(data, size);
  const std::uint32_t bytesPerCluster = 512U << (in.Take<std::uint8_t>() % 13U);
  // The boot sector's checks keep the volume's bytes within 64 bits.
  const std::uint64_t volumeClusters = std::min<std::uint64_t>(in.Take<std::uint64_t>(), UINT64_MAX / bytesPerCluster);
  const auto firstVcn = in.Take<std::uint64_t>();
  const auto offset = in.Take<std::uint64_t>();
  const std::size_t readSize = in.Take<std::uint16_t>() % 8192U;
  const std::vector<std::byte> pairs = in.TakeBytes(in.Left());

  std::vector<Extent> extents;
  const auto error = lorvane::ntfs::DecodeRuns(pairs, firstVcn, volumeClusters, extents);
  (void)error;
  std::uint64_t vcn = firstVcn;
  for (const Extent& e : extents) {
    FUZZ_CHECK(e.vcn == vcn && e.length != 0);
    FUZZ_CHECK(e.sparse || (e.lcn <= volumeClusters && e.length <= volumeClusters - e.lcn));
    vcn = e.vcn + e.length;
  }

  std::vector<std::byte> disk(kDiskBytes);
  for (std::size_t i = 0; i < disk.size(); ++i) {
    disk[i] = DiskByte(i);
  }
  lorvane::ntfs::MemoryByteSource source(disk);
  std::vector<std::byte> out(readSize, std::byte{0x5A});
  const lorvane::ntfs::ReadStatus status =
      lorvane::ntfs::ReadThroughRuns(source, bytesPerCluster, extents, offset, out);
  bool modelReads = offset <= UINT64_MAX - readSize;
  for (std::size_t i = 0; modelReads && i < readSize; ++i) {
    const auto expected = Model(extents, bytesPerCluster, offset + i);
    modelReads = expected.has_value();
    if (status.ok()) {
      FUZZ_CHECK(expected.has_value() && out[i] == *expected);
    }
  }
  FUZZ_CHECK(status.ok() == modelReads);

  // The runs as $MFT's: 1 KiB records, hollow where sparse or repeated.
  // The reader refuses $MFT runs past 64 bits of bytes before this.
  if (!lorvane::ntfs::FitsInBytes(extents, bytesPerCluster)) {
    return 0;
  }
  lorvane::ntfs::HollowRecords hollow(bytesPerCluster, 1024);
  for (const Extent& e : extents) {
    hollow.Add(e);
  }
  const auto& spans = hollow.Spans();
  for (std::size_t i = 0; i < spans.size(); ++i) {
    FUZZ_CHECK(spans[i].first < spans[i].end);
    FUZZ_CHECK(i == 0 || spans[i - 1].end <= spans[i].first);
  }
  const std::size_t checked = std::min(extents.size(), kMaxChecked);
  for (std::size_t i = 0; i < checked; ++i) {
    const Extent& e = extents[i];
    const bool repeated = std::any_of(extents.begin(), extents.begin() + static_cast<std::ptrdiff_t>(i),
                                      [&](const Extent& earlier) { return Overlap(earlier, e); });
    // Every byte of the runs has an offset within 64 bits (checked above).
    const std::uint64_t firstByte = e.vcn * bytesPerCluster;
    const std::uint64_t firstRecord = firstByte / 1024;
    const std::uint64_t lastRecord = ((e.vcn + e.length) * bytesPerCluster - 1) / 1024;
    if (e.sparse || repeated) {
      FUZZ_CHECK(hollow.Find(firstRecord) != nullptr && hollow.Find(lastRecord) != nullptr);
    } else if (firstByte % 1024 == 0 && e.length * bytesPerCluster >= 1024) {
      // A record wholly inside a run that is neither is no other run's.
      FUZZ_CHECK(hollow.Find(firstRecord) == nullptr);
    }
  }
  return 0;
}
