#include "partition/GptHeaderCheck.h"

#include <zlib.h>

#include <array>
#include <span>
#include <string>
#include <vector>

#include "base/LittleEndian.h"

namespace lorvane::partition {
namespace {

constexpr std::array<char, 8> kSignature{'E', 'F', 'I', ' ', 'P', 'A', 'R', 'T'};
constexpr std::uint32_t kMinHeaderBytes = 92;
constexpr std::size_t kChecksumAt = 16;
// Every GPT writer makes arrays of 16 KiB (128 entries); a few give more
// room. 16 MiB holds 131,072 entries, far past any table a person makes,
// and bounds what libfdisk allocates on a large disk too.
constexpr std::uint64_t kMaxEntryArrayBytes = std::uint64_t{16} << 20;

std::uint32_t Crc32(std::span<const std::byte> bytes) {
  // zlib takes bytes as its own unsigned char type.
  const auto* data = reinterpret_cast<const Bytef*>(bytes.data());  // NOLINT
  return static_cast<std::uint32_t>(crc32(0, data, static_cast<uInt>(bytes.size())));
}

std::string At(std::uint64_t lba) { return std::string("the GPT header at sector ").append(std::to_string(lba)); }

// One place: nothing (no header there, or one libfdisk passes over), the
// error that refuses the image, or, through next, the backup place a trusted
// header names.
std::optional<TableError> CheckOne(ntfs::ByteSource& image, std::uint64_t imageSize, std::uint32_t sectorSize,
                                   std::uint64_t lba, std::optional<std::uint64_t>* next) {
  std::vector<std::byte> sector(sectorSize);
  if (lba >= imageSize / sectorSize || !image.ReadAt(lba * sectorSize, sector).ok()) {
    return std::nullopt;  // libfdisk cannot read it either
  }
  const std::span<const std::byte> bytes(sector);
  for (std::size_t i = 0; i < kSignature.size(); ++i) {
    if (bytes[i] != static_cast<std::byte>(kSignature[i])) {
      return std::nullopt;
    }
  }
  const auto headerBytes = LoadLE<std::uint32_t>(bytes.data() + 12);
  if (headerBytes < kMinHeaderBytes || headerBytes > sectorSize) {
    return TableError{At(lba)
                          .append(" gives its own size as ")
                          .append(std::to_string(headerBytes))
                          .append(" bytes, outside its sector: it is damaged")};
  }
  const auto stored = LoadLE<std::uint32_t>(bytes.data() + kChecksumAt);
  WriteLE<std::uint32_t>(sector, kChecksumAt, 0);
  if (Crc32(bytes.first(headerBytes)) != stored) {
    return std::nullopt;  // not trusted, so never used
  }
  const std::uint64_t entries = LoadLE<std::uint32_t>(bytes.data() + 80);
  const std::uint64_t entryBytes = LoadLE<std::uint32_t>(bytes.data() + 84);
  const std::uint64_t arrayBytes = entries * entryBytes;  // both below 2^32: no overflow
  if (arrayBytes > imageSize || arrayBytes > kMaxEntryArrayBytes) {
    return TableError{At(lba)
                          .append(" claims ")
                          .append(std::to_string(entries))
                          .append(" entries of ")
                          .append(std::to_string(entryBytes))
                          .append(" bytes, more than ")
                          .append(arrayBytes > imageSize ? "the image's " + std::to_string(imageSize) + " bytes"
                                                         : std::string("any table holds (16 MiB)"))
                          .append(": it is damaged")};
  }
  if (next != nullptr) {
    *next = LoadLE<std::uint64_t>(bytes.data() + 32);
  }
  return std::nullopt;
}

}  // namespace

std::optional<TableError> CheckGptHeaders(ntfs::ByteSource& image, std::uint64_t imageSize, std::uint32_t sectorSize) {
  if (sectorSize < kMinHeaderBytes || imageSize / sectorSize < 2) {
    return std::nullopt;
  }
  std::optional<std::uint64_t> backup;
  if (auto bad = CheckOne(image, imageSize, sectorSize, 1, &backup)) {
    return bad;
  }
  const std::uint64_t last = imageSize / sectorSize - 1;
  if (auto bad = CheckOne(image, imageSize, sectorSize, last, nullptr)) {
    return bad;
  }
  if (backup && *backup != last && *backup != 1) {
    return CheckOne(image, imageSize, sectorSize, *backup, nullptr);
  }
  return std::nullopt;
}

}  // namespace lorvane::partition
