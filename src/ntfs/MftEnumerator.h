#pragma once
// Walks $MFT once, in record order, and yields every file and folder the way
// the change-journal enumeration reports them: one entry per in-use base
// record that has a long name.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ntfs/Attributes.h"
#include "ntfs/ExtensionNames.h"
#include "ntfs/FileNameIndex.h"
#include "ntfs/HolderReader.h"
#include "ntfs/ListLoader.h"
#include "ntfs/MftRecordStream.h"
#include "ntfs/SkipReason.h"
#include "ntfs/Volume.h"

namespace lorvane::ntfs {

// Records below this are the volume's own metafiles (the root folder, 5,
// among them) and are never yielded.
inline constexpr std::uint64_t kFirstUserRecord = 16;
inline constexpr std::uint64_t kExtendRecord = 11;
inline constexpr std::uint64_t kRecordIndexMask = 0x0000FFFFFFFFFFFFULL;

struct EnumerationOptions {
  // $Extend's contents ($ObjId, $Quota, $UsnJrnl...) are metafiles too.
  bool includeExtendChildren = false;
  std::size_t chunkBytes = kDefaultChunkBytes;
};

struct FileEntry {
  std::uint64_t recordIndex = 0;
  std::uint16_t sequence = 0;
  std::uint16_t recordFlags = 0;      // kRecordIsDirectory, kRecordInExtend
  std::uint64_t parentReference = 0;  // from the chosen $FILE_NAME, sequence included
  std::int64_t usn = 0;
  std::uint32_t standardFlags = 0;  // $STANDARD_INFORMATION's file attributes
  std::uint32_t securityId = 0;
  std::uint8_t nameSpace = 0;
  std::u16string name;

  [[nodiscard]] std::uint64_t FileReference() const noexcept { return (std::uint64_t{sequence} << 48) | recordIndex; }
  [[nodiscard]] bool IsDirectory() const noexcept { return (recordFlags & kRecordIsDirectory) != 0; }
};

class MftEnumerator {
 public:
  explicit MftEnumerator(const Volume& volume, EnumerationOptions options = {}, std::uint64_t startIndex = 0);

  // Fills entry with the next file or folder; false once $MFT is done.
  // entry.name keeps its capacity from call to call.
  bool Next(FileEntry& entry);

  // The record the next call examines first.
  [[nodiscard]] std::uint64_t NextIndex() const noexcept { return stream_.Position(); }
  [[nodiscard]] std::uint64_t RecordCount() const noexcept { return volume_.RecordCount(); }
  [[nodiscard]] const SkipCounters& Skipped() const noexcept { return skipped_; }
  // The largest change number of the in-use base records examined so far,
  // entries or not (what ScanMaxUsn finds once the walk is done); 0 when none
  // has one.
  [[nodiscard]] std::int64_t HighestUsn() const noexcept { return highestUsn_; }
  // The steps taken over attribute lists so far: one per list entry looked
  // at, per attribute of a record indexed for them, per run of a list. It
  // grows with the bytes of the lists and records read, never with their
  // product, however hostile the lists; the tests hold it to that.
  [[nodiscard]] std::uint64_t ListSteps() const noexcept { return listSteps_ + lists_.Steps(); }

 private:
  enum class Outcome { kEntry, kPass, kSkip };
  struct Chosen {
    FileNameView name;
    bool found = false;
  };

  Outcome Decode(std::uint64_t index, std::span<std::byte> stored, FileEntry& entry, SkipReason& reason);

  Outcome NameFromList(std::uint64_t index, const RecordHeader& header, std::span<const std::byte> record,
                       const AttributeView& list, FileEntry& entry, SkipReason& reason, bool& outsideMft);
  bool NameFromExtensions(std::uint64_t index, const RecordHeader& header, FileEntry& entry);
  bool InsideExtend(std::uint64_t index, std::uint16_t flags, std::uint64_t parentReference);

  const Volume& volume_;
  EnumerationOptions options_;
  MftRecordStream stream_;
  SkipCounters skipped_;
  std::int64_t highestUsn_ = 0;
  std::uint64_t first_;  // the first record the walk examines
  bool unreachableCounted_ = false;
  std::vector<std::uint64_t> extendFolders_{kExtendRecord};
  // Scratch reused from record to record: an extension record.
  std::vector<std::byte> extension_;
  // Made on the first list out of reach in a $MFT file, then kept.
  std::optional<ExtensionNames> extensionNames_;

  // The $FILE_NAME entries of the list at hand, and the record they name.
  struct NameEntry {
    std::uint64_t segment;
    std::size_t position;  // in the list
    std::uint16_t instance;
  };
  std::vector<NameEntry> nameEntries_;
  FileNameIndex holderNames_;
  // The lists read so far: each list's clusters belong to its own file,
  // so the lists read over a walk hold no more than the volume.
  ListLoader lists_;
  // Records read as holders of list entries: each at most twice a walk.
  HolderReader holders_;
  std::uint64_t listSteps_ = 0;
};

// The largest change number of any in-use base record; 0 when none has one.
// Looks at each record's header and $STANDARD_INFORMATION only. progress, when
// given, hears now and then how many records have been examined, of how many.
std::int64_t ScanMaxUsn(const Volume& volume, std::size_t chunkBytes = kDefaultChunkBytes,
                        const std::function<void(std::uint64_t, std::uint64_t)>& progress = {});

// Copies a name's little-endian UTF-16 bytes into text, reusing its capacity.
void AssignName(std::span<const std::byte> bytes, std::u16string& text);

}  // namespace lorvane::ntfs
