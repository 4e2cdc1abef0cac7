#pragma once
// Where the reader's bytes come from: an image file, a block device, or a
// buffer in memory (tests and fuzzers). The reader only ever asks for a range
// at an offset; it never writes.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <utility>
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

// Bytes a source lends without copying them. They stay valid as long as
// this view, or a copy of it, lives, whatever is asked of the source meanwhile.
class ByteView {
 public:
  ByteView() = default;
  ByteView(std::span<const std::byte> bytes, std::shared_ptr<const void> owner)
      : bytes_(bytes), owner_(std::move(owner)) {}

  [[nodiscard]] std::span<const std::byte> bytes() const noexcept { return bytes_; }
  [[nodiscard]] bool empty() const noexcept { return bytes_.empty(); }

 private:
  std::span<const std::byte> bytes_;
  std::shared_ptr<const void> owner_;  // keeps a mapping alive; null for memory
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

  // The size bytes from offset on where the source already holds them (in
  // memory, or in the page cache through a mapping of the file), or an empty
  // view when it cannot lend that range (past the end, a device, no mapping):
  // the caller then reads it with ReadAt. Saves the copy that reading makes.
  virtual ByteView View(std::uint64_t offset, std::size_t size);
};

// A source over bytes the caller keeps alive. It lends views of them unless
// told not to (so that tests can take the path of sources that only read).
class MemoryByteSource final : public ByteSource {
 public:
  explicit MemoryByteSource(std::span<const std::byte> bytes, bool lendViews = true)
      : bytes_(bytes), lendViews_(lendViews) {}
  ReadStatus ReadAt(std::uint64_t offset, std::span<std::byte> out) override;
  ByteView View(std::uint64_t offset, std::size_t size) override;

 private:
  std::span<const std::byte> bytes_;
  bool lendViews_;
};

}  // namespace lorvane::ntfs
