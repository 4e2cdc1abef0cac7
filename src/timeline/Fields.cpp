/*
 * Turns one row into a set of values, one slot per column, which the CSV and JSON Lines writers
 * then print in column order. IsTableRow has to be asked first: FillFields follows the record
 * pointer unchecked, and an orphan folder row, which IsTableRow turns down, has none. FillFields
 * empties all slots and then fills those the row has data for, so a slot not marked present means
 * no value. Keeping one FieldValues from row to row lets recently formatted times be used again.
 */
#include "timeline/Fields.h"

#include <charconv>

#include "base/FileTime.h"
#include "base/FlagNames.h"
#include "ntfs/Attributes.h"
#include "ntfs/MftEnumerator.h"

namespace lorvane::timeline {
namespace {

// These values index both kFields and the arrays of FieldValues, so their order must match kFields
// entry for entry. Each group of four times must stay created, modified, changed, accessed,
// because Times counts up from the first.
enum Field : std::size_t {
  kEntry,
  kSequence,
  kParentEntry,
  kParentSequence,
  kInUse,
  kIsDirectory,
  kPath,
  kName,
  kStream,
  kStreamType,
  kSize,
  kAllocated,
  kSiCreated,
  kSiModified,
  kSiChanged,
  kSiAccessed,
  kFnCreated,
  kFnModified,
  kFnChanged,
  kFnAccessed,
  kFlags,
  kUsn,
  kSecurityId,
  kOwnerId,
  kLinks,
  kDamaged,
};

// The largest 64-bit value has 20 digits, so 24 characters hold any value and to_chars cannot run
// out of room.
void Number(FieldValues& out, Field field, std::uint64_t value) {
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  out.text[field].assign(digits, end);
  out.present[field] = true;
}

void Bool(FieldValues& out, Field field, bool value) {
  out.text[field].assign(value ? "true" : "false");
  out.present[field] = true;
}

void Time(FieldValues& out, Field field, std::uint64_t fileTime) {
  std::string& text = out.text[field];
  // Zero never matches here, since slots not yet used hold zero with an empty text.
  for (std::size_t i = 0; i < FieldValues::kRecentTimes; ++i) {
    if (out.recentTimes[i] == fileTime && fileTime != 0) {
      text.assign(out.recentText[i]);
      out.present[field] = !text.empty();
      return;
    }
  }
  // This appends, so it relies on FillFields having cleared the slot.
  AppendIsoFileTime(fileTime, text);
  out.present[field] = !text.empty();
  // The slots are reused in turn: the ninth time formatted goes to slot 0 again (8 % 8) and
  // replaces the oldest.
  const std::size_t slot = out.nextRecent++ % FieldValues::kRecentTimes;
  out.recentTimes[slot] = fileTime;
  out.recentText[slot].assign(text);
}

void Times(FieldValues& out, Field first, const ntfs::StandardTimes& times) {
  Time(out, first, times.created);
  Time(out, static_cast<Field>(first + 1), times.modified);
  Time(out, static_cast<Field>(first + 2), times.changed);
  Time(out, static_cast<Field>(first + 3), times.accessed);
}

}  // namespace

bool IsTableRow(const Row& row) {
  return (row.kind == RowKind::kStream || row.kind == RowKind::kBare) && !row.extension;
}

void FillFields(const Row& row, char16_t letter, FieldValues& out) {
  for (std::size_t i = 0; i < kFields.size(); ++i) {
    out.text[i].clear();
    out.names[i].clear();
    out.present[i] = false;
  }
  const ntfs::RecordDetails& record = *row.record;
  Number(out, kEntry, record.index);
  Number(out, kSequence, record.sequence);
  if (row.name != nullptr) {
    Number(out, kParentEntry, row.name->parentReference & ntfs::kRecordIndexMask);
    Number(out, kParentSequence, row.name->parentReference >> 48);
    Times(out, kFnCreated, row.name->times);
  }
  Bool(out, kInUse, record.InUse());
  Bool(out, kIsDirectory, record.IsDirectory());
  std::u16string& path = out.names[kPath];
  path.push_back(letter);
  path.append(u":\\");
  if (!row.root) {
    for (const char16_t c : row.folder) {
      path.push_back(c == u'/' ? u'\\' : c);
    }
    if (!row.folder.empty()) {
      path.push_back(u'\\');
    }
    path.append(row.listedName);
  }
  out.present[kPath] = true;
  out.names[kName] = row.listedName;
  out.present[kName] = true;
  // Marked present even without a stream, so JSON shows an empty string here, while type and sizes
  // become null.
  out.present[kStream] = true;
  if (row.stream != nullptr) {
    out.names[kStream] = row.stream->name;
    out.text[kStreamType].assign(row.stream->type == ntfs::kAttrData ? "$DATA" : "$INDEX_ROOT");
    out.present[kStreamType] = true;
    Number(out, kSize, row.stream->size);
    Number(out, kAllocated, row.stream->allocatedSize);
  }
  if (const auto& si = record.standard) {
    Times(out, kSiCreated, si->times);
    AppendFlagNames(si->flags, FileAttributeNames(), out.text[kFlags]);
    out.present[kFlags] = true;
    if (si->usn) {
      Number(out, kUsn, *si->usn);
    }
    if (si->securityId) {
      Number(out, kSecurityId, *si->securityId);
    }
    if (si->ownerId) {
      Number(out, kOwnerId, *si->ownerId);
    }
  }
  Number(out, kLinks, row.links);
  Bool(out, kDamaged, record.damaged);
}

}  // namespace lorvane::timeline
