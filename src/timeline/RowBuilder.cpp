#include "timeline/RowBuilder.h"

#include "ntfs/Attributes.h"
#include "ntfs/MftEnumerator.h"
#include "ntfs/MftRecordStream.h"

namespace lorvane::timeline {
namespace {

constexpr std::uint64_t kProgressEvery = 65536;

bool IsLong(const ntfs::FileNameDetails& name) { return name.nameSpace != ntfs::kNamespaceDos; }

}  // namespace

std::uint64_t RecordRows::Emit(const Row& row) {
  if (written_ >= kMaxRowsPerRecord) {
    return 0;
  }
  ++written_;
  writer_.Write(row);
  return 1;
}

std::uint64_t RecordRows::WriteName(const ntfs::RecordDetails& record, const ntfs::FileNameDetails* name, char nameType,
                                    bool extension) {
  Row row;
  row.pathSerial = ++pathSerial_;
  row.extension = extension;
  row.record = &record;
  row.name = name;
  row.folder = folder_;
  row.listedName = listed_;
  row.nameType = nameType;
  row.deleted = !record.InUse();
  row.root = record.index == kRootRecord;
  row.links = links_;
  std::uint64_t rows = 0;
  for (const ntfs::StreamDetails& stream : record.streams) {
    if (Cut()) {
      return rows;
    }
    row.kind = RowKind::kStream;
    row.stream = &stream;
    rows += Emit(row);
  }
  row.stream = nullptr;
  if (times_ != nullptr) {
    row.kind = RowKind::kFileName;
    row.times = times_;
    for (const ntfs::FileNameDetails* attribute : timesAttributes_) {
      if (Cut()) {
        return rows;
      }
      row.attribute = attribute;
      rows += Emit(row);
    }
    row.times = nullptr;
    row.attribute = nullptr;
  }
  // [T] A record with neither $DATA nor $INDEX_ROOT still gets a line.
  if (record.streams.empty()) {
    row.kind = RowKind::kBare;
    rows += Emit(row);
  }
  return rows;
}

// [T] A folder's $DATA attributes are listed again through its "." entry
// when the walk enters it: "folder/.:stream".
std::uint64_t RecordRows::WriteDots(const ntfs::RecordDetails& record) {
  std::uint64_t rows = 0;
  bool pathMade = false;
  for (const ntfs::StreamDetails& stream : record.streams) {
    if (Cut()) {
      break;
    }
    if (stream.type != ntfs::kAttrData) {
      continue;
    }
    if (!pathMade) {
      folder_.clear();
      if (record.index != kRootRecord) {
        tree_.AppendFolderPath(record.index, folder_);
      }
      pathMade = true;
    }
    Row row;
    row.pathSerial = ++pathSerial_;
    row.kind = RowKind::kDot;
    row.record = &record;
    row.stream = &stream;
    row.folder = folder_;
    row.listedName = u".";
    row.nameType = 'd';
    row.deleted = !record.InUse();
    row.links = links_;
    rows += Emit(row);
  }
  return rows;
}

void RecordRows::CountLongNames(const ntfs::RecordDetails& record) {
  written_ = 0;
  times_ = nullptr;
  links_ = 0;
  for (const ntfs::FileNameDetails& name : record.names) {
    if (IsLong(name)) {
      // [T] The "($FILE_NAME)" line shows the last long name's times.
      times_ = &name;
      ++links_;
    }
  }
  // [T] The "($FILE_NAME)" line goes with the attribute whose id is the one
  // the last long name has in its record: with an attribute list, whose
  // attributes The Sleuth Kit numbers anew, there may be none, or another.
  // Found once for the record, not once per name.
  timesAttributes_.clear();
  if (times_ != nullptr) {
    for (const ntfs::FileNameDetails& attribute : record.names) {
      if (attribute.listedId == times_->instance) {
        timesAttributes_.push_back(&attribute);
      }
    }
  }
}

std::uint64_t RecordRows::WriteExtension(const ntfs::RecordDetails& record) {
  CountLongNames(record);
  std::uint64_t rows = 0;
  for (const ntfs::FileNameDetails& name : record.names) {
    if (Cut()) {
      break;
    }
    const auto folder = IsLong(name) ? tree_.FolderOf(record.index, true, name.parentReference) : std::nullopt;
    if (!folder) {
      continue;
    }
    folder_.clear();
    tree_.AppendFolderPath(*folder, folder_);
    listed_ = name.name;
    rows += WriteName(record, &name, '-', true);
  }
  return rows;
}

std::uint64_t RecordRows::Write(const ntfs::RecordDetails& record) {
  CountLongNames(record);
  std::uint64_t rows = 0;
  if (record.index == kRootRecord) {
    folder_.clear();
    listed_ = u".";
    const ntfs::FileNameDetails* own = times_;
    rows += WriteName(record, own, 'd');
    return rows + WriteDots(record);
  }
  bool listed = false;
  for (const ntfs::FileNameDetails& name : record.names) {
    // Past the record's most rows, no further path is made.
    if (Cut()) {
      listed = true;
      break;
    }
    if (!IsLong(name)) {
      continue;
    }
    const auto folder = tree_.FolderOf(record.index, record.InUse(), name.parentReference);
    if (!folder) {
      continue;
    }
    listed = true;
    folder_.clear();
    tree_.AppendFolderPath(*folder, folder_);
    listed_ = name.name;
    // [T] A name found in its folder's index shows its own type; one found
    // only through $MFT (a deleted one) shows '-'. [D] Also where fls finds a
    // deleted name in the index's slack as well and shows 'r' or 'd'.
    const bool fromIndex = record.InUse() && tree_.InUse(*folder);
    const char type = fromIndex ? (record.IsDirectory() ? 'd' : 'r') : '-';
    rows += WriteName(record, &name, type);
  }
  // [T] A free record that holds no attribute at all was never used: it is
  // no orphan.
  const bool neverUsed = !record.InUse() && !record.standard && record.names.empty() && record.streams.empty();
  if (!listed && !neverUsed && (!record.InUse() || links_ > 0)) {
    // [T] Free records no name reaches, under $OrphanFiles: with their first
    // long name, or as OrphanFile-N. [D] So are in-use ones with a long name
    // that reaches no folder, which fls leaves out.
    const EntryTree::Placement placement = tree_.PlaceOf(record.index);
    folder_.assign(u"$OrphanFiles");
    listed_.clear();
    const ntfs::FileNameDetails* own = nullptr;
    if (placement.name != EntryTree::kNoName) {
      for (const ntfs::FileNameDetails& name : record.names) {
        if (IsLong(name)) {
          own = &name;
          break;
        }
      }
    }
    if (own != nullptr) {
      listed_ = own->name;
    } else {
      AppendOrphanName(record.index, listed_);
    }
    rows += WriteName(record, own, '-');
  }
  if (record.IsDirectory()) {
    rows += WriteDots(record);
  }
  return rows;
}

RowStats BuildRows(const ntfs::Volume& volume, EntryTree& tree, RowWriter& writer,
                   const std::function<void(std::uint64_t, std::uint64_t)>& progress) {
  RowStats stats;
  const std::uint64_t count = tree.RecordCount();
  ntfs::RecordDetailsReader reader(volume);
  ntfs::RecordDetails details;
  RecordRows rows(tree, writer);
  writer.Begin();
  Row orphans;
  orphans.kind = RowKind::kOrphanFolder;
  orphans.listedName = u"$OrphanFiles";
  orphans.nameType = 'V';
  orphans.orphanInode = volume.RecordCount();
  writer.Write(orphans);
  ++stats.rows;
  ntfs::MftRecordStream stream(volume, 0);
  ntfs::MftRecordStream::Record record;
  while (stream.Next(record) && record.index < count) {
    if (progress && record.index % kProgressEvery == 0) {
      progress(record.index, count);
    }
    if (!record.readable || ntfs::CheckSignature(record.bytes)) {
      continue;
    }
    // [T] An extension record is part of its file; but one of $MFT's own,
    // whose base reference reads as record 0, TSK takes for a base record.
    const std::uint64_t base = ntfs::PeekBaseReference(record.bytes);
    const bool extension = base != 0;
    if (extension &&
        ((base & ntfs::kRecordIndexMask) != 0 || (ntfs::PeekFlags(record.bytes) & ntfs::kRecordInUse) == 0)) {
      continue;
    }
    const auto header = ntfs::PrepareRecord(record.bytes);
    if (!header || header->IsExtension() != extension) {
      continue;
    }
    if (!header->IsAt(record.index)) {
      ++stats.damaged;  // a copy of another record: its rows would carry a wrong number
      continue;
    }
    reader.Decode(record.index, record.bytes, *header, details);
    stats.listsOutsideMft += details.listOutsideMft ? 1 : 0;
    const std::uint64_t written = extension ? rows.WriteExtension(details) : rows.Write(details);
    stats.damaged += details.damaged || rows.Cut() ? 1U : 0U;
    stats.records += written != 0 ? 1 : 0;
    stats.rows += written;
  }
  writer.End();
  stats.listSteps += reader.ListSteps();
  stats.extensionReads += reader.ExtensionReads();
  return stats;
}

}  // namespace lorvane::timeline
