#pragma once
// A change journal for volumes made with libntfs-3g, which writes none:
// USN_RECORD_V2 records laid out as Windows lays them (8-byte aligned, never
// across a 4 KiB page, the page's tail left zero), and $Extend\$UsnJrnl with
// its $Max and its $J stream (a sparse start, then the pages) put on a
// volume.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace lorvane::bench {

inline constexpr std::uint64_t kRootRecord = 5;
inline constexpr std::uint32_t kUsnCreate = 0x100;
inline constexpr std::uint32_t kUsnDelete = 0x200;
inline constexpr std::uint32_t kUsnRenameOld = 0x1000;
inline constexpr std::uint32_t kUsnRenameNew = 0x2000;
inline constexpr std::uint32_t kUsnHardLink = 0x10000;
inline constexpr std::uint32_t kUsnDataExtend = 0x2;
inline constexpr std::uint32_t kUsnClose = 0x80000000;

inline constexpr std::uint64_t Reference(std::uint64_t record, std::uint16_t sequence) {
  return (std::uint64_t{sequence} << 48) | record;
}

class UsnPages {
 public:
  // start: the $J offset of the first page (the sparse bytes before it);
  // each record's USN is its offset in $J.
  explicit UsnPages(std::uint64_t start) : start_(start) {}

  void Add(std::uint64_t file, std::uint64_t parent, std::u16string_view name, std::uint32_t reasons,
           std::uint32_t attributes, std::uint64_t time);
  [[nodiscard]] const std::vector<std::byte>& Bytes() const { return bytes_; }
  [[nodiscard]] std::uint64_t Start() const { return start_; }
  [[nodiscard]] std::size_t Count() const { return count_; }

 private:
  std::uint64_t start_;
  std::vector<std::byte> bytes_;
  std::size_t count_ = 0;
};

// Mounts image, gives $Extend the journal's file with $Max and a $J of
// sparseBytes of holes followed by pages, and unmounts; throws on failure.
void AddUsnJournal(const std::string& image, std::uint64_t sparseBytes, const std::vector<std::byte>& pages);

// The sequence number of a record on a volume being made.
std::uint16_t SequenceOf(const std::string& image, std::uint64_t record);

}  // namespace lorvane::bench
