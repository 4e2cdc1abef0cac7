#pragma once
// A small real NTFS image held in memory, with just enough parsing of its own
// to find the bytes a corrupt-volume case patches: the geometry, where each
// record lies, a record's attributes, a file's record by name. It shares no
// code with the reader, so a fault in the reader cannot hide the test's aim.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace lorvane::testing {

class TestImage {
 public:
  explicit TestImage(std::vector<std::byte> bytes);
  static TestImage Load(const std::filesystem::path& path);

  [[nodiscard]] std::vector<std::byte>& Bytes() noexcept { return bytes_; }
  [[nodiscard]] const std::vector<std::byte>& Bytes() const noexcept { return bytes_; }
  void Save(const std::filesystem::path& path) const;

  [[nodiscard]] std::uint32_t BytesPerCluster() const noexcept { return bytesPerCluster_; }
  [[nodiscard]] std::uint32_t BytesPerRecord() const noexcept { return bytesPerRecord_; }
  [[nodiscard]] std::uint64_t RecordCount() const noexcept { return recordCount_; }
  // Byte offset of a record in the image, through $MFT's runs.
  [[nodiscard]] std::uint64_t RecordOffset(std::uint64_t index) const;

  // Hands the record to edit with its fix-ups undone, then puts them back, so
  // that an edit changes exactly what it means to.
  void EditRecord(std::uint64_t index, const std::function<void(std::span<std::byte>)>& edit);
  // A copy of the record with its fix-ups undone.
  [[nodiscard]] std::vector<std::byte> Record(std::uint64_t index) const;

  // The record of the first in-use base record holding a $FILE_NAME with
  // this name, in any namespace.
  [[nodiscard]] std::optional<std::uint64_t> FindRecord(std::u16string_view name) const;
  // The (sequence << 48) | index reference of a record.
  [[nodiscard]] std::uint64_t Reference(std::uint64_t index) const;

  // Offset in a record of its nth attribute of a type, if any.
  static std::optional<std::size_t> FindAttribute(std::span<const std::byte> record, std::uint32_t type, int nth = 0);
  // Offset in a record of the end marker of its attributes.
  static std::size_t AttributesEnd(std::span<const std::byte> record);
  // Offset in a record of the first byte of a non-resident attribute's runs.
  static std::size_t RunsOffset(std::span<const std::byte> record, std::size_t attribute);

  // Clusters [lcn, lcn + count) of the attribute's runs, sparse runs left out.
  struct Run {
    std::uint64_t lcn;
    std::uint64_t count;
  };
  static std::vector<Run> DecodeRuns(std::span<const std::byte> record, std::size_t attribute);

 private:
  std::vector<std::byte> bytes_;
  std::uint32_t bytesPerCluster_ = 0;
  std::uint32_t bytesPerRecord_ = 0;
  std::uint64_t recordCount_ = 0;
  std::vector<Run> mftRuns_;
};

// Little-endian field access on patched bytes; out-of-range offsets throw, so a
// case that aims wrong fails loudly instead of patching something else.
std::uint64_t Get(std::span<const std::byte> bytes, std::size_t offset, std::size_t width);
void Put(std::span<std::byte> bytes, std::size_t offset, std::size_t width, std::uint64_t value);

}  // namespace lorvane::testing
