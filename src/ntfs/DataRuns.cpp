/*
 * Decodes mapping pairs into extents. Each pair has a header byte giving the widths of two fields:
 * a length in clusters and a signed step from the previous mapped run's position. DecodeRuns
 * carries the running vcn and lcn from pair to pair and checks the arithmetic before doing it;
 * FitsInBytes then tests whether the finished list can be addressed in bytes.
 */
#include "ntfs/DataRuns.h"

#include <optional>

namespace lorvane::ntfs {
namespace {

// Reads a little-endian field of width bytes; sign-extends when asked.
std::uint64_t ReadField(std::span<const std::byte> bytes, std::size_t width, bool isSigned) {
  std::uint64_t value = 0;
  for (std::size_t i = 0; i < width; ++i) {
    value |= std::uint64_t{std::to_integer<std::uint8_t>(bytes[i])} << (8 * i);
  }
  // Fills the upper bytes with ones when the top bit is set: the single byte 0xF0 becomes -16. A
  // width of 8 needs no filling, and shifting by 64 would be undefined. Signed reads need a width
  // of at least 1.
  if (isSigned && width < 8 && (std::to_integer<std::uint8_t>(bytes[width - 1]) & 0x80U) != 0) {
    value |= ~std::uint64_t{0} << (8 * width);
  }
  return value;
}

}  // namespace

std::string_view Describe(RunError error) {
  switch (error) {
    case RunError::kFieldTooWide:
      return "data run field wider than 8 bytes";
    case RunError::kZeroLength:
      return "data run of zero length";
    case RunError::kOutsideVolume:
      return "data run outside the volume";
    case RunError::kOverflow:
      return "data run arithmetic overflow";
  }
  return "bad data run";
}

std::optional<RunError> DecodeRuns(std::span<const std::byte> pairs, std::uint64_t firstVcn,
                                   std::uint64_t volumeClusters, std::vector<Extent>& out) {
  std::size_t cursor = 0;
  std::uint64_t vcn = firstVcn;
  std::int64_t lcn = 0;
  while (cursor < pairs.size()) {
    const auto header = std::to_integer<std::uint8_t>(pairs[cursor]);
    if (header == 0) {
      break;
    }
    // A header of 0x21 means one length byte followed by two offset bytes.
    const std::size_t lengthWidth = header & 0x0FU;
    const std::size_t offsetWidth = header >> 4U;
    if (lengthWidth > 8 || offsetWidth > 8) {
      return RunError::kFieldTooWide;
    }
    if (lengthWidth == 0) {
      return RunError::kZeroLength;
    }
    if (pairs.size() - cursor - 1 < lengthWidth + offsetWidth) {
      // The fields run past the attribute: the run list is cut short.
      return RunError::kOverflow;
    }
    const std::span<const std::byte> fields = pairs.subspan(cursor + 1, lengthWidth + offsetWidth);
    const std::uint64_t length = ReadField(fields, lengthWidth, false);
    if (length == 0) {
      return RunError::kZeroLength;
    }
    // Keeps vcn + length from wrapping, which FitsInBytes relies on when it adds the two again.
    if (length > static_cast<std::uint64_t>(INT64_MAX) || vcn > UINT64_MAX - length) {
      return RunError::kOverflow;
    }
    // No offset field marks a sparse run. It leaves lcn alone, so the next step counts from the
    // last mapped run.
    Extent extent{vcn, 0, length, offsetWidth == 0};
    if (!extent.sparse) {
      const auto delta = static_cast<std::int64_t>(ReadField(fields.subspan(lengthWidth), offsetWidth, true));
      // Signed overflow is undefined, so the test comes before the addition. Steps of 100 and then
      // -16 put runs at 100 and 84.
      if ((delta > 0 && lcn > INT64_MAX - delta) || (delta < 0 && lcn < INT64_MIN - delta)) {
        return RunError::kOverflow;
      }
      lcn += delta;
      if (lcn < 0) {
        return RunError::kOutsideVolume;
      }
      extent.lcn = static_cast<std::uint64_t>(lcn);
      if (extent.lcn > volumeClusters || length > volumeClusters - extent.lcn) {
        return RunError::kOutsideVolume;
      }
    }
    out.push_back(extent);
    vcn += length;
    cursor += 1 + lengthWidth + offsetWidth;
  }
  return std::nullopt;
}

bool FitsInBytes(std::span<const Extent> extents, std::uint32_t bytesPerCluster) {
  if (extents.empty()) {
    return true;
  }
  // Decoded runs ascend in vcn, so the last one ends highest. At 4096 bytes per cluster the limit
  // is 2^52 - 1 clusters.
  const Extent& last = extents.back();
  return last.vcn + last.length <= UINT64_MAX / bytesPerCluster;
}

}  // namespace lorvane::ntfs
