#pragma once
// Everything a timeline shows of one file record: its $STANDARD_INFORMATION
// (every time, the flags, and the owner, security and change numbers of the
// long form), each $FILE_NAME with its own times and sizes, each $DATA and
// $INDEX_ROOT with its name and sizes. The attribute list is followed into
// the file's extension records under the enumeration's rules: a list's
// clusters are its file's alone, a record named by lists is read at most
// twice a walk, and each entry and attribute costs a look-up, so the work of
// a walk grows with the bytes read, never with a count read from them.
// Damaged attributes are left out one by one and the record marked damaged;
// nothing read here trusts a length it has not checked against the bytes.
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "ntfs/Attributes.h"
#include "ntfs/DataRuns.h"
#include "ntfs/FileRecord.h"
#include "ntfs/HolderReader.h"
#include "ntfs/ListLoader.h"
#include "ntfs/Volume.h"

namespace lorvane::ntfs {

inline constexpr std::uint32_t kAttrIndexRoot = 0x90;

struct StandardTimes {
  std::uint64_t created = 0;
  std::uint64_t modified = 0;
  std::uint64_t changed = 0;  // the record's change time
  std::uint64_t accessed = 0;
};

struct StandardDetails {
  StandardTimes times;
  std::uint32_t flags = 0;
  std::uint16_t instance = 0;
  // Only the 72-byte form holds these; the 48-byte form of older volumes
  // and of metafiles leaves them out.
  std::optional<std::uint32_t> ownerId;
  std::optional<std::uint32_t> securityId;
  std::optional<std::uint64_t> usn;
};

struct FileNameDetails {
  std::uint64_t parentReference = 0;
  std::uint8_t nameSpace = 0;
  std::uint16_t instance = 0;  // the attribute's id in its record
  std::uint16_t listedId = 0;  // the id The Sleuth Kit gives it (see FollowList)
  std::uint32_t valueLength = 0;
  StandardTimes times;
  std::uint64_t allocatedSize = 0;
  std::uint64_t dataSize = 0;
  std::uint32_t flags = 0;
  std::u16string name;
};

// A $DATA or $INDEX_ROOT attribute; a non-resident $DATA split over several
// records counts once, with the sizes its first piece gives.
struct StreamDetails {
  std::uint32_t type = 0;  // kAttrData or kAttrIndexRoot
  std::uint16_t instance = 0;
  std::uint16_t listedId = 0;  // the id The Sleuth Kit gives it (see FollowList)
  bool resident = true;
  std::uint64_t size = 0;           // value length, or the data size
  std::uint64_t allocatedSize = 0;  // 8-byte rounded value length when resident
  std::u16string name;
};

struct RecordDetails {
  std::uint64_t index = 0;
  std::uint16_t sequence = 0;
  std::uint16_t flags = 0;  // kRecordInUse, kRecordIsDirectory...
  std::optional<StandardDetails> standard;
  // In the order the attributes are met: the extension records the list
  // names, in its order, then the base record's own attributes.
  std::vector<FileNameDetails> names;
  std::vector<StreamDetails> streams;
  // An attribute or the list was damaged: what could be read is here.
  bool damaged = false;
  // An attribute list that lies outside a $MFT file: only the record's own
  // attributes are here.
  bool listOutsideMft = false;

  [[nodiscard]] bool InUse() const noexcept { return (flags & kRecordInUse) != 0; }
  [[nodiscard]] bool IsDirectory() const noexcept { return (flags & kRecordIsDirectory) != 0; }
  [[nodiscard]] std::uint64_t Reference() const noexcept { return (std::uint64_t{sequence} << 48) | index; }
};

// Decodes base records, reusing its buffers from record to record.
class RecordDetailsReader {
 public:
  // namesOnly: only the $FILE_NAME attributes are decoded (for a walk that
  // needs names and parents alone).
  explicit RecordDetailsReader(const Volume& volume, bool namesOnly = false);

  // Fills out from a prepared base record (fix-ups applied, header checked).
  // Extension records are read from the volume; for a free base record only
  // free ones that name it are taken, for an in-use one in-use ones.
  void Decode(std::uint64_t index, std::span<const std::byte> record, const RecordHeader& header, RecordDetails& out);

  // Records read besides the base records: at most two per record a walk.
  [[nodiscard]] std::uint64_t ExtensionReads() const noexcept { return holders_.Reads(); }
  // The steps taken over attribute lists: one per list entry, per run of a
  // list, per attribute of an extension record taken. They grow with the
  // bytes read, never with their product, however hostile the lists.
  [[nodiscard]] std::uint64_t ListSteps() const noexcept {
    return listSteps_ + inUseLists_.Steps() + freeLists_.Steps();
  }

 private:
  void TakeAttributes(std::span<const std::byte> record, const RecordHeader& header, RecordDetails& out, bool skipList);
  void FollowList(const AttributeView& list, const RecordHeader& header, RecordDetails& out);
  void ReadSegments(const RecordHeader& header, RecordDetails& out);
  std::span<const std::uint64_t> HoldersOf(std::uint64_t base);
  // The id The Sleuth Kit gives an extension record's attribute; own when
  // the list does not name it.
  std::uint16_t ListedId(const AttributeView& attr, std::uint16_t own);

  const Volume& volume_;
  bool namesOnly_;
  // The lists of in-use files and of free ones claim their clusters apart:
  // a deleted file's list may lie where a later file's list now does.
  ListLoader inUseLists_;
  ListLoader freeLists_;
  HolderReader holders_;
  std::vector<std::uint64_t> segments_;
  std::set<std::uint64_t> segmentSet_;
  // The attributes the list names outside the base record, each (type,
  // name) once, in the list's order, with the id The Sleuth Kit numbers it
  // by; and where each lies in that order, by (type, name).
  struct ListedAttribute {
    std::uint32_t type = 0;
    std::u16string name;
    std::uint16_t id = 0;
  };
  std::vector<ListedAttribute> listed_;
  std::map<std::pair<std::uint32_t, std::u16string>, std::size_t> listedIndex_;
  std::pair<std::uint32_t, std::u16string> keyScratch_;
  std::u16string nameScratch_;
  // A $MFT file's extension records by base record, made on first need.
  std::optional<std::vector<std::pair<std::uint64_t, std::uint64_t>>> outsideHolders_;
  std::vector<std::uint64_t> holderIndexes_;
  std::uint64_t listSteps_ = 0;
};

}  // namespace lorvane::ntfs
