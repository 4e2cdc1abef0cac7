/*
 * Walks the volume's record table once and builds an index from base record to the extension
 * records that hold its names. Find filters records with cheap peeks, checks the remaining ones on
 * a prepared copy, and sorts the pairs it collects; HoldersOf then answers by binary search.
 */
#include "ntfs/ExtensionNames.h"

#include <algorithm>
#include <numeric>

#include "ntfs/Attributes.h"
#include "ntfs/MftRecordStream.h"

namespace lorvane::ntfs {
namespace {

// The low 48 bits of a file reference are the record number; the upper 16 are the sequence number,
// dropped here.
constexpr std::uint64_t kIndexMask = 0x0000FFFFFFFFFFFFULL;

bool HoldsFileName(std::span<const std::byte> record, const RecordHeader& header) {
  AttributeWalker walker(record, header);
  AttributeView attr;
  while (walker.Next(attr) == AttributeWalker::Step::kAttribute) {
    if (attr.type == kAttrFileName) {
      return true;
    }
  }
  return false;
}

}  // namespace

ExtensionNames ExtensionNames::Find(const Volume& volume, std::size_t chunkBytes) {
  std::vector<std::uint64_t> bases;
  std::vector<std::uint64_t> holders;
  MftRecordStream stream(volume, 0, chunkBytes);
  MftRecordStream::Record record;
  std::vector<std::byte> prepared(volume.geometry().bytesPerRecord);
  while (stream.Next(record)) {
    // These peeks spare most work on unsuitable records before the copy. A base reference of 0
    // marks a base record, not an extension.
    if (!record.readable || CheckSignature(record.bytes) || (PeekFlags(record.bytes) & kRecordInUse) == 0 ||
        PeekBaseReference(record.bytes) == 0) {
      continue;
    }
    const auto header = CopyPrepared(record.bytes, prepared);
    if (header && header->IsAt(record.index) && HoldsFileName(prepared, *header)) {
      bases.push_back(header->baseReference & kIndexMask);
      holders.push_back(record.index);
    }
  }
  // The walk gives holders in record order; a stable sort by base keeps it.
  std::vector<std::size_t> order(bases.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  // Sorting positions instead of values lets one order rearrange both arrays, keeping each holder
  // beside its base.
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return bases[a] < bases[b]; });
  ExtensionNames names;
  names.bases_.reserve(order.size());
  names.holders_.reserve(order.size());
  for (const std::size_t i : order) {
    names.bases_.push_back(bases[i]);
    names.holders_.push_back(holders[i]);
  }
  return names;
}

std::span<const std::uint64_t> ExtensionNames::HoldersOf(std::uint64_t baseIndex) const {
  // With bases {5, 5, 9} and holders {40, 62, 41}, asking for 5 gives {40, 62}; an unknown base
  // gives an empty span. The span points into this object and must not outlive it.
  const auto [first, last] = std::equal_range(bases_.begin(), bases_.end(), baseIndex);
  return std::span(holders_).subspan(static_cast<std::size_t>(first - bases_.begin()),
                                     static_cast<std::size_t>(last - first));
}

}  // namespace lorvane::ntfs
