/*
 * A first-in, first-out store that packs file entries tightly into large byte blocks and turns the
 * oldest one into a USN version 2 record on demand. Push appends to the last block; the Front
 * methods and WriteFront read the oldest entry without removing it, and Pop then steps past it and
 * frees its block once that is used up. The Front methods, WriteFront and Pop need a store that is
 * not empty, so callers test Empty() first.
 */
#include "platform/image/KeptEntries.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "base/LittleEndian.h"
#include "platform/image/UsnRecordWriter.h"
#include "scanner/UsnStructures.h"

namespace lorvane::platform::image {
namespace {

// One kept entry: its numbers, then its name's bytes.
constexpr std::size_t kFileReference = 0;
constexpr std::size_t kParentReference = 8;
constexpr std::size_t kUsn = 16;
constexpr std::size_t kAttributes = 24;
constexpr std::size_t kSecurityId = 28;
constexpr std::size_t kNameBytes = 32;
// The fixed part takes 34 bytes, so an entry with a name of 5 units takes 44 and the next one
// starts right behind it. Entries therefore fall on unaligned addresses, and their fields are read
// with LoadLE, not through a struct.
constexpr std::size_t kName = 34;

std::size_t NameBytesAt(const std::byte* entry) noexcept { return LoadLE<std::uint16_t>(entry + kNameBytes); }

}  // namespace

void KeptEntries::Push(const ntfs::FileEntry& entry) {
  // A name is at most 255 units long; the bound only keeps the field honest.
  const std::size_t nameBytes = std::min<std::size_t>(2 * entry.name.size(), 0xFFFE);
  const std::size_t length = kName + nameBytes;
  // An entry lies whole in one block. When the rest of the last block is too short it is left
  // unused and a new block begins.
  if (blocks_.empty() || blocks_.back().capacity - blocks_.back().size < length) {
    const std::size_t capacity = std::max(kBlockBytes, length);
    // The block's memory starts out uninitialised; only the bytes below size have been written and
    // may be read.
    blocks_.push_back(Block{std::make_unique_for_overwrite<std::byte[]>(capacity), 0, capacity});
  }
  Block& block = blocks_.back();
  const std::span<std::byte> out(block.data.get() + block.size, length);
  WriteLE<std::uint64_t>(out, kFileReference, entry.FileReference());
  WriteLE<std::uint64_t>(out, kParentReference, entry.parentReference);
  WriteLE<std::int64_t>(out, kUsn, entry.usn);
  // Worked out now, because the caller reuses its FileEntry for the next record and only these
  // bytes remain.
  WriteLE<std::uint32_t>(out, kAttributes, UsnFileAttributes(entry));
  WriteLE<std::uint32_t>(out, kSecurityId, entry.securityId);
  // The cast loses nothing, as the cap above fits in 16 bits; being even, it also never cuts a
  // unit in half.
  WriteLE<std::uint16_t>(out, kNameBytes, static_cast<std::uint16_t>(nameBytes));
  std::byte* name = out.data() + kName;
  // Names are stored in the record's byte order, little-endian, so WriteFront can copy them as
  // plain bytes on either kind of machine.
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(name, entry.name.data(), nameBytes);
  } else {
    for (std::size_t i = 0; i < nameBytes / 2; ++i) {
      *name++ = static_cast<std::byte>(entry.name[i] & 0xFFU);
      *name++ = static_cast<std::byte>(entry.name[i] >> 8U);
    }
  }
  block.size += length;
  bytes_ += length;
}

std::uint64_t KeptEntries::FrontRecordIndex() const noexcept {
  return LoadLE<std::uint64_t>(Front() + kFileReference) & ntfs::kRecordIndexMask;
}

std::int64_t KeptEntries::FrontUsn() const noexcept { return LoadLE<std::int64_t>(Front() + kUsn); }

// The name's length is stored in bytes and UsnRecordLength takes units, hence the halving. The
// caller sizes the span for WriteFront with this result.
std::size_t KeptEntries::FrontRecordLength() const noexcept { return UsnRecordLength(NameBytesAt(Front()) / 2); }

void KeptEntries::WriteFront(std::span<std::byte> out) const noexcept {
  const std::byte* entry = Front();
  const std::size_t nameBytes = NameBytesAt(entry);
  if (out.size() < usn::kRecordFixedSize + nameBytes) {
    std::fill(out.begin(), out.end(), std::byte{0});
    return;  // not the length this entry's record has
  }
  // The whole span counts as the record's length, padding included, so a reader stepping by it
  // lands on the next record.
  WriteLE<std::uint32_t>(out, usn::kRecordLength, static_cast<std::uint32_t>(out.size()));
  WriteLE<std::uint16_t>(out, usn::kRecordMajorVersion, 2);
  WriteLE<std::uint16_t>(out, usn::kRecordMinorVersion, 0);
  WriteLE<std::uint64_t>(out, usn::kRecordFileReferenceNumber, LoadLE<std::uint64_t>(entry + kFileReference));
  WriteLE<std::uint64_t>(out, usn::kRecordParentFileReferenceNumber, LoadLE<std::uint64_t>(entry + kParentReference));
  WriteLE<std::int64_t>(out, usn::kRecordUsn, LoadLE<std::int64_t>(entry + kUsn));
  // Time stamp, reason and source are zero, as is the padding after the name.
  std::fill(out.begin() + usn::kRecordTimeStamp, out.begin() + usn::kRecordSecurityId, std::byte{0});
  WriteLE<std::uint32_t>(out, usn::kRecordSecurityId, LoadLE<std::uint32_t>(entry + kSecurityId));
  WriteLE<std::uint32_t>(out, usn::kRecordFileAttributes, LoadLE<std::uint32_t>(entry + kAttributes));
  // Counted in bytes, not in units.
  WriteLE<std::uint16_t>(out, usn::kRecordFileNameLength, static_cast<std::uint16_t>(nameBytes));
  WriteLE<std::uint16_t>(out, usn::kRecordFileNameOffset, static_cast<std::uint16_t>(usn::kRecordFixedSize));
  std::copy_n(entry + kName, nameBytes, out.data() + usn::kRecordFixedSize);
  std::fill(out.begin() + static_cast<std::ptrdiff_t>(usn::kRecordFixedSize + nameBytes), out.end(), std::byte{0});
}

void KeptEntries::Pop() noexcept {
  // Read before anything moves, since the entry's memory may be freed below.
  const std::size_t length = kName + NameBytesAt(Front());
  front_ += length;
  bytes_ -= length;
  // Entries of 44 and 50 bytes fill a block to 94: the first Pop moves front_ to 44, the second to
  // 94, and the block is freed. Memory thus shrinks while the answers go out.
  if (front_ == blocks_.front().size) {
    blocks_.pop_front();
    front_ = 0;
  }
}

}  // namespace lorvane::platform::image
