#pragma once
// Bytes in memory read through a counter: what a listing of them reads, to
// hold the work of a walk to the size of the image, never to a clock.
#include <cstdint>
#include <memory>
#include <span>

#include "ntfs/ByteSource.h"

namespace lorvane::testing {

class CountingSource final : public ntfs::ByteSource {
 public:
  CountingSource(std::span<const std::byte> bytes, std::shared_ptr<std::uint64_t> read)
      : inner_(bytes), read_(std::move(read)) {}

  ntfs::ReadStatus ReadAt(std::uint64_t offset, std::span<std::byte> out) override {
    *read_ += out.size();
    return inner_.ReadAt(offset, out);
  }

 private:
  ntfs::MemoryByteSource inner_;
  std::shared_ptr<std::uint64_t> read_;
};

}  // namespace lorvane::testing
