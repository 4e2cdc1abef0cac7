#pragma once
// The volume a fuzz input describes: its size (8 bytes), then pieces of it,
// each a 32-bit offset, a 16-bit length and that many bytes; zeros wherever
// no piece lies, a later piece over an earlier one. Real volumes are mostly
// zeros, so their seeds stay small, and the fuzzer can still change every
// byte the reader looks at, and the volume's size too.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "FuzzInput.h"
#include "ntfs/ByteSource.h"

namespace lorvane::fuzz {

class ChunkedByteSource final : public ntfs::ByteSource {
 public:
  ChunkedByteSource(const std::uint8_t* data, std::size_t size) {
    FuzzInput in(data, size);
    size_ = in.Take<std::uint64_t>();
    while (!in.Empty()) {
      Piece piece;
      piece.offset = in.Take<std::uint32_t>();
      const auto length = in.Take<std::uint16_t>();
      piece.bytes = in.TakeBytes(length);
      pieces_.push_back(std::move(piece));
    }
  }

  [[nodiscard]] std::uint64_t Size() const noexcept { return size_; }

  ntfs::ReadStatus ReadAt(std::uint64_t offset, std::span<std::byte> out) override {
    if (offset > size_ || out.size() > size_ - offset) {
      return ntfs::ReadStatus::PastEnd();
    }
    std::fill(out.begin(), out.end(), std::byte{0});
    const std::uint64_t end = offset + out.size();
    for (const Piece& piece : pieces_) {
      const std::uint64_t from = std::max<std::uint64_t>(piece.offset, offset);
      const std::uint64_t to = std::min<std::uint64_t>(piece.offset + piece.bytes.size(), end);
      if (from < to) {
        std::copy(piece.bytes.begin() + static_cast<std::ptrdiff_t>(from - piece.offset),
                  piece.bytes.begin() + static_cast<std::ptrdiff_t>(to - piece.offset),
                  out.begin() + static_cast<std::ptrdiff_t>(from - offset));
      }
    }
    return ntfs::ReadStatus::Ok();
  }

 private:
  struct Piece {
    std::uint64_t offset = 0;
    std::vector<std::byte> bytes;
  };
  std::uint64_t size_ = 0;
  std::vector<Piece> pieces_;
};

// A source read as at most maxBytes long: zeros past the input's pieces cost
// nothing to store but a walk over them costs time, and a real file of that
// size would simply take longer to list.
class CappedSource final : public ntfs::ByteSource {
 public:
  static constexpr std::uint64_t kMaxBytes = 16U * 1024U * 1024U;

  CappedSource(const std::uint8_t* data, std::size_t size) : inner_(data, size) {}
  ntfs::ReadStatus ReadAt(std::uint64_t offset, std::span<std::byte> out) override {
    if (offset > kMaxBytes || out.size() > kMaxBytes - offset) {
      return ntfs::ReadStatus::PastEnd();
    }
    return inner_.ReadAt(offset, out);
  }

 private:
  ChunkedByteSource inner_;
};

}  // namespace lorvane::fuzz
