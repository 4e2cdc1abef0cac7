#pragma once
// Where the reader's bytes come from: an image file, a block device, or a
// buffer in memory (tests and fuzzers). The reader only ever asks for a range
// at an offset; it never writes.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace lorvane::ntfs {

struct ReadStatus {
  enum class Kind { kOk, kPastEnd, kError };
  Kind kind = Kind::kOk;
  int nativeError = 0;  // errno, or the Win32 error code under Windows

  [[nodiscard]] bool ok() const noexcept { return kind == Kind::kOk; }
  static ReadStatus Ok() { return {}; }
  static ReadStatus PastEnd() { return {Kind::kPastEnd, 0}; }
  static ReadStatus Error(int native) { return {Kind::kError, native}; }
};

class ByteSource {
 public:
  ByteSource() = default;
  ByteSource(const ByteSource&) = delete;
  ByteSource& operator=(const ByteSource&) = delete;
  virtual ~ByteSource() = default;

  // Fills all of out from offset on, or reports why it could not. A range
  // that reaches past the end of the source is kPastEnd, even when part of
  // it could be read.
  virtual ReadStatus ReadAt(std::uint64_t offset, std::span<std::byte> out) = 0;
};

// A source over bytes the caller keeps alive.
class MemoryByteSource final : public ByteSource {
 public:
  explicit MemoryByteSource(std::span<const std::byte> bytes) : bytes_(bytes) {}
  ReadStatus ReadAt(std::uint64_t offset, std::span<std::byte> out) override;

 private:
  std::span<const std::byte> bytes_;
};

}  // namespace lorvane::ntfs
