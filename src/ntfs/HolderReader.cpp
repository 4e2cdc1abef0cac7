/*
 * Reads a record only if its remembered owner is unknown or the wanted one, and notes the owner
 * after each read, failed ones included, so that a later mismatch costs a map look-up.
 */
#include "ntfs/HolderReader.h"

namespace lorvane::ntfs {
namespace {

constexpr std::uint64_t kIndexMask = 0x0000FFFFFFFFFFFFULL;
// No base record has this number: the owner of a record that cannot be read.
constexpr HolderReader::Owner kNobody{false, UINT64_MAX};

}  // namespace

HolderReader::HolderReader(const Volume& volume) : volume_(volume), bytes_(volume.geometry().bytesPerRecord) {}

std::optional<RecordHeader> HolderReader::Read(std::uint64_t segment, Owner wanted) {
  if (segment >= volume_.RecordCount()) {
    return std::nullopt;
  }
  const auto known = owners_.find(segment);
  if (known != owners_.end() && !(known->second == wanted)) {
    return std::nullopt;
  }
  ++reads_;
  const auto got = volume_.ReadRecord(segment, bytes_);
  Owner owner = kNobody;
  if (got) {
    // A free record's owner drops the sequence in the top 16 bits: reference 0x0005000000000020
    // becomes 0x20.
    owner = got->InUse() ? InUse(got->baseReference) : Free(got->baseReference & kIndexMask);
  }
  owners_[segment] = owner;
  if (!(owner == wanted)) {
    return std::nullopt;
  }
  return *got;
}

}  // namespace lorvane::ntfs
