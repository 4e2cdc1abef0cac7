/*
 * Holds a whole NTFS volume in memory so that tests can find, read and alter its file records. The
 * constructor reads the boot sector's geometry, then $MFT's own record, whose run list lets
 * RecordOffset turn a record's number into a place in the image. Record hands out a copy with the
 * update sequence undone, and EditRecord puts it back before storing the changed copy. The static
 * helpers work on such a plain copy, not on the image's raw bytes.
 */
#include "corrupt/TestImage.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace lorvane::testing {
namespace {

constexpr std::uint32_t kFileName = 0x30;
constexpr std::uint32_t kData = 0x80;
constexpr std::uint32_t kEnd = 0xFFFFFFFFU;
// Fixups cover 512-byte steps whatever sector size the boot sector gives.
constexpr std::size_t kStride = 512;

}  // namespace

std::uint64_t Get(std::span<const std::byte> bytes, std::size_t offset, std::size_t width) {
  // Testing the offset first keeps the subtraction from wrapping. Values are little-endian: bytes
  // 00 02 read as 0x0200, 512.
  if (offset > bytes.size() || width > bytes.size() - offset || width > 8) {
    throw std::out_of_range("test image read out of range");
  }
  std::uint64_t value = 0;
  for (std::size_t i = 0; i < width; ++i) {
    value |= static_cast<std::uint64_t>(std::to_integer<std::uint8_t>(bytes[offset + i])) << (8 * i);
  }
  return value;
}

void Put(std::span<std::byte> bytes, std::size_t offset, std::size_t width, std::uint64_t value) {
  if (offset > bytes.size() || width > bytes.size() - offset || width > 8) {
    throw std::out_of_range("test image write out of range");
  }
  for (std::size_t i = 0; i < width; ++i) {
    bytes[offset + i] = static_cast<std::byte>((value >> (8 * i)) & 0xFFU);
  }
}

TestImage::TestImage(std::vector<std::byte> bytes) : bytes_(std::move(bytes)) {
  const auto bytesPerSector = static_cast<std::uint32_t>(Get(bytes_, 0x0B, 2));
  const auto sectorsPerCluster = static_cast<std::uint32_t>(Get(bytes_, 0x0D, 1));
  bytesPerCluster_ = bytesPerSector * sectorsPerCluster;
  const auto perRecord = static_cast<std::int8_t>(Get(bytes_, 0x40, 1));
  // A negative value is a power of two in bytes, a positive one a count of clusters: 0xF6 is -10,
  // so 1 << 10 = 1024 bytes.
  bytesPerRecord_ = perRecord < 0 ? 1U << static_cast<unsigned>(-perRecord)
                                  : static_cast<std::uint32_t>(perRecord) * bytesPerCluster_;
  const std::uint64_t mftLcn = Get(bytes_, 0x30, 8);
  // Record(0) needs runs to find anything, yet the real ones are inside record 0. This temporary
  // run, rounded up to whole clusters, covers just that record.
  mftRuns_ = {Run{mftLcn, (bytesPerRecord_ + bytesPerCluster_ - 1) / bytesPerCluster_}};
  recordCount_ = 1;
  const std::vector<std::byte> zero = Record(0);
  const auto data = FindAttribute(zero, kData);
  if (!data) {
    throw std::runtime_error("test image: $MFT has no $DATA");
  }
  mftRuns_ = DecodeRuns(zero, *data);
  // 0x30 holds the data size of the non-resident $DATA; the division drops a partial last record.
  recordCount_ = Get(zero, *data + 0x30, 8) / bytesPerRecord_;
}

TestImage TestImage::Load(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    throw std::runtime_error("cannot read " + path.string());
  }
  const std::vector<char> chars{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  std::vector<std::byte> bytes(chars.size());
  for (std::size_t i = 0; i < chars.size(); ++i) {
    bytes[i] = static_cast<std::byte>(chars[i]);
  }
  return TestImage(std::move(bytes));
}

void TestImage::Save(const std::filesystem::path& path) const {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes_.data()), static_cast<std::streamsize>(bytes_.size()));
  if (!out) {
    throw std::runtime_error("cannot write " + path.string());
  }
}

// Walks the runs, taking off each one's size until the byte falls inside one. With 4096-byte
// clusters, 1024-byte records and runs of 1 cluster at 4 and 2 at 100, record 5 is byte 5120, so
// 1024 into the second run: 410624.
std::uint64_t TestImage::RecordOffset(std::uint64_t index) const {
  std::uint64_t byte = index * bytesPerRecord_;
  for (const Run& run : mftRuns_) {
    const std::uint64_t size = run.count * bytesPerCluster_;
    if (byte < size) {
      return run.lcn * bytesPerCluster_ + byte;
    }
    byte -= size;
  }
  throw std::out_of_range("record beyond $MFT's runs");
}

std::vector<std::byte> TestImage::Record(std::uint64_t index) const {
  const std::uint64_t at = RecordOffset(index);
  if (at + bytesPerRecord_ > bytes_.size()) {
    throw std::out_of_range("record beyond the image");
  }
  const auto first = bytes_.begin() + static_cast<std::ptrdiff_t>(at);
  std::vector<std::byte> record(first, first + bytesPerRecord_);
  if (Get(record, 0, 4) != 0x454C4946U) {  // "FILE"
    return record;
  }
  const std::size_t usa = Get(record, 4, 2);
  const std::size_t count = Get(record, 6, 2);
  // Entry 0 of the array is the sequence number, so the saved bytes start at entry 1: it belongs
  // at offset 510, entry 2 at 1022.
  for (std::size_t i = 1; i < count && i * kStride <= record.size(); ++i) {
    Put(record, i * kStride - 2, 2, Get(record, usa + 2 * i, 2));
  }
  return record;
}

// The edit sees real data in place of the fixup bytes. The header is read again afterwards, so an
// edit to the array's position or count takes effect; the sequence number is reused, not advanced.
void TestImage::EditRecord(std::uint64_t index, const std::function<void(std::span<std::byte>)>& edit) {
  std::vector<std::byte> record = Record(index);
  edit(record);
  const std::size_t usa = Get(record, 4, 2);
  const std::size_t count = Get(record, 6, 2);
  const std::uint64_t sequence = Get(record, usa, 2);
  for (std::size_t i = 1; i < count && i * kStride <= record.size(); ++i) {
    Put(record, usa + 2 * i, 2, Get(record, i * kStride - 2, 2));
    Put(record, i * kStride - 2, 2, sequence);
  }
  std::copy(record.begin(), record.end(), bytes_.begin() + static_cast<std::ptrdiff_t>(RecordOffset(index)));
}

std::optional<std::size_t> TestImage::FindAttribute(std::span<const std::byte> record, std::uint32_t type, int nth) {
  std::size_t at = Get(record, 0x14, 2);
  while (at + 8 <= record.size()) {
    const auto kind = static_cast<std::uint32_t>(Get(record, at, 4));
    const std::size_t length = Get(record, at + 4, 4);
    // A zero length would keep the walk on the same attribute for ever.
    if (kind == kEnd || length == 0) {
      return std::nullopt;
    }
    // The count drops only on a matching type, so nth 0 is the first match.
    if (kind == type && nth-- == 0) {
      return at;
    }
    at += length;
  }
  return std::nullopt;
}

// Gives the offset of the end marker itself, where a new attribute would begin.
std::size_t TestImage::AttributesEnd(std::span<const std::byte> record) {
  std::size_t at = Get(record, 0x14, 2);
  while (Get(record, at, 4) != kEnd) {
    at += Get(record, at + 4, 4);
  }
  return at;
}

std::size_t TestImage::RunsOffset(std::span<const std::byte> record, std::size_t attribute) {
  return attribute + Get(record, attribute + 0x20, 2);
}

std::vector<TestImage::Run> TestImage::DecodeRuns(std::span<const std::byte> record, std::size_t attribute) {
  std::vector<Run> runs;
  std::size_t at = RunsOffset(record, attribute);
  std::int64_t lcn = 0;
  for (;;) {
    // The low half gives the width of the length, the high half that of the offset: 0x21 means one
    // length byte, then two offset bytes.
    const auto head = static_cast<std::size_t>(Get(record, at, 1));
    if (head == 0) {
      return runs;
    }
    const std::size_t lengthBytes = head & 15U;
    const std::size_t offsetBytes = head >> 4U;
    const std::uint64_t count = Get(record, at + 1, lengthBytes);
    // A run without an offset is sparse: it adds no entry and leaves lcn as it was.
    if (offsetBytes != 0) {
      std::uint64_t delta = Get(record, at + 1 + lengthBytes, offsetBytes);
      // Offsets are signed and relative to the previous run, so the top bit is extended: one byte
      // 0xF0 is -16, taking lcn 100 to 84. Eight bytes need no extension, and shifting by 64 would
      // be undefined.
      if (offsetBytes < 8 && (delta >> (8 * offsetBytes - 1)) != 0) {
        delta |= ~std::uint64_t{0} << (8 * offsetBytes);
      }
      lcn += static_cast<std::int64_t>(delta);
      runs.push_back(Run{static_cast<std::uint64_t>(lcn), count});
    }
    at += 1 + lengthBytes + offsetBytes;
  }
}

// The record's sequence number fills the top 16 bits: sequence 3 of record 40 gives
// 0x0003000000000028.
std::uint64_t TestImage::Reference(std::uint64_t index) const { return (Get(Record(index), 0x10, 2) << 48) | index; }

std::optional<std::uint64_t> TestImage::FindRecord(std::u16string_view name) const {
  for (std::uint64_t index = 0; index < recordCount_; ++index) {
    const std::vector<std::byte> record = Record(index);
    // Passes over records without the signature, those not in use, and extension records, which
    // name a base record at 0x20.
    if (Get(record, 0, 4) != 0x454C4946U || (Get(record, 0x16, 2) & 1U) == 0 || Get(record, 0x20, 8) != 0) {
      continue;
    }
    for (int nth = 0;; ++nth) {
      const auto attribute = FindAttribute(record, kFileName, nth);
      if (!attribute) {
        break;
      }
      const std::size_t value = *attribute + Get(record, *attribute + 0x14, 2);
      const std::size_t units = Get(record, value + 0x40, 1);
      std::u16string found;
      for (std::size_t u = 0; u < units; ++u) {
        found.push_back(static_cast<char16_t>(Get(record, value + 0x42 + 2 * u, 2)));
      }
      // Compares exactly, case included, against every $FILE_NAME of the record; the lowest
      // matching record number wins.
      if (found == name) {
        return index;
      }
    }
  }
  return std::nullopt;
}

}  // namespace lorvane::testing
