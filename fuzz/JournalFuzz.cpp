// Lists a change journal made of the input's bytes against a $MFT copy made
// of them too, the way lorvane-scan --journal --mft lists one: records read
// with resynchronisation, paths by rewind, written in one of the three
// formats, with reads of $J in small pieces (so records cross them) and one
// stretch of $J that fails to read. Checks that it ends, that the records are
// no more than the bytes could hold, that the counts add up, and that the
// JSON Lines form has one line per record.
//
// Input: the $MFT copy's size (2 bytes, little-endian, in 64-byte units),
// one byte choosing the format and the read size, two bytes placing the
// unreadable stretch, then the $MFT copy, then $J.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>

#include "FuzzCheck.h"
#include "journal/JournalListing.h"
#include "journal/MftNames.h"
#include "ntfs/ByteSource.h"
#include "ntfs/Volume.h"
#include "scanner/ByteSink.h"

namespace {

class StringSink final : public lorvane::ByteSink {
 public:
  void Write(std::span<const std::byte> bytes) override {
    text.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());  // NOLINT
  }
  std::string text;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 5) {
    return 0;
  }
  const std::size_t mftSize = std::min<std::size_t>((data[0] | (std::size_t{data[1]} << 8)) * 64, size - 5);
  const std::uint8_t mode = data[2];
  const std::size_t badAt = (data[3] | (std::size_t{data[4]} << 8)) * 8;
  const auto* bytes = reinterpret_cast<const std::byte*>(data + 5);  // NOLINT
  const std::span<const std::byte> mft(bytes, mftSize);
  const std::span<const std::byte> journalBytes(bytes + mftSize, size - 5 - mftSize);

  lorvane::journal::NameState state;
  lorvane::ntfs::MemoryByteSource mftSource(mft);
  if (auto volume = lorvane::ntfs::Volume::OpenMftFile(mftSource)) {
    auto names = lorvane::journal::ReadMftNames(*volume);
    FUZZ_CHECK(names.damagedRecords + names.unreadableRecords <= volume->RecordCount());
    state = std::move(names.state);
  }

  lorvane::journal::JournalData journal;
  if (!journalBytes.empty()) {
    journal.ranges.push_back({0, journalBytes.size()});
  }
  const std::size_t badSize = (mode & 0x80) != 0 ? 4096 : 0;
  journal.read = [&](std::uint64_t offset, std::span<std::byte> out) {
    if (offset > journalBytes.size() || out.size() > journalBytes.size() - offset) {
      return lorvane::ntfs::ReadStatus::PastEnd();
    }
    if (offset < badAt + badSize && badAt < offset + out.size()) {
      return lorvane::ntfs::ReadStatus::Error(5);
    }
    std::memcpy(out.data(), journalBytes.data() + static_cast<std::size_t>(offset), out.size());
    return lorvane::ntfs::ReadStatus::Ok();
  };

  lorvane::journal::JournalListingOptions options;
  options.format = static_cast<lorvane::journal::JournalFormat>(mode % 3);
  options.chunkBytes = 4096 + 8 * static_cast<std::size_t>((mode >> 2) & 0x1F);
  StringSink sink;
  const auto counts = lorvane::journal::WriteJournalListing(state, journal, options, sink);
  FUZZ_CHECK(counts.scan.records <= journalBytes.size() / 64);
  FUZZ_CHECK(counts.unresolved <= counts.scan.records);
  FUZZ_CHECK(counts.scan.skippedBytes + counts.scan.unreadableBytes <= journalBytes.size());
  if (options.format == lorvane::journal::JournalFormat::kJsonl) {
    std::size_t lines = 0;
    for (const char c : sink.text) {
      lines += c == '\n' ? 1 : 0;
    }
    FUZZ_CHECK(lines == counts.scan.records);
  }
  return 0;
}
