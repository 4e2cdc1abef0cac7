#pragma once
// Reads the records attribute lists name as holders of their files'
// attributes, remembering whose each one turned out to be. A record holds
// attributes of one file only, so however many lists name it, it is read at
// most twice over a walk: once for a list not its file's, once for its own.
#include <cstdint>
#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

#include "ntfs/Attributes.h"
#include "ntfs/Volume.h"

namespace lorvane::ntfs {

class HolderReader {
 public:
  // Whose attributes a record holds: an in-use one those of the base
  // reference it gives, sequence included; a free one those of its base
  // record's number.
  struct Owner {
    bool inUse = false;
    std::uint64_t base = 0;
    friend bool operator==(const Owner&, const Owner&) = default;
  };
  static Owner InUse(std::uint64_t reference) noexcept { return {true, reference}; }
  static Owner Free(std::uint64_t index) noexcept { return {false, index}; }

  explicit HolderReader(const Volume& volume);

  // Reads the record when it is, or may be, wanted's; its bytes are then in
  // Bytes() until the next call. nullopt: past the table, unreadable, or
  // another file's (known without reading it again).
  std::optional<RecordHeader> Read(std::uint64_t segment, Owner wanted);
  [[nodiscard]] std::span<const std::byte> Bytes() const noexcept { return bytes_; }
  // Records read so far.
  [[nodiscard]] std::uint64_t Reads() const noexcept { return reads_; }

 private:
  const Volume& volume_;
  std::vector<std::byte> bytes_;
  // Past the table nothing is read, so nothing there is remembered.
  std::unordered_map<std::uint64_t, Owner> owners_;
  std::uint64_t reads_ = 0;
};

}  // namespace lorvane::ntfs
