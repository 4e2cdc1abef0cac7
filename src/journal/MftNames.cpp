#include "journal/MftNames.h"

#include "ntfs/Attributes.h"
#include "ntfs/MftRecordStream.h"

namespace lorvane::journal {
namespace {

constexpr std::u16string_view kJournalName = u"$UsnJrnl";

bool NameIs(std::span<const std::byte> utf16le, std::u16string_view text) {
  if (utf16le.size() != 2 * text.size()) {
    return false;
  }
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto unit = static_cast<char16_t>(std::to_integer<unsigned>(utf16le[2 * i]) |
                                            (std::to_integer<unsigned>(utf16le[2 * i + 1]) << 8));
    if (unit != text[i]) {
      return false;
    }
  }
  return true;
}

// The record's long name: its first $FILE_NAME outside the DOS namespace, or
// its DOS name when it has nothing else.
std::optional<ntfs::FileNameView> LongName(std::span<const std::byte> record, const ntfs::RecordHeader& header) {
  ntfs::AttributeWalker walker(record, header);
  ntfs::AttributeView attribute;
  std::optional<ntfs::FileNameView> chosen;
  while (walker.Next(attribute) == ntfs::AttributeWalker::Step::kAttribute) {
    if (attribute.type != ntfs::kAttrFileName || attribute.nonResident) {
      continue;
    }
    const auto name = ntfs::ParseFileName(attribute.value);
    if (!name) {
      continue;
    }
    if (name->nameSpace != ntfs::kNamespaceDos) {
      return name;
    }
    if (!chosen) {
      chosen = name;
    }
  }
  return chosen;
}

}  // namespace

std::optional<std::uint16_t> SequenceBeforeFree(std::uint16_t sequence) {
  if (sequence == 0) {
    return std::nullopt;
  }
  return sequence == 1 ? std::uint16_t{0xFFFF} : static_cast<std::uint16_t>(sequence - 1);
}

MftNames ReadMftNames(const ntfs::Volume& volume) {
  MftNames out;
  const std::uint64_t limit = volume.ReachableRecords();
  ntfs::MftRecordStream stream(volume, 0);
  ntfs::MftRecordStream::Record record;
  while (stream.Next(record)) {
    if (!record.readable) {
      ++out.unreadableRecords;
      continue;
    }
    if (ntfs::CheckSignature(record.bytes).has_value()) {
      continue;  // never written, or not a record: nothing to name
    }
    const auto header = ntfs::PrepareRecord(record.bytes);
    // A copy of a record found where it does not belong would key its name
    // under a number that is not its own.
    if (!header || !header->IsAt(record.index)) {
      ++out.damagedRecords;
      continue;
    }
    const auto name = LongName(record.bytes, *header);
    if (!name) {
      continue;
    }
    if (header->IsExtension()) {
      // A name kept in an extension record belongs to its base record; the
      // base's own name, when it has one, comes first.
      if (header->InUse() && EntryOf(header->baseReference) < limit) {
        out.state.SetFromMft(header->baseReference, name->name, name->parentReference, false);
      }
      continue;
    }
    std::uint16_t sequence = header->sequence;
    if (!header->InUse()) {
      const auto before = SequenceBeforeFree(sequence);
      if (!before) {
        continue;
      }
      sequence = *before;
    } else if (!out.journalRecord && EntryOf(name->parentReference) == kExtendEntry &&
               NameIs(name->name, kJournalName)) {
      out.journalRecord = record.index;
    }
    out.state.SetFromMft(MakeReference(record.index, sequence), name->name, name->parentReference, true);
  }
  return out;
}

}  // namespace lorvane::journal
