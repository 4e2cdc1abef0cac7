#pragma once
// One row of a timeline: one attribute of one name of one record, as the
// body file lists them. The writers take the rows they show; the row holds
// views into the builder's buffers, valid until the next row.
#include <cstdint>
#include <string_view>

#include "ntfs/RecordDetails.h"

namespace lorvane::timeline {

enum class RowKind {
  kStream,        // a $DATA or $INDEX_ROOT attribute of the name
  kFileName,      // the "($FILE_NAME)" line: the times of the record's last long name
  kBare,          // a name whose record has neither $DATA nor $INDEX_ROOT
  kDot,           // a folder's $DATA seen through its "." entry (body file only)
  kOrphanFolder,  // the $OrphanFiles folder itself
};

struct Row {
  RowKind kind = RowKind::kStream;
  const ntfs::RecordDetails* record = nullptr;       // null for kOrphanFolder
  const ntfs::FileNameDetails* name = nullptr;       // the row's own name; null for OrphanFile-N and kDot
  const ntfs::FileNameDetails* times = nullptr;      // kFileName: the name whose times it shows
  const ntfs::FileNameDetails* attribute = nullptr;  // kFileName: the attribute whose id and size it shows
  const ntfs::StreamDetails* stream = nullptr;       // kStream and kDot
  // The folder's path from the root, names joined by '/' (empty for the
  // root), and the name the row is listed under.
  std::u16string_view folder;
  std::u16string_view listedName;
  char nameType = 'r';  // 'r', 'd', '-' (found through $MFT only), 'V'
  bool deleted = false;
  bool root = false;        // the root folder's own rows, listed under "."
  bool extension = false;   // an extension record listed as a file (body file only)
  std::uint32_t links = 0;  // the record's long names
  // Changes whenever folder or listedName may: writers may keep what they
  // made of the two until it does.
  std::uint64_t pathSerial = 0;
  std::uint64_t orphanInode = 0;  // kOrphanFolder: its inode number
};

class RowWriter {
 public:
  RowWriter() = default;
  RowWriter(const RowWriter&) = delete;
  RowWriter& operator=(const RowWriter&) = delete;
  virtual ~RowWriter() = default;
  virtual void Begin() {}
  virtual void Write(const Row& row) = 0;
  virtual void End() {}
};

}  // namespace lorvane::timeline
