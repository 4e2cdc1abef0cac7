#pragma once
// Where the reader's bytes come from: an image file, a block device, or a
// buffer in memory (tests and fuzzers). The reader only ever asks for a range
// at an offset, copied into a buffer it owns; it never writes, and never
// touches the source's bytes where they lie, so a source that shrinks or
// fails underneath it gives failed reads, not faults.
#include <cstddef>
#include <cstdint>
#include <span>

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

  // A hint that the size bytes from offset on will be read soon, so the
  // system can start fetching them; sources without such a thing ignore it.
  virtual void WillNeed(std::uint64_t /*offset*/, std::uint64_t /*size*/) {}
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
