#pragma once
// A volume that starts somewhere inside a larger image: a partition of a
// whole-disk image, or bytes at an offset the user named. Every read is
// bounded by the range, so a volume can never reach the bytes of its
// neighbours, nor past the range's end even where the image goes on.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>

#include "ntfs/ByteSource.h"

namespace lorvane::ntfs {

class RangeByteSource final : public ByteSource {
 public:
  // length: the range's size in bytes; without it the range runs to the end
  // of the inner source.
  RangeByteSource(std::unique_ptr<ByteSource> inner, std::uint64_t offset, std::optional<std::uint64_t> length);

  ReadStatus ReadAt(std::uint64_t offset, std::span<std::byte> out) override;
  // Passed on inside the range, so a partition's volume is read ahead as a
  // bare one is.
  void WillNeed(std::uint64_t offset, std::uint64_t size) override;

 private:
  std::unique_ptr<ByteSource> inner_;
  std::uint64_t offset_;
  std::uint64_t length_;
};

}  // namespace lorvane::ntfs
